/*
 * Builds the table of payroll contributions for a legal version, sums it into one percentage with
 * a readable formula, and stores, loads and displays it. Init copies rates and names from the
 * constant tables below into owned items; Calc then finds those items by GUID and leaves its
 * result in FFSS and FFormulaFSS. Init, Add and loading do not recompute, so Calc has to follow
 * them before FSS is read. The stream form carries the formula text but not the total.
 */
#include "UClassPayPF.h"

#include "UStreamAssign.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <array>

namespace {

// Tax variants whose names the old scheme knows.
const QString TaxVAT20 = QStringLiteral("НДС 20%");
const QString TaxSingle6 = QStringLiteral("Единый налог 6%");
const QString TaxSingle10 = QStringLiteral("Единый налог 10%");

// Smallest stream of a contribution: the end marker alone.
constexpr int64_t MinItemStreamSize = 2;

// ---------------------------------------------------------------------------
// Built-in tables.

struct TPayPFName {
    // These texts must equal the PayPFGuid constants of the header character for character, since
    // the calculation finds a contribution by comparing them.
    const char16_t *Guid;
    const char16_t *Ru;
    const char16_t *Ua;
};

// Old scheme (versions 1 to 4 and 7), in table order.
const std::array<TPayPFName, 5> OldScheme = {{
    {u"F769EF13-67D0-41AC-A66C-5C56A3333028", u"Норма отчислений в пенсионный фонд",
     u"Норма відрахувань у пенсійний фонд"},
    {u"B17C52B3-0E3D-4344-8BFE-C17E5FE1FB78", u"Взнос в ФСС на случай безработицы",
     u"Внесок у ФСС на випадок безробіття"},
    {u"275B78A4-DD8B-4011-8DAF-AF686D795F29", u"Взнос в ФСС по временной утрате трудоспособности",
     u"Внесок у ФСС по тимчасовій втраті працездатності"},
    {u"89919908-28F6-4E9D-B8CC-907DF7670414",
     u"Взнос в ФСС от несчастных случаев на производстве и профессиональных заболеваний",
     u"Внесок у ФСС від нещасних випадків на виробництві й професійних захворюваннях"},
    {u"921D93DB-D296-4175-AD8F-DB0F0B3F0C18", u"Средства на оплату первых пяти дней временной нетрудоспособности",
     u"Засоби на оплату перших п'яти днів тимчасової непрацездатності"},
}};

// Rates of the old scheme by version 1, 2, 3, 4 and 7.
struct TOldRates {
    // Rates stand in the order of OldScheme, because Init pairs the two arrays by index; moving an
    // entry in one requires the same move in the other.
    int Version;
    std::array<const char16_t *, 5> Rates;
};
const std::array<TOldRates, 5> OldRates = {{
    {1, {u"31.8", u"1.3", u"2.9", u"0.72", u"0.78"}},
    {2, {u"33.2", u"1.3", u"1.5", u"0.72", u"0.78"}},
    {3, {u"33.2", u"1.3", u"1.5", u"0.72", u"0.78"}},
    {4, {u"33.2", u"1.6", u"1.4", u"0.62", u"0.78"}},
    {7, {u"33.2", u"1.6", u"1.4", u"0.62", u"0.78"}},
}};

// Single-contribution scheme (versions 5, 6 and 8 to 13), in table order;
// the fourth name is that of version 5 (see SingleOnDisabilityLater).
const std::array<TPayPFName, 5> SingleScheme = {{
    {u"67157732-B8EE-46E7-B151-89E67CE70F90", u"Единый взнос на общеобязательное государственное страхование",
     u"Єдиний внесок на загальнообов`язкове державне соціальне страхування"},
    {u"8E6187D4-B2EC-48E1-9B96-DCA8A8B444A4",
     u"Средства на оплату единого взноса, начисленного на сумму пособия по временной нетрудоспособности (свыше 5 дней)",
     u"Кошти на оплату єдиного внеску, нарахованого на суму допомоги з тимчасової непрацездатності (понад 5 днів)"},
    {u"1F17F400-6D06-47EA-9671-AA81A46FFBA9",
     u"Средства на оплату первых пяти дней нетрудоспособности вследствие заболеваний или травм",
     u"Кошти на оплату перших п`яти днів тимчасової непрацездатності"},
    {u"796A04AE-0573-4EF5-B928-D5C70922CE87",
     u"Единый взнос на сумму денежного обеспечения на оплату первых пяти дней нетрудоспособности",
     u"Єдиний внесок на суму грошового забезпечення перших п`яти днів тимчасової непрацездатності"},
    {u"4191473F-DBB3-4EA4-87F7-81A7F09F1906",
     u"Единый взнос на сумму вознаграждения физическим лицам за выполнение работ (предоставление услуг) по "
     u"гражданско-правовым договорам",
     u"Єдиний внесок на суму винагороди фізичним особам за виконання робіт (надання послуг) за "
     u"цивільно-правовими договорами"},
}};
// Has the GUID of the fourth SingleScheme entry, so lookups and getIsInDC treat both wordings as
// the same contribution.
const TPayPFName SingleOnDisabilityLater = {
    u"796A04AE-0573-4EF5-B928-D5C70922CE87",
    u"Размер единого взноса на сумму оплаты первых 5 дней временной нетрудоспособности, осуществляемый за счет "
    u"средств работодателя, и помощи по временной нетрудоспособности (свыше 5 дней)",
    u"Розмір єдиного внеску на суму оплати перших 5 днів тимчасової непрацездатності, що здійснюється за рахунок "
    u"коштів роботодавця, та допомоги по тимчасовій непрацездатності(понад 5 днів)"};

// Both ends of the version range are included, and the rates are paired by index with
// SingleScheme.
struct TSingleRates {
    int First, Last; // versions
    std::array<const char16_t *, 5> Rates;
};
// Together with OldRates, this covers each version from 1 to PayPFLastVersion exactly once.
// Raising that constant without adding a row here would give a table with a legal basis but no
// contributions.
const std::array<TSingleRates, 5> SingleRates = {{
    {5, 5, {u"36.82", u"0.465", u"1.039", u"33.2", u"34.7"}},
    {6, 6, {u"36.82", u"0.702", u"1.039", u"33.2", u"34.7"}},
    {8, 9, {u"36.82", u"0.565", u"1.039", u"33.2", u"34.7"}},
    {10, 10, {u"22", u"0.3739", u"0.9516", u"22", u"22"}},
    {11, 13, {u"22", u"0.0", u"0.0", u"22", u"22"}},
}};

QString Text(const char16_t *s) { return QString::fromUtf16(s); }

// The legal basis of a version: Russian and Ukrainian.
std::array<QString, 2> LegalBasis(int version)
{
    const QString lawRu = QStringLiteral("Закон Украины от 08.07.2010 № 2464-VI \"О сборе и учете единого взноса на ОГСС\"");
    const QString lawUa =
        QStringLiteral("Закон України від 08.07.2010 № 2464-VI \"Про збір та облік єдиного внеску на ОГСС\"");
    switch (version) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7: {
        // Versions 1 to 4 are the budget years 2006 to 2009. Version 7 is set apart because the
        // sum would give 2012 instead of 2010.
        const int year = version == 7 ? 2010 : 2005 + version;
        return {QStringLiteral("Закон о бюджете Украины на %1г.").arg(year),
                QStringLiteral("Закон про бюджет України на %1р.").arg(year)};
    }
    case 5:
    case 6:
        return {lawRu, lawUa};
    case 8:
    case 9:
    case 10:
        return {lawRu + QStringLiteral(";\nПостановление Кабинет Министров Украины  от 26.11.2014 №675 с изменениями "
                                       "согласно\nПостановлению КМУ от 30.01.2015 №48"),
                lawUa + QStringLiteral(";\nПостанова Кабінет Міністрів України від 26.11.2014 №675 зі змінами згідно\n"
                                       "Постановою КМУ від 30.01.2015 №48")};
    // Init admits only 1 to PayPFLastVersion, so here this branch serves versions 11 to 13.
    default:
        return {lawRu + QChar(';'), lawUa + QChar(';')};
    }
}

std::unique_ptr<TPayPF> MakePayPF(const TPayPFName &name, const char16_t *rate, bool russianOnly)
{
    auto item = std::make_unique<TPayPF>();
    item->Guid = Text(name.Guid);
    item->Name[0] = Text(name.Ru);
    item->Name[1] = russianOnly ? item->Name[0] : Text(name.Ua);
    item->Formula = Text(rate);
    item->UserVal = item->Formula;
    item->Value = item->Formula.toDouble();
    return item;
}

} // namespace

// ---------------------------------------------------------------------------
// TPayPF

bool TPayPF::getIsInDC() const { return Guid != PayPFGuidSingleOnDisability && Guid != PayPFGuidSingleCivil; }

// The order of the six writes is the stored format; LoadFromStream reads them back in the same
// order, so neither can change alone.
void TPayPF::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    StrToStream(p, Guid);
    StrToStream(p, Name[0]);
    StrToStream(p, Name[1]);
    p.WriteDouble(Value);
    StrToStream(p, Formula);
    StrToStream(p, UserVal);
    w.Put(1);
    w.End();
}

void TPayPF::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        // Skips tags it does not know. If tag 1 is absent, the fields keep the values they had.
        if (code != 1)
            continue;
        StrFromStream(p, Guid);
        StrFromStream(p, Name[0]);
        StrFromStream(p, Name[1]);
        Value = p.ReadDouble();
        StrFromStream(p, Formula);
        StrFromStream(p, UserVal);
    }
}

// ---------------------------------------------------------------------------
// TCollPayPF

TCollPayPF::~TCollPayPF() = default;

TPayPF *TCollPayPF::GetItem(int index) const
{
    // Accepts the -1 of GetIndexByGuid and returns null for it, which lets the calculations chain
    // the two calls and test only the pointer.
    return index >= 0 && index < Count() ? FItem[static_cast<size_t>(index)].get() : nullptr;
}

void TCollPayPF::Add(std::unique_ptr<TPayPF> item) { FItem.push_back(std::move(item)); }

void TCollPayPF::Clear() { FItem.clear(); }

int TCollPayPF::GetIndexByGuid(const QString &guid) const
{
    // The comparison is case-sensitive. With duplicate GUIDs only the first entry counts in the
    // rate.
    for (int i = 0; i < Count(); ++i)
        if (FItem[static_cast<size_t>(i)]->Guid == guid)
            return i;
    return -1;
}

void TCollPayPF::Init(int version)
{
    // Runs before the range check, so an unsupported version still empties the table. Discr, FFSS
    // and FFormulaFSS are not reset.
    Clear();
    if (version < 1 || version > PayPFLastVersion)
        return;
    const std::array<QString, 2> basis = LegalBasis(version);
    Name[0] = basis[0];
    Name[1] = basis[1];
    // Searched by equality, not by a limit: version 7 uses the old scheme although 5 and 6 already
    // use the single one.
    for (const TOldRates &r : OldRates) {
        if (r.Version != version)
            continue;
        // Only version 1 asks for Russian names in both languages.
        for (size_t i = 0; i < OldScheme.size(); ++i)
            Add(MakePayPF(OldScheme[i], r.Rates[i], version == 1));
        return;
    }
    for (const TSingleRates &r : SingleRates) {
        if (version < r.First || version > r.Last)
            continue;
        for (size_t i = 0; i < SingleScheme.size(); ++i) {
            // Index 3 is the position of the contribution whose wording changes after version 5;
            // reordering SingleScheme would put the later wording on another line.
            const TPayPFName &name = (i == 3 && version > 5) ? SingleOnDisabilityLater : SingleScheme[i];
            Add(MakePayPF(name, r.Rates[i], false));
        }
        return;
    }
}

double TCollPayPF::Calc(const QString &taxName)
{
    // Decides by the table's contents, not by a version number, so adding or removing the single
    // contribution by hand switches the scheme at the next Calc.
    return GetIndexByGuid(PayPFGuidSingle) >= 0 ? CalcEN(taxName) : CalcPF(taxName);
}

// Adds the single contribution and its two companions; the tax variant has no influence. Version 5
// gives 36.82 + 0.465 + 1.039 = 38.324, version 10 gives 22 + 0.3739 + 0.9516 = 23.3255. The other
// two lines of the scheme are left out of the sum.
double TCollPayPF::CalcEN(const QString &)
{
    FFormulaFSS.clear();
    double total = 0;
    if (const TPayPF *single = GetItem(GetIndexByGuid(PayPFGuidSingle))) {
        // The full value enters the total; rounding to two decimals affects only the formula text.
        total = single->Value;
        FFormulaFSS = FormatFloat(QStringLiteral("#0.##"), RoundF(2, single->Value)) + QChar('%');
    }
    for (const QString &guid : {PayPFGuidSingleBenefit, PayPFGuidSingleFirstDays}) {
        if (const TPayPF *item = GetItem(GetIndexByGuid(guid))) {
            total = RoundF(4, item->Value + total);
            FFormulaFSS += QStringLiteral(" + ") + FormatFloat(QStringLiteral("#0.#####"), RoundF(4, item->Value)) +
                           QChar('%');
        }
    }
    FFSS = RoundF(4, total);
    return FFSS;
}

// The tax variant decides which contributions count: accidents alone for the two single-tax names,
// all five for VAT at 20%, and for another name a total of 0 with an empty formula. For version 1
// with VAT the running total goes 31.8, 35.6222, 36.6502, 37.9502, 38.6702 and ends as 38.67.
double TCollPayPF::CalcPF(const QString &taxName)
{
    FFormulaFSS.clear();
    double total = 0;
    const auto rate = [](double v) { return FormatFloat(QStringLiteral("#0.#####"), RoundF(4, v)); };
    // " + v%": a contribution added as it is.
    const auto addPlain = [&](const QString &guid) {
        if (const TPayPF *item = GetItem(GetIndexByGuid(guid))) {
            total = RoundF(4, item->Value + total);
            FFormulaFSS += QStringLiteral(" + ") + rate(item->Value) + QChar('%');
        }
    };
    // The names must match exactly, in Russian, so a translated name falls through to a rate of 0.
    if (taxName == TaxSingle6 || taxName == TaxSingle10) {
        if (const TPayPF *item = GetItem(GetIndexByGuid(PayPFGuidAccident))) {
            total = RoundF(4, item->Value);
            FFormulaFSS = QChar('(') + rate(item->Value) + QChar(')');
        }
    } else if (taxName == TaxVAT20) {
        double pension = 1;
        if (const TPayPF *item = GetItem(GetIndexByGuid(PayPFGuidPension))) {
            pension = item->Value;
            total = pension;
            FFormulaFSS = FormatFloat(QStringLiteral("#0.##"), RoundF(2, pension)) + QChar('%');
        }
        // The disability payments, and the pension contribution on them.
        for (const QString &guid : {PayPFGuidDisability, PayPFGuidFirstDays}) {
            // Fetched here as well as in addPlain because the rate is needed twice: once as it is
            // and once multiplied by the pension rate.
            const TPayPF *item = GetItem(GetIndexByGuid(guid));
            if (!item)
                continue;
            addPlain(guid);
            // Pension contribution due on the payment itself: for version 1, 2.9 * 31.8 / 100 =
            // 0.9222, shown in the formula as "2.9% * 0.318".
            total = RoundF(4, item->Value * pension / 100 + total);
            FFormulaFSS += QStringLiteral(" + ") + rate(item->Value) + QStringLiteral("% * ") + rate(pension / 100);
        }
        // These two carry no pension share, so they stay outside the loop.
        addPlain(PayPFGuidUnemployment);
        addPlain(PayPFGuidAccident);
    }
    // Three decimals here, against four in CalcEN.
    FFSS = RoundF(3, total);
    return FFSS;
}

void TCollPayPF::AssignFrom(const TCollPayPF &source) { AssignThroughStream(*this, source); }

bool TCollPayPF::IsEqul(const TCollPayPF &other) const
{
    if (Count() != other.Count())
        return false;
    // Compares regardless of order, and only by rate: differing names or rate texts do not matter.
    // Built-in versions 2 and 3, which have the same rates, compare as equal.
    for (const auto &mine : FItem)
        for (const auto &theirs : other.FItem)
            if (mine->Guid == theirs->Guid && mine->Value != theirs->Value)
                return false;
    return true;
}

void TCollPayPF::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // LoadFromStream lists the same four strings in the same order; the two lists must change
    // together.
    for (const QString *s : {&Name[0], &Name[1], &Discr[0], &Discr[1]})
        StrToStream(p, *s);
    w.Put(1);
    // The payload is reused for tag 2, whose reader expects the count first, so this relies on Put
    // having emptied it. Each contribution then writes its own tags and end marker inside this
    // payload.
    p.WriteInt32(Count());
    for (const auto &item : FItem)
        item->SaveToStream(p);
    w.Put(2);
    w.PutStr(3, FFormulaFSS);
    w.End();
}

void TCollPayPF::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            for (QString *s : {&Name[0], &Name[1], &Discr[0], &Discr[1]})
                StrFromStream(p, *s);
            break;
        case 2: {
            // Happens before the count is read, so a rejected count leaves the table empty rather
            // than with its former contents. Pointers obtained from GetItem before this are no
            // longer valid.
            Clear();
            const int32_t count = ReadListCount(p, MinItemStreamSize);
            for (int32_t i = 0; i < count; ++i) {
                // Joins the table only once fully read; if reading raises, the unfinished
                // contribution is freed and those added earlier stay.
                auto item = std::make_unique<TPayPF>();
                item->LoadFromStream(p);
                Add(std::move(item));
            }
            break;
        }
        case 3:
            StrFromStream(p, FFormulaFSS);
            break;
        default:
            break;
        }
    }
}

void TCollPayPF::LoadWindow(IPayPFView &form, int lang)
{
    form.SetClassOwner(this);
    form.ClearNodes();
    // A language other than 1 shows the Russian names.
    const int l = lang == 1 ? 1 : 0;
    form.BeginUpdate();
    try {
        // Rows receive bare pointers to contributions the table owns, so after Clear, Init or a
        // load the window has to be filled again before its rows are used.
        for (const auto &item : FItem)
            form.AddNode(item.get(), item->Name[l], FormatFloat(QStringLiteral("#0.00###"), item->Value));
    } catch (...) {
        // Closes the update on failure too, so BeginUpdate and EndUpdate stay paired; the
        // exception then goes on to the caller.
        form.EndUpdate();
        throw;
    }
    form.EndUpdate();
}
