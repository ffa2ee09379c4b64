/*
 * Supplies the values printed on an act of completed work: sums, dates, organisation details,
 * contract data and paired signatures. Values leave by two routes: GetValue answers names looked
 * up in tables it builds for the call, while ClassPrintActTable publishes getters on top of those
 * of the base class. Both read the execution and the act total handed to the constructor, and
 * either of these may be null. Signature getters also depend on the current record number,
 * FPodpisiRecNo, which picks two neighbouring entries of the signature list for one printed row.
 */
#include "ClassPrintAct.h"

#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassNalog.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "Util.h"

#include <QDate>
#include <QDateTime>

#include <functional>
#include <unordered_map>

namespace {

// Executions dated before this are printed with a blank date to fill in.
const QDate ActPrintFirstDate(1991, 1, 1);

const QString ActPrintUnderscores17 = QStringLiteral("_________________");

QString ActPrintUnderscores(int count) { return QString(count, QLatin1Char('_')); }

// A quoted day blank followed by a blank for the month and the year.
QString ActPrintQuotedBlank(QChar gap)
{
    // With a plain space as gap this gives "_____" in quotes, the space and 26 underscores, 34
    // characters in all. The caller chooses the gap, since a no-break space keeps both blanks on
    // one line.
    return QLatin1Char('"') + ActPrintUnderscores(5) + QLatin1Char('"') + gap + ActPrintUnderscores(26);
}

QString ActPrintUpperFirst(QString text)
{
    // Indexing the first character of an empty string is out of range, so empty text is returned
    // as it came.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// Either pointer may be null; the methods here test each one before reading through it and fall
// back to blanks, zeros or empty text.
TClassPrintAct::TClassPrintAct(TCollSmetaDocument *project, TActExecution *exec, TActTotal *act)
    : TClassPrintFR(project, nullptr, ActDocumentType, false), FExec(exec), FAct(act)
{
}

std::unique_ptr<TClassPrintAct> CreateClassPrintAct(TCollSmetaDocument *project, TActExecution *exec, TActTotal *act)
{
    return std::make_unique<TClassPrintAct>(project, exec, act);
}

// The act's own precision wins; FDigCount serves only when there is no act.
int TClassPrintAct::ActDigits() const { return FAct ? FAct->DigCount() : FDigCount; }

// Numbers, their wording and the EN sums all pass through here, so an amount in digits and the
// same amount in words are rounded alike.
double TClassPrintAct::Rounded(double value) const { return RoundF(ActDigits(), value); }

QString TClassPrintAct::ENText(double value) { return FormatFloat(GetfmtPrnZero(), Rounded(value)); }

QString TClassPrintAct::Words(double value) const
{
    // MoneyAsString gets the value already rounded, and its first letter is raised because the
    // phrase stands on its own in the form.
    return ActPrintUpperFirst(MoneyAsString(true, FLang, Rounded(value)));
}

QString TClassPrintAct::ExecDateText(const QDateTime &date) const
{
    // The validity test covers a missing date and the comparison covers dates before 1991; both
    // end in the dotted blank below.
    if (date.isValid() && date.date() >= ActPrintFirstDate)
        return DateAsString(FLang, date.date()).toLower();
    // The blank reads _____._____.20_____ followed by the year mark, which is Ukrainian when FLang
    // is 1 and Russian otherwise.
    return ActPrintUnderscores(5) + QLatin1Char('.') + ActPrintUnderscores(5) + QStringLiteral(".20") +
           ActPrintUnderscores(5) + (FLang == 1 ? QStringLiteral("р.") : QStringLiteral("г."));
}

QVariant TClassPrintAct::GetValue(const QString &name)
{
    // Without both objects every name yields an invalid QVariant, which differs from an empty
    // string or a zero. The references below rely on this check.
    if (!FExec || !FAct)
        return QVariant();
    const TActExecution &e = *FExec;
    const TActTotal &a = *FAct;
    using TText = std::function<QString()>;
    using TSum = std::function<double()>;
    // A missing organisation gives empty text, so a detail name that is recognised still returns a
    // valid string value.
    static const auto company = [](const TCompany *c, QString TCompany::*field) {
        return c ? c->*field : QString();
    };
    // Organisation details: "p…" of the contractor, "z…" of the customer.
    static const std::pair<const char *, QString TCompany::*> details[] = {
        {"Name", &TCompany::FullName}, {"Adr", &TCompany::UAdr},           {"RS", &TCompany::RS},
        {"MFO", &TCompany::MFO},       {"BankName", &TCompany::BankName}, {"BankCity", &TCompany::BankCity},
        {"OKPO", &TCompany::OKPO},     {"FIO", &TCompany::RUK},           {"Dolgn", &TCompany::Dolgn},
    };
    // The length test demands exactly one letter before the suffix. "pName" has 5 characters,
    // "Name" has 4, and the "p" selects the contractor. "aName" passes the length test too, but
    // its first letter is neither "p" nor "z", so it falls through to the table of texts.
    for (const auto &[suffix, field] : details) {
        const QString s = QString::fromLatin1(suffix);
        if (name.size() == s.size() + 1 && name.endsWith(s)) {
            if (name.front() == QLatin1Char('p'))
                return company(a.PodryadComp.get(), field);
            if (name.front() == QLatin1Char('z'))
                return company(a.ZakazComp.get(), field);
        }
    }
    // The lambdas capture this call's references, so the table must not be made static: it would
    // go on reading the first act. Only the entry that is found gets run, so the other texts cost
    // no formatting.
    const std::unordered_map<QString, TText> texts = {
        {QStringLiteral("cVer"), [] { return ReportProgramVersionText; }},
        {QStringLiteral("aName"), [&] { return e.ExecName; }},
        {QStringLiteral("aText"), [&] { return e.ExecText; }},
        {QStringLiteral("aDiscr"), [&] { return e.ExecDiscr; }},
        {QStringLiteral("aDopText"), [&] { return e.ExecDopText; }},
        {QStringLiteral("aDate"),
         [&] {
             // An act total without its own date prints the date as a blank
             // to fill in by hand.
             if (!a.ActDate.isValid())
                 return ActPrintQuotedBlank(QLatin1Char(' '));
             // The act total's date only decides whether a date is shown; the text comes from the
             // execution's date, which may itself turn into the dotted blank.
             return ExecDateText(e.ExecDate);
         }},
        {QStringLiteral("aMesto"), [&] { return e.ExecRegion; }},
        {QStringLiteral("anNum"), [&] { return e.ExecNakNum; }},
        {QStringLiteral("anDate"), [&] { return ExecDateText(e.ExecNakDate); }},
        {QStringLiteral("sumDC_txt"), [&] { return Words(a.SumDC); }},
        {QStringLiteral("sumLastVip_txt"), [&] { return Words(e.SumLastVip); }},
        {QStringLiteral("sumLastOpl_txt"), [&] { return Words(e.SumAvans); }},
        {QStringLiteral("sumEtap_txt"), [&] { return Words(e.SumCurEtap); }},
        {QStringLiteral("sumPay_txt"), [&] { return Words(e.SumToPay); }},
    };
    if (auto it = texts.find(name); it != texts.end())
        return it->second();
    // "sumLastOpl" and its companions print the advance of this stage.
    const std::unordered_map<QString, TSum> sums = {
        {QStringLiteral("sumDC"), [&] { return a.SumDCwoNalogs; }},
        {QStringLiteral("sumDCNDS"), [&] { return a.SumNDS; }},
        {QStringLiteral("sumDCAll"), [&] { return a.SumDC; }},
        {QStringLiteral("sumLastVipNeoblagNDS"), [&] { return e.FSumLastVipNeoblagNDC; }},
        {QStringLiteral("sumLastVip"), [&] { return e.FSumLastVipWoNDC; }},
        {QStringLiteral("sumLastVipNDS"), [&] { return e.SumLastVipNDC; }},
        {QStringLiteral("sumLastVipAll"), [&] { return e.SumLastVip; }},
        {QStringLiteral("sumLastOpl"), [&] { return e.FSumAvansWoNDC; }},
        {QStringLiteral("sumLastOplNDS"), [&] { return e.SumAvansNDC; }},
        {QStringLiteral("sumLastOplAll"), [&] { return e.SumAvans; }},
        {QStringLiteral("sumEtap"), [&] { return e.FSumCurEtapWoNDS; }},
        {QStringLiteral("sumEtapNDS"), [&] { return e.SumCurEtapNDS; }},
        {QStringLiteral("sumEtapAll"), [&] { return e.SumCurEtap; }},
        {QStringLiteral("sumPay"), [&] { return e.FSumToPayWoNDC; }},
        {QStringLiteral("sumPayNDS"), [&] { return e.SumToPayNDC; }},
        {QStringLiteral("sumPayAll"), [&] { return e.SumToPay; }},
    };
    // Sums go out as rounded numbers, not as text, unlike the entries of the table above.
    if (auto it = sums.find(name); it != sums.end())
        return Rounded(it->second());
    // An unknown name gives an invalid QVariant; the base class is not asked.
    return QVariant();
}

QString TClassPrintAct::GetFormaLong() { return QStringLiteral("Акт"); }
QString TClassPrintAct::GetFormaShort() { return QStringLiteral("Акт"); }

QString TClassPrintAct::GetNameSmeta()
{
    const QString title = FPrintOpt ? FPrintOpt->GetNameSmetaTitle(FLang) : QString();
    const QString num = FExec ? FExec->ExecNum : QString();
    // The number sign appears only together with a number, so an execution without one prints no
    // lone "№".
    return title + QLatin1Char(' ') + (num.isEmpty() ? QString() : QStringLiteral("№ ") + num);
}

QString TClassPrintAct::GetNameProjectWork()
{
    if (!FPrintOpt || FPrintOpt->IsDogovorPrice)
        return QString();
    // The two-argument form of arg replaces both markers in one pass, so a contract number that
    // happens to contain "%2" is not expanded. Missing contract data arrives here as blanks to
    // fill in.
    return FPrintOpt->GetNameSmetaSubTitle(FLang) +
           Lang2(" №%1 от %2", " №%1 від %2").arg(ADogNum(), ADogDate());
}

// --- Signatures.

int TClassPrintAct::GetPodpisiCount()
{
    // The call must name the base class, or this override would call itself. Two lines share a row
    // and an odd one takes a row of its own: 5 lines give (5 + 1) / 2 = 3 rows.
    const int lines = TClassPrintFR::GetPodpisiCount();
    return (lines + 1) / 2;
}

TPodpis *TClassPrintAct::RowLine(int side) const
{
    // Side 0 is the left entry and side 1 the right one: row 1 reads entries 2 and 3. With 5
    // lines, row 2 finds entry 4 but no entry 5, so its right side stays blank. A negative record
    // number is refused before the index is converted to an unsigned type.
    const long index = 2L * FPodpisiRecNo + side;
    if (FPodpisiRecNo < 0 || index >= long(FPodpisiList.size()))
        return nullptr;
    return FPodpisiList[size_t(index)];
}

QString TClassPrintAct::RowDolg(int side) const
{
    const TPodpis *line = RowLine(side);
    return line ? line->Dolg[LangIndex()] : QString();
}

QString TClassPrintAct::RowName(int side) const
{
    // The line is looked up first, so the head of an organisation is printed only where the
    // signature list has an entry for that side.
    const TPodpis *line = RowLine(side);
    if (!line)
        return QString();
    // The first row is signed by the heads of the two organisations.
    if (FPodpisiRecNo == 0 && FAct) {
        // Side 0 belongs to the contractor and side 1 to the customer. When the organisation is
        // missing or names no head, the name from the signature line is used.
        const TCompany *head = side == 0 ? FAct->PodryadComp.get() : FAct->ZakazComp.get();
        if (head && !head->RUK.isEmpty())
            return head->RUK;
    }
    return line->Name[LangIndex()];
}

QString TClassPrintAct::GetPodpisiName() { return RowName(0); }
QString TClassPrintAct::GetPodpisiDolg() { return RowDolg(0); }
QString TClassPrintAct::GetPodpisiPlace() { return ActPrintUnderscores17; }
QString TClassPrintAct::PodpisiName2() { return RowName(1); }
QString TClassPrintAct::PodpisiDolg2() { return RowDolg(1); }
QString TClassPrintAct::PodpisiPlace2() { return ActPrintUnderscores17; }
// The mark is set for the first row alone, the same row that RowName gives to the heads of the
// organisations; other rows get empty text.
QString TClassPrintAct::PodpisiPlaceMP() { return FPodpisiRecNo == 0 ? QStringLiteral("*") : QString(); }
QString TClassPrintAct::PodpisiPlaceMP2() { return PodpisiPlaceMP(); }

// --- Published values.

QString TClassPrintAct::ANum() { return FExec ? FExec->ExecNum : QString(); }

QString TClassPrintAct::ADogNum()
{
    // A number made only of spaces counts as missing and prints 10 underscores; a real one is
    // returned untrimmed.
    if (!FAct || FAct->ActDogNum.trimmed().isEmpty())
        return ActPrintUnderscores(10);
    return FAct->ActDogNum;
}

QString TClassPrintAct::ADogDate()
{
    // The no-break space keeps the day blank and the month blank from being split between lines.
    if (!FAct || !FAct->ActDogDate.isValid())
        return ActPrintQuotedBlank(QChar(0x00A0));
    return DateAsString(FLang, FAct->ActDogDate.date()).toLower();
}

QString TClassPrintAct::AllNDSStr()
{
    // Only type 5 gets the label that mentions VAT; any other type, or no project at all, gets the
    // plain total.
    if (FProj && FProj->get_TypeSmeta() == 5)
        return Lang2("Всего с НДС:", "Всього з ПДВ:");
    return Lang2("Всего:", "Всього:");
}

QString TClassPrintAct::ZakazchikTitle()
{
    // Without print options the quotes are still printed, with nothing between them.
    const QString title = FPrintOpt ? FPrintOpt->GetZakazchikTitle(FLang) : QString();
    return QStringLiteral("«") + title + QStringLiteral("»");
}

QString TClassPrintAct::PodrydTitle()
{
    const QString title = FPrintOpt ? FPrintOpt->GetPodrydTitle(FLang) : QString();
    return QStringLiteral("«") + title + QStringLiteral("»");
}

// This getter and the four after it format a zero when there is no execution, so they return what
// the zero format makes of it.
QString TClassPrintAct::SumLastVipEN() { return ENText(FExec ? FExec->SumLastVipEN : 0); }
QString TClassPrintAct::SumCurEtapEN() { return ENText(FExec ? FExec->SumCurEtapEN : 0); }
QString TClassPrintAct::SumAvansEN() { return ENText(FExec ? FExec->SumAvansEN : 0); }
QString TClassPrintAct::SumToPayEN() { return ENText(FExec ? FExec->SumToPayEN : 0); }
QString TClassPrintAct::SumEN() { return ENText(FExec ? FExec->GetSumEN() : 0); }

QString TClassPrintAct::SumENStr()
{
    // The value -1 stands for a project without taxes and matches neither 8 nor 9, so the plain
    // label is chosen.
    const int type = FProj && FProj->Nalogs ? FProj->Nalogs->GetActiveTypeNalog() : -1;
    if (type == 8 || type == 9)
        return Lang2("Единый налог с ВС:", "Єдиний податок з ВЗ:");
    return Lang2("Единый налог:", "Єдиний податок:");
}

QString TClassPrintAct::IsPrintEn()
{
    // The result works as a flag: empty text for "VAT", an asterisk for any other variable.
    // Without an act the variable is empty, which also gives the asterisk.
    const QString variable = FAct ? FAct->Executions->GetNalogVarCurrent() : QString();
    return variable == QStringLiteral("VAT") ? QString() : QStringLiteral("*");
}

// --- Published names.

const TPublishedTable &TClassPrintAct::ClassPrintActTable()
{
    // The table is built once, on the first call, and then shared by all objects of the class.
    // That works because it holds member pointers and no values of a particular act.
    static const TPublishedTable table = [] {
        using C = TClassPrintAct;
        // Passing the base table links the inherited names to this one, so only the getters added
        // by this class need listing. A new getter has to be entered in the list below to be
        // published.
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        const std::pair<const char *, QString (C::*)()> names[] = {
            {"ANum", &C::ANum},
            {"ADogNum", &C::ADogNum},
            {"ADogDate", &C::ADogDate},
            {"AllNDSStr", &C::AllNDSStr},
            {"ZakazchikTitle", &C::ZakazchikTitle},
            {"PodrydTitle", &C::PodrydTitle},
            {"PodpisiPlaceMP", &C::PodpisiPlaceMP},
            {"PodpisiName2", &C::PodpisiName2},
            {"PodpisiDolg2", &C::PodpisiDolg2},
            {"PodpisiPlace2", &C::PodpisiPlace2},
            {"PodpisiPlaceMP2", &C::PodpisiPlaceMP2},
            {"SumLastVipEN", &C::SumLastVipEN},
            {"SumCurEtapEN", &C::SumCurEtapEN},
            {"SumAvansEN", &C::SumAvansEN},
            {"SumToPayEN", &C::SumToPayEN},
            {"SumENStr", &C::SumENStr},
            {"SumEN", &C::SumEN},
            {"IsPrintEn", &C::IsPrintEn},
        };
        for (const auto &[name, get] : names)
            t.Str<C>(name, get);
        return t;
    }();
    return table;
}

const TPublishedTable &TClassPrintAct::Published() const { return ClassPrintActTable(); }
