// Tax variants, their built-in set, stored form and yearly migrations.

#include "UClassNalog.h"

#include "Translation.h"
#include "UClassTypeAndConst.h"
#include "Util.h"
#include "UtilSaveStream.h"


namespace {

// Names of the tax types by type, then language.
const QString kNalogTypeNames[NalogTypeCount][2] = {
    {QStringLiteral("Не определена"), QStringLiteral("Не визначена")},
    {QStringLiteral("НДС 20%"), QStringLiteral("ПДВ 20%")},
    {QStringLiteral("Единый налог 6% (отменен с 2013г.)"), QStringLiteral("Єдиний податок 6% (відмінен з 2013г.)")},
    {QStringLiteral("Единый налог 10%(отменен с 2013г.)"), QStringLiteral("Єдиний податок 10%(відмінен з 2013г.)")},
    {QStringLiteral("Единый налог 3%"), QStringLiteral("Єдиний податок 3%")},
    {QStringLiteral("Единый налог 5%"), QStringLiteral("Єдиний податок 5%")},
    {QStringLiteral("Единый налог 2%"), QStringLiteral("Єдиний податок 2%")},
    {QStringLiteral("Единый налог 4% (отменен)"), QStringLiteral("Єдиний податок 4% (відмінен)")},
    {QStringLiteral("Единый налог 3% с ВС"), QStringLiteral("Єдиний податок 3% з ВЗ")},
    {QStringLiteral("Единый налог 5% с ВС"), QStringLiteral("Єдиний податок 5% з ВЗ")},
};

// One line of a built-in variant as plain UTF-16 literals. makeNalog turns it into a TDopZatrati;
// IsPrint and KindDZ are copied unchanged, while the settings shared by the built-in lines are
// fixed there.
struct TNalogLineDef {
    const char16_t *Var;
    const char16_t *NameRu;
    const char16_t *NameUa;
    const char16_t *Formula;
    bool IsPrint;
    int KindDZ;
};

// Lines enter CollDZ in the order given. Keep that order when editing a set, because formulas use
// names set by lines above them: ВСЕГОЕН3, for example, needs ЕН3.
std::unique_ptr<TNalog> makeNalog(const QString &name, uint8_t type, bool active,
                                  std::initializer_list<TNalogLineDef> lines)
{
    auto n = std::make_unique<TNalog>();
    n->Name = name;
    n->TypeNalog = type;
    n->active = active;
    for (const TNalogLineDef &def : lines) {
        auto d = std::make_unique<TDopZatrati>();
        d->SetNameVar(QString::fromUtf16(def.Var));
        d->Name[0] = QString::fromUtf16(def.NameRu);
        d->Name[1] = QString::fromUtf16(def.NameUa);
        d->SetFormula(QString::fromUtf16(def.Formula));
        d->IsPrint = def.IsPrint;
        d->KindDZ = def.KindDZ;
        d->Level = 10;
        d->IsCalc = true;
        d->IsLocSmt = false;
        d->AlignLeft = false;
        d->AlignRight = true;
        n->CollDZ.Add(std::move(d));
    }
    return n;
}

// The variant of the name's type in the target.
TNalog *variantByName(TCollNalog *target, const QString &name)
{
    // A missing variant gives index -1, which GetItem turns into null, so a migration needs just
    // one null test for both a null target and an absent variant. The match goes by type, so a
    // stored variant with another spelling of the name is found as well.
    return target ? target->GetItem(target->GetIndexByName(name)) : nullptr;
}

bool sameLatinCaseless(const QString &a, const QString &b)
{
    // Equal length is tested first, so the loop can index both strings with one counter.
    if (a.size() != b.size())
        return false;
    // Folds a to z by subtracting 32 ('a' 97 becomes 'A' 65). Other characters, Cyrillic included,
    // are compared exactly.
    auto fold = [](QChar c) { return c >= QChar('a') && c <= QChar('z') ? QChar(c.unicode() - 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// TNalog

void TNalog::AssignFrom(const TNalog &source)
{
    // The class cannot be copied, so the copy goes through the stored form. The load also runs its
    // migrations, so a copy of a variant with old formulas can differ from its source.
    TMemoryStream s;
    source.SaveToStream(s);
    // Taken before the load, which rewrites CollDZ: the right value is then restored even when the
    // source is this same object.
    const uint8_t digits = source.CollDZ.DigCount();
    s.Rewind();
    LoadFromStream(s);
    CollDZ.SetDigCount(digits);
}

void TNalog::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    // Property 1 holds name, flag and type in this order, and the load must read them in the same
    // order. Property 2 holds the lines.
    StrToStream(w.Payload(), Name);
    w.Payload().WriteBool(active);
    w.Payload().WriteByte(TypeNalog);
    w.Put(1);
    CollDZ.SaveToStream(w.Payload());
    w.Put(2);
    w.End();
}

void TNalog::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    // Each pass fetches one property into p. An unknown code falls to the default branch and its
    // payload is ignored, so additional properties do not stop the load.
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            StrFromStream(p, Name);
            active = p.ReadBool();
            TypeNalog = p.ReadByte();
            break;
        case 2: {
            // The name tests below need property 1 to have been read already, as SaveToStream
            // writes it; otherwise Name would still hold its earlier value.
            CollDZ.LoadFromStream(p);
            TDopZatrati *first = CollDZ.GetItem(0);
            // The null test covers a variant stored without lines. Only the Ukrainian caption of
            // the first line is replaced, and only on an exact match of the name.
            if (first && Name == QStringLiteral("Единый налог 6%"))
                first->Name[1] = QStringLiteral("Єдиний податок 6%");
            if (first && Name == QStringLiteral("Единый налог 10%"))
                first->Name[1] = QStringLiteral("Єдиний податок 10%");
            CollDZ.CheckNewVersion();
            break;
        }
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TCollNalog

TCollNalog::TCollNalog() { Init(); }

// A position in the list is not a type code: "Единый налог 3%" has type 4 but index 2, because
// types 2, 3 and 7 have no built-in variant. Look variants up by name or type, not by a fixed
// index.
void TCollNalog::Init()
{
    Clear();
    Add(makeNalog(QStringLiteral("Не определена"), 0, false, {}));
    // VAT is charged on the sum less the part free of it: with ВСЕГО 1000 and НЕОБЛАГНДС 100 the
    // line gives 180.
    Add(makeNalog(QStringLiteral("НДС 20%"), 1, true,
                  {{u"НДС", u"НДС 20%", u"ПДВ 20%", u"НДС = (ВСЕГО - НЕОБЛАГНДС) * 0.2", true, 0},
                   {u"TOTAL_ESTIMATE_", u"Всего с учетом НДС", u"Всього з урахуванням ПДВ",
                    u"TOTAL_ESTIMATE = TOTAL_ESTIMATE + НДС;\nTOTAL_ESTIMATE_ = TOTAL_ESTIMATE;", false, 1}}));
    // The single tax is 3% of the sum that already contains it, hence the division: 970 / 0.97 -
    // 970 = 30. VAT is then taken on sum and tax together, (970 + 30) * 0.2 = 200, and the last
    // line brings ВСЕГО to 1200.
    Add(makeNalog(QStringLiteral("Единый налог 3%"), 4, false,
                  {{u"ЕН3", u"Единый налог 3%", u"Єдиний податок 3%", u"ЕН3 = (ВСЕГО / 0.97) - ВСЕГО", true, 0},
                   {u"ВСЕГОЕН3", u"Всего с единым налогом 3%", u"Всього з єдиним податком 3%",
                    u"ВСЕГОЕН3 = TOTAL_ESTIMATE + ЕН3", true, 0},
                   {u"НДС", u"НДС 20%", u"ПДВ 20%", u"НДС = ((ВСЕГО + ЕН3)  - НЕОБЛАГНДС) * 0.2", true, 0},
                   {u"TOTAL_ESTIMATE_", u"Всего с учетом НДС и единого налога 3% ",
                    u"Всього з урахуванням ПДВ та єдиного податку 3% ", u"ВСЕГО = ВСЕГО + НДС + ЕН3;\nВСЕГО_ = ВСЕГО;",
                    false, 1}}));
    Add(makeNalog(QStringLiteral("Единый налог 5%"), 5, false,
                  {{u"ЕН5", u"Единый налог 5%", u"Єдиний податок 5%", u"ЕН5 = (ВСЕГО / 0,95) - ВСЕГО;", true, 0},
                   {u"TOTAL_ESTIMATE_", u"Всего с учетом  единого налога 5% ", u"Всього з урахуванням єдиного податку 5%",
                    u"ВСЕГО = ВСЕГО + ЕН5;\nВСЕГО_ = ВСЕГО;", false, 1}}));
    // Same division as for 3%: 980 / 0.98 - 980 = 20. The second line also writes the total back
    // to ВСЕГО; ChangeEN2_2022 gives stored variants this same formula, so keep the two texts
    // equal.
    Add(makeNalog(QStringLiteral("Единый налог 2%"), 6, false,
                  {{u"ЕН2", u"Единый налог 2%", u"Єдиний податок 2%", u"ЕН2 = (ВСЕГО / 0.98) - ВСЕГО", true, 0},
                   {u"ВСЕГОЕН2", u"Всего с единым налогом 2%", u"Всього з єдиним податком 2%",
                    u"ВСЕГОЕН2 = ВСЕГО + ЕН2;\nВСЕГО =ВСЕГОЕН2;", true, 0}}));
    // These two come from the functions ChangeVZ_2025 uses too, so a migrated document gets the
    // same lines as the built-in list.
    Add(AddNewNalog3VZ());
    Add(AddNewNalog5VZ());
    // Must come after the last Add, since it collects names from the variants present at this
    // moment.
    SetdzNameVarText();
}

// Levy and tax are both shares of the sum that contains them, so the divisor is 1 - 0.03 - 0.01 =
// 0.96. From 960 the levy is 10 and the tax 30, ВСЕГОЕН3 is 1000, VAT is 200 and the final total
// 1200.
std::unique_ptr<TNalog> TCollNalog::AddNewNalog3VZ()
{
    return makeNalog(
        QStringLiteral("Единый налог 3% с ВС"), 8, false,
        {{u"ВЗ", u"Военный сбор 1%", u"Військовий збір 1% ", u"ВЗ=(ВСЕГО * 0,01/0,96)", true, 0},
         {u"ЕН3", u"Единый налог 3%", u"Єдиний податок 3%", u"ЕН3 = (ВСЕГО * 0,03 / 0.96);", true, 0},
         {u"ВСЕГОЕН3", u"Всего с единым налогом 3% и военным сбором 1%",
          u"Всього з єдиним податком 3% та військовим збором 1%", u"ВСЕГОЕН3 = ВСЕГО + ЕН3 + ВЗ;", true, 1},
         {u"НДС", u"НДС 20%", u"ПДВ 20%", u"НДС = ((ВСЕГО + ЕН3 + ВЗ)  - НЕОБЛАГНДС) * 0.2;", true, 0},
         {u"TOTAL_ESTIMATE_", u"Всего с учетом НДС и единого налога 3% ", u"Всього з урахуванням ПДВ та єдиного податку 3% ",
          u"ВСЕГО = ВСЕГОЕН3 + НДС;\nВСЕГО_ = ВСЕГО;", false, 1}});
}

// The divisor is 1 - 0.05 - 0.01 = 0.94: from 940 the levy is 10, the tax 50 and the total 1000.
// This variant has no VAT line.
std::unique_ptr<TNalog> TCollNalog::AddNewNalog5VZ()
{
    return makeNalog(QStringLiteral("Единый налог 5% с ВС"), 9, false,
                     {{u"ВЗ", u"Военный сбор 1%", u"Військовий збір 1% ", u"ВЗ=(ВСЕГО*0,01/0,94)", true, 0},
                      {u"ЕН5", u"Единый налог 5%", u"Єдиний податок 5%", u"ЕН5 = (ВСЕГО *0,05 / 0,94);", true, 0},
                      {u"TOTAL_ESTIMATE_", u"Всего с учетом военного сбора 1% и единого налога 5%",
                       u"Всього з урахуванням військового збору 1% та єдиного податку 5%",
                       u"ВСЕГО = ВСЕГО + ЕН5 + ВЗ; ВСЕГО_ = ВСЕГО;", false, 1}});
}

void TCollNalog::Clear() { FItem.clear(); }

int TCollNalog::Add(std::unique_ptr<TNalog> item)
{
    // Capacity grows by StepArr at a time; the lower bound of 1 keeps the list growing when
    // StepArr is zero or negative.
    if (FItem.size() == FItem.capacity())
        FItem.reserve(FItem.size() + static_cast<size_t>(std::max(StepArr, 1)));
    FItem.push_back(std::move(item));
    return GetCount() - 1;
}

TNalog *TCollNalog::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[static_cast<size_t>(index)].get() : nullptr;
}

// Compares addresses, not contents: a copy of a listed variant is not found and gives -1.
int TCollNalog::GetIndexByItem(const TNalog *item) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[static_cast<size_t>(i)].get() == item)
            return i;
    return -1;
}

int TCollNalog::GetIndexByName(const QString &name) const
{
    const int type = GetNalogTypeByName(name);
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[static_cast<size_t>(i)]->TypeNalog == type)
            return i;
    return -1;
}

int TCollNalog::GetActiveIndex() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[static_cast<size_t>(i)]->active)
            return i;
    return -1;
}

void TCollNalog::SetCurrentIndex(int index)
{
    // With seven variants index 7 selects variant 0. In an empty list the test is skipped and the
    // loop does nothing.
    if (GetCount() > 0 && index > GetCount() - 1)
        index = 0;
    // One pass sets the chosen flag and clears the rest, which restores the rule of one active
    // variant. A negative index matches no i, so all flags end up cleared.
    for (int i = 0; i < GetCount(); ++i)
        FItem[static_cast<size_t>(i)]->active = i == index;
}

int TCollNalog::GetActiveTypeNalog() const
{
    const TNalog *n = GetItem(GetActiveIndex());
    return n ? n->TypeNalog : -1;
}

QString TCollNalog::GetActiveName(int lang) const
{
    const int type = GetActiveTypeNalog();
    // An active variant whose type is above the table, such as NalogTypeUnknown, gives an empty
    // string here, not the "not set" text.
    return type < 0 ? QStringLiteral("Не установлена") : GetNameByType(type, lang);
}

QString TCollNalog::GetCurrentName() const
{
    const TNalog *n = GetItem(GetActiveIndex());
    return n ? n->Name : QString();
}

bool TCollNalog::CheckActiveName(const QString &text) const { return sameLatinCaseless(GetActiveName(0), text); }

QString TCollNalog::GetNameByType(int type, int lang)
{
    if (type < 0 || type >= NalogTypeCount)
        return QString();
    return GetLangString(lang, kNalogTypeNames[type][0], kNalogTypeNames[type][1]);
}

void TCollNalog::AssignFrom(const TCollNalog &source)
{
    TMemoryStream s;
    // Saved before Clear, so assigning a list to itself keeps its variants. The text of
    // dzNameVarText is not rebuilt.
    source.SaveToStream(s);
    Clear();
    s.Rewind();
    LoadFromStream(s);
}

void TCollNalog::AppendCollNalogs(TCollNalog *target, const TCollNalog *master)
{
    if (!target || !master || target == master)
        return;
    for (int i = 0; i < master->GetCount(); ++i) {
        const TNalog &n = *master->GetItem(i);
        if (target->GetIndexByName(n.Name) >= 0)
            continue;
        auto copy = std::make_unique<TNalog>();
        // The copy also takes over the master's active flag.
        copy->AssignFrom(n);
        target->Add(std::move(copy));
    }
}

// Only the formula text is replaced; a missing variant or line leaves the target unchanged.
void TCollNalog::ChangeNDS(TCollNalog *target)
{
    if (TNalog *n = variantByName(target, QStringLiteral("НДС 20%")))
        if (TDopZatrati *vat = MigratedLine(n->CollDZ, QStringLiteral("НДС")))
            vat->SetFormula(QStringLiteral("НДС = (ВСЕГО - НЕОБЛАГНДС) * 0.2"));
}

// VAT is one sixth and the tax 6% of the final price, so the net share is 1 - 1/6 - 0.06 =
// 0.77333. A net sum of 773.33 with nothing free of VAT gives VAT 166.67, tax 60 and a price of
// 1000. The part free of VAT bears the tax alone: 940 / 0.94 * 0.06 = 60.
void TCollNalog::ChangeEN6(TCollNalog *target)
{
    TNalog *n = variantByName(target, QStringLiteral("Единый налог 6%"));
    if (!n)
        return;
    if (TDopZatrati *vat = MigratedLine(n->CollDZ, QStringLiteral("НДС")))
        vat->SetFormula(QStringLiteral("НДС = (ВСЕГО - НЕОБЛАГНДС) / (1.0-1.0/6.0-0.06) / 6;"));
    if (TDopZatrati *en6 = MigratedLine(n->CollDZ, QStringLiteral("ЕН6")))
        en6->SetFormula(
            QStringLiteral("ЕН6 = (ВСЕГО - НЕОБЛАГНДС) * 0.06 / (1.0-1.0/6.0-0.06) + (НЕОБЛАГНДС / (1 - 0.06) * 0.06);"));
}

void TCollNalog::ChangeEN2_2022(TCollNalog *target)
{
    if (TNalog *n = variantByName(target, QStringLiteral("Единый налог 2%")))
        if (TDopZatrati *total = MigratedLine(n->CollDZ, QStringLiteral("ВСЕГОЕН2")))
            total->SetFormula(QStringLiteral("ВСЕГОЕН2 = ВСЕГО + ЕН2;\nВСЕГО =ВСЕГОЕН2;"));
}

// Running it again adds nothing, as the types are then present. New variants go to the end, so
// existing indexes and the active choice stay valid.
void TCollNalog::ChangeVZ_2025(TCollNalog *target)
{
    if (!target)
        return;
    auto hasType = [target](int type) {
        for (int i = 0; i < target->GetCount(); ++i)
            if (target->GetItem(i)->TypeNalog == type)
                return true;
        return false;
    };
    if (!hasType(8))
        target->Add(AddNewNalog3VZ());
    if (!hasType(9))
        target->Add(AddNewNalog5VZ());
}

// Names used by several variants appear several times. Init calls this itself; adding or loading
// variants leaves the text as it was.
void TCollNalog::SetdzNameVarText()
{
    FdzNameVarText.clear();
    for (const auto &n : FItem)
        for (int i = 0; i < n->CollDZ.GetCount(); ++i)
            FdzNameVarText += n->CollDZ.GetItem(i)->NameVar() + QChar(' ');
}

void TCollNalog::SaveToStream(TStream &stream) const
{
    stream.WriteInt32(GetCount());
    for (const auto &n : FItem)
        n->SaveToStream(stream);
}

void TCollNalog::LoadFromStream(TStream &stream)
{
    // The old variants go before the count is read, so a failure there leaves the list empty, as
    // does a zero or negative count.
    Clear();
    const int32_t count = stream.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        auto n = std::make_unique<TNalog>();
        // If the third of five variants fails, the list ends with three: two complete and the
        // partial one.
        try {
            n->LoadFromStream(stream);
        } catch (...) {
            // What was read of the variant is kept.
            n->TypeNalog = static_cast<uint8_t>(GetNalogTypeByName(n->Name));
            Add(std::move(n));
            throw;
        }
        // The stored type byte is not trusted: the name decides.
        n->TypeNalog = static_cast<uint8_t>(GetNalogTypeByName(n->Name));
        Add(std::move(n));
    }
}

// ---------------------------------------------------------------------------
// NalogsGlob

const TCollNalog &NalogsGlobRef()
{
    // A function-local static is constructed once, on the first call, even if several threads
    // arrive together.
    static const TCollNalog builtIn;
    return builtIn;
}
