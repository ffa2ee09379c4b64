/*
 * Checks tax variants (lists of extra-charge lines with formulas) from their built-in form to the
 * totals they give in a document. The typical path picks a variant by name with
 * SetProjectNalogByName, which copies its lines into the project's DopZat, and then
 * CalcDocumentDopZat computes the total and VAT. Other tests save lists in an old shape, load them
 * with LoadProjectNalogs and compare the migrated types, names and formulas. NalogsGlobRef is the
 * shared master list, whose dzNameVarText tells the copying functions which lines of a document
 * are tax lines. Text is checked in two languages, index 0 Russian and index 1 Ukrainian.
 */
#include "CostsTestSupport.h"
#include "DopzatTestSupport.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassTypeAndConst.h"

#include <QTemporaryDir>

namespace {

class NalogTest : public DopzatTest {};

// Keeps the list order, so one comparison checks both which variants are present and where they
// stand.
QList<int> Types(const TCollNalog &list)
{
    QList<int> types;
    for (int i = 0; i < list.GetCount(); ++i)
        types << list.GetItem(i)->TypeNalog;
    return types;
}

TEST_F(NalogTest, BuiltInVariants)
{
    TCollNalog list;
    // Type and index are different numbers: type 4 stands at index 2 and type 8 at index 5. Types
    // 2 and 3 are not built in, yet stored lists may still hold them, as the migration tests show.
    EXPECT_EQ(Types(list), (QList<int>{0, 1, 4, 5, 6, 8, 9}));
    EXPECT_EQ(list.GetActiveIndex(), 1);
    EXPECT_EQ(list.GetActiveTypeNalog(), 1);
    EXPECT_EQ(list.GetCurrentName(), QStringLiteral("НДС 20%"));
    EXPECT_EQ(list.GetItem(0)->CollDZ.GetCount(), 0);
    // The variable names of the variants are joined in list order, with a space after each name
    // and repeats kept. AssignNalogs takes this text to decide which lines to replace, so a
    // variable missing here would be left behind when the tax system changes.
    EXPECT_EQ(list.dzNameVarText(),
              QStringLiteral("VAT TOTAL_ESTIMATE_ ЕН3 ВСЕГОЕН3 VAT TOTAL_ESTIMATE_ ЕН5 TOTAL_ESTIMATE_ ЕН2 ВСЕГОЕН2 "
                             "ВЗ ЕН3 ВСЕГОЕН3 VAT TOTAL_ESTIMATE_ ВЗ ЕН5 TOTAL_ESTIMATE_ "));
    const TCollDopZatrati &vat = list.GetItem(1)->CollDZ;
    EXPECT_EQ(VarNames(vat), (QStringList{"VAT", "TOTAL_ESTIMATE_"}));
    EXPECT_EQ(vat.GetItem(0)->Formula(), QStringLiteral("VAT = (TOTAL_ESTIMATE - EXCLUS_VAT) * 0.2"));
    EXPECT_EQ(vat.GetItem(0)->Name[1], QStringLiteral("ПДВ 20%"));
    EXPECT_TRUE(vat.GetItem(0)->IsPrint);
    EXPECT_FALSE(vat.GetItem(1)->IsPrint);
    EXPECT_EQ(vat.GetItem(1)->KindDZ, 1);
    EXPECT_TRUE(vat.GetItem(1)->AlignRight);
    EXPECT_FALSE(vat.GetItem(1)->AlignLeft);
    // In the variant with the levy, the VAT base adds ЕН3 and ВЗ in the formula itself, while the
    // plain VAT variant uses only the total less the exempt sum.
    EXPECT_EQ(list.GetItem(5)->CollDZ.GetItem(3)->Formula(),
              QStringLiteral("VAT = ((TOTAL_ESTIMATE + ЕН3 + ВЗ)  - EXCLUS_VAT) * 0.2;"));
    EXPECT_EQ(list.GetItem(5)->CollDZ.GetItem(2)->KindDZ, 1);
    EXPECT_EQ(list.GetItem(2)->CollDZ.GetItem(3)->Name[0], QStringLiteral("Всего с учетом НДС и единого налога 3% "));
    EXPECT_EQ(NalogsGlobRef().dzNameVarText(), list.dzNameVarText());
}

TEST_F(NalogTest, CurrentVariantAndNames)
{
    TCollNalog list;
    // An index past the end selects the first variant, while -1 below clears the selection. With
    // nothing selected, GetActiveName still returns a caption for display, but GetCurrentName
    // returns an empty string.
    list.SetCurrentIndex(99);
    EXPECT_EQ(list.GetActiveIndex(), 0);
    EXPECT_EQ(list.GetActiveName(1), QStringLiteral("Не визначена"));
    list.SetCurrentIndex(3);
    EXPECT_EQ(list.GetActiveName(0), QStringLiteral("Единый налог 5%"));
    list.SetCurrentIndex(-1);
    EXPECT_EQ(list.GetActiveIndex(), -1);
    EXPECT_EQ(list.GetActiveTypeNalog(), -1);
    EXPECT_EQ(list.GetActiveName(0), QStringLiteral("Не установлена"));
    EXPECT_EQ(list.GetActiveName(1), QStringLiteral("Не установлена"));
    EXPECT_EQ(list.GetCurrentName(), QString());

    list.SetCurrentIndex(1);
    EXPECT_TRUE(list.CheckActiveName(QStringLiteral("НДС 20%")));
    EXPECT_FALSE(list.CheckActiveName(QStringLiteral("ндс 20%"))); // Cyrillic letters keep their case
    // The lookup by type also covers a retired variant such as type 2, so old documents can still
    // be captioned. A type outside the table, here 10, gives an empty string.
    EXPECT_EQ(TCollNalog::GetNameByType(9, 1), QStringLiteral("Єдиний податок 5% з ВЗ"));
    EXPECT_EQ(TCollNalog::GetNameByType(2, 0), QStringLiteral("Единый налог 6% (отменен с 2013г.)"));
    EXPECT_EQ(TCollNalog::GetNameByType(10, 0), QString());

    // Names in either language are accepted, but the case of the letters matters for the levy
    // variant: the same Ukrainian words give index 5 as written and index 2, the plain 3% variant,
    // in capitals. An unknown name gives -1 in this list.
    struct Case {
        const char16_t *name;
        int index;
    } cases[] = {
        {u"Єдиний податок 3% з ВЗ", 5}, {u"ЄДИНИЙ ПОДАТОК 3% З ВЗ", 2}, {u"Единый налог 3%", 2},
        {u"ПДВ 20%", 1},                {u"Нет", 0},                    {u"Налог на роскошь", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list.GetIndexByName(QString::fromUtf16(c.name)), c.index) << QString::fromUtf16(c.name).toStdString();
    EXPECT_EQ(list.GetIndexByItem(list.GetItem(4)), 4);
    EXPECT_EQ(list.GetIndexByItem(nullptr), -1);
    // The list holds seven variants, so 7 is the first index past the end and gives null instead
    // of an exception.
    EXPECT_EQ(list.GetItem(7), nullptr);
}

// Each built-in variant over a document of 10 000 of which 1 000 is exempt
// from VAT, with two decimals.
TEST_F(NalogTest, VariantsGoldenRuns)
{
    // The amounts are sums of lines rounded to two decimals. For 3%: ЕН3 = 10000 * 0.03 / 0.97 =
    // 309.28, VAT = (10309.28 - 1000) * 0.2 = 1861.86, total 12171.14. For 5% with the levy,
    // 106.38 + 531.91 on top of 10000 gives 10638.29, whereas 10000 / 0.94 rounded once would be
    // 10638.30.
    struct Case {
        const char16_t *name;
        double total, vat;
        QStringList lines; // after the VAT-exempt line is placed
    } cases[] = {
        {u"Не определена", 10000, 0, {"ПП1", "EXCLUS_VAT_"}},
        {u"НДС 20%", 11800, 1800, {"ПП1", "EXCLUS_VAT_", "VAT", "TOTAL_ESTIMATE_"}},
        {u"Единый налог 3%", 12171.14, 1861.86, {"ПП1", "EXCLUS_VAT_", "ЕН3", "ВСЕГОЕН3", "VAT", "TOTAL_ESTIMATE_"}},
        {u"Единый налог 5%", 10526.32, 0, {"ПП1", "ЕН5", "TOTAL_ESTIMATE_", "EXCLUS_VAT_"}},
        {u"Единый налог 2%", 10204.08, 0, {"ПП1", "ЕН2", "ВСЕГОЕН2", "EXCLUS_VAT_"}},
        {u"Единый налог 3% с ВС", 12300, 1883.33,
         {"ПП1", "ВЗ", "EXCLUS_VAT_", "ЕН3", "ВСЕГОЕН3", "VAT", "TOTAL_ESTIMATE_"}},
        {u"Единый налог 5% с ВС", 10638.29, 0, {"ПП1", "ВЗ", "ЕН5", "TOTAL_ESTIMATE_", "EXCLUS_VAT_"}},
    };
    for (const Case &c : cases) {
        // A new project for each case, because choosing a variant and calculating both change its
        // lines.
        TTestProject project;
        project.Sums = GoldenSums();
        // A line of the project's own with a zero amount: it leaves the totals alone but shows
        // where the tax and exempt lines are placed relative to existing ones.
        project.DopZat.Add(Line(QStringLiteral("ПП1"), QStringLiteral("ПП1 = 0")));
        ASSERT_TRUE(SetProjectNalogByName(project, QString::fromUtf16(c.name)));
        Parametr prm;
        const TDopzatResult r = CalcDocumentDopZat(project, prm, false);
        const std::string name = QString::fromUtf16(c.name).toStdString();
        EXPECT_DOUBLE_EQ(r.Total, c.total) << name;
        EXPECT_DOUBLE_EQ(r.VAT, c.vat) << name;
        // The exempt line goes ahead of the VAT line where there is one, and in the 3% variants
        // ahead of ЕН3 too. In variants without VAT it comes last.
        EXPECT_EQ(VarNames(project.DopZat), c.lines) << name;
        EXPECT_EQ(Var(prm, QStringLiteral("EXCLUS_VAT_")), 1000) << name;
        // Some variants have no TOTAL_ESTIMATE_ line, for example the 2% one, which ends with
        // ВСЕГОЕН2, so the line's value is compared only where it exists.
        if (const int total = project.DopZat.GetIndexByNameVar(QStringLiteral("TOTAL_ESTIMATE_")); total >= 0) {
            EXPECT_DOUBLE_EQ(project.DopZat.GetItem(total)->Value, c.total) << name;
        }
    }
}

// Amounts do not depend on the translation catalogue of variable names: a
// program without it computes every variant as one with it, and says once
// in its log that the catalogue is missing.
TEST_F(NalogTest, AmountsDoNotDependOnTheCatalogue)
{
    struct Run {
        double Total = 0, VAT = 0;
        QStringList Lines;
    };
    // Projects are built inside the lambda, so the second call makes its variants again after the
    // locale folder has been switched. Variants are chosen by the names this same run produced,
    // which keeps the lookup independent of the language of the captions.
    auto runAll = [] {
        QList<Run> runs;
        TTestProject names; // the variants of this catalogue
        for (int i = 0; i < names.Nalogs.GetCount(); ++i) {
            TTestProject project;
            project.Sums = GoldenSums();
            project.DopZat.Add(Line(QStringLiteral("ПП1"), QStringLiteral("ПП1 = ВСЕГО * 0,01; ВСЕГО = ВСЕГО + ПП1")));
            EXPECT_TRUE(SetProjectNalogByName(project, names.Nalogs.GetItem(i)->Name));
            Parametr prm;
            const TDopzatResult r = CalcDocumentDopZat(project, prm, false);
            runs.append({r.Total, r.VAT, VarNames(project.DopZat)});
        }
        return runs;
    };
    const QList<Run> with = runAll();
    ASSERT_EQ(with.size(), 7);
    EXPECT_DOUBLE_EQ(with[1].VAT, 1820); // (10 000 + 100 - 1 000) * 0.2
    EXPECT_DOUBLE_EQ(with[1].Total, 11920);

    QTemporaryDir empty;
    const QString saved = LocaleDir();
    // The folder is switched before the check and the second run, and put back before
    // CheckDzCatalogue is expected to succeed. The setting is shared by the whole process, so
    // leaving it changed would affect later tests.
    SetLocaleDir(empty.path());
    OpenLogFile(empty.filePath(QStringLiteral("start.log")));
    EXPECT_FALSE(CheckDzCatalogue());
    ASSERT_EQ(LogFile->Lines().size(), 1);
    EXPECT_TRUE(LogFile->Lines()[0].contains(CatalogueFile(DomainDz))) << LogFile->Lines()[0].toStdString();
    const QList<Run> without = runAll();
    SetLocaleDir(saved);
    EXPECT_TRUE(CheckDzCatalogue());
    // Still one line: neither the seven calculations without the catalogue nor the successful
    // check added another.
    EXPECT_EQ(LogFile->Lines().size(), 1);
    // The log file lies in the temporary folder, which QTemporaryDir removes at the end of the
    // scope, so the log is moved off it first, after its lines have been read.
    OpenLogFile(QString());

    ASSERT_EQ(without.size(), with.size());
    for (int i = 0; i < with.size(); ++i) {
        EXPECT_DOUBLE_EQ(without[i].Total, with[i].Total) << i;
        EXPECT_DOUBLE_EQ(without[i].VAT, with[i].VAT) << i;
        EXPECT_EQ(without[i].Lines, with[i].Lines) << i;
    }
}

TEST_F(NalogTest, LeviedVariantLineValues)
{
    TTestProject project;
    project.Sums = GoldenSums();
    ASSERT_TRUE(SetProjectNalogByName(project, QStringLiteral("Єдиний податок 3% з ВЗ")));
    Parametr prm;
    CalcDocumentDopZat(project, prm, false);
    // ВЗ and ЕН3 are 1% and 3% of the final sum before VAT, not of the 10000: 10000 / 0.96 =
    // 10416.67, of which 1% is 104.17 and 3% is 312.50.
    EXPECT_DOUBLE_EQ(LineOf(project.DopZat, QStringLiteral("ВЗ")).Value, 104.17);
    EXPECT_DOUBLE_EQ(LineOf(project.DopZat, QStringLiteral("ЕН3")).Value, 312.5);
    EXPECT_DOUBLE_EQ(LineOf(project.DopZat, QStringLiteral("ВСЕГОЕН3")).Value, 10416.67);
    EXPECT_EQ(project.Nalogs.GetActiveTypeNalog(), 8);

    // Estimate mode: tax lines take part only when copied as local ones.
    Parametr local;
    EXPECT_EQ(CalcDocumentDopZat(project, local, true).Total, 10000);
    // The last argument marks the copied lines as local to the estimate (IsLocSmt). With them the
    // total rises from 10000 to the same 12300 that the document mode gives for this variant.
    AssignNalogs(&project.DopZat, project.Nalogs.GetItem(5)->CollDZ, NalogsGlobRef().dzNameVarText(), true);
    EXPECT_DOUBLE_EQ(CalcDocumentDopZat(project, local, true).Total, 12300);
}

// A project list as an older version stored it: names and formulas written
// before the renaming, wrong type bytes, retired variants.
void SaveOldList(TStream &s)
{
    // The name and formula fields are written directly, so they hold the old names НДС and ВСЕГО.
    // The caption "інше" is a marker that shows later whether a migration rewrote it.
    auto variant = [](const QString &name, uint8_t type, bool active,
                      std::initializer_list<std::pair<const char16_t *, const char16_t *>> lines) {
        auto n = std::make_unique<TNalog>();
        n->Name = name;
        n->TypeNalog = type;
        n->active = active;
        for (auto [var, formula] : lines) {
            auto d = std::make_unique<TDopZatrati>();
            d->FNameVar = QString::fromUtf16(var);
            d->FFormula = QString::fromUtf16(formula);
            d->Name[1] = QStringLiteral("інше");
            n->CollDZ.Add(std::move(d));
        }
        return n;
    };
    TCollNalog list;
    // A new list already contains the built-in variants, so it is emptied to leave only the old
    // ones in the stream.
    list.Clear();
    list.Add(variant(QStringLiteral("НДС 20%"), 7, true,
                     {{u"НДС", u"НДС = (ВСЕГО - НЕОБЛАГНДС) * 0.18"}, {u"ВСЕГО_", u"ВСЕГО_ = ВСЕГО + НДС"}}));
    list.Add(variant(QStringLiteral("Единый налог 6%"), 7, false,
                     {{u"ЕН6", u"ЕН6 = ВСЕГО * 0.06"}, {u"НДС", u"НДС = ВСЕГО / 6"}}));
    list.SaveToStream(s);
}

TEST_F(NalogTest, MigrationsBringStoredVariantsToTheCurrentRules)
{
    TMemoryStream s;
    SaveOldList(s);
    s.Rewind();
    TCollNalog list;
    LoadProjectNalogs(list, s);
    // Both variants were stored with type 7; their names turn it into 1 and 2. Types 8 and 9, the
    // levy variants, are then appended at the end.
    EXPECT_EQ(Types(list), (QList<int>{1, 2, 8, 9}));
    EXPECT_EQ(list.GetActiveIndex(), 0); // the stored flags stay; the levy variants are inactive

    const TCollDopZatrati &vat = list.GetItem(0)->CollDZ;
    EXPECT_EQ(VarNames(vat), (QStringList{"VAT", "TOTAL_ESTIMATE_"}));
    // The stored rate 0.18 became 0.2: the migration finds the line under
    // its stored name.
    EXPECT_EQ(vat.GetItem(0)->Formula(), QStringLiteral("VAT = (TOTAL_ESTIMATE - EXCLUS_VAT) * 0.2"));

    const TCollDopZatrati &en6 = list.GetItem(1)->CollDZ;
    EXPECT_EQ(en6.GetItem(0)->Name[1], QStringLiteral("Єдиний податок 6%"));
    // Both taxes are shares of the final total, 6% and one sixth, hence the divisor 1 - 1/6 -
    // 0.06. With 100 and nothing exempt, ЕН6 is 7.76 and VAT 21.55, and 129.31 in total gives back
    // the same shares.
    EXPECT_EQ(en6.GetItem(0)->Formula(),
              QStringLiteral("ЕН6 = (TOTAL_ESTIMATE - EXCLUS_VAT) * 0.06 / (1.0-1.0/6.0-0.06) + (EXCLUS_VAT / (1 - "
                             "0.06) * 0.06);"));
    EXPECT_EQ(en6.GetItem(1)->Formula(),
              QStringLiteral("VAT = (TOTAL_ESTIMATE - EXCLUS_VAT) / (1.0-1.0/6.0-0.06) / 6;"));

    // Running the migrations again adds nothing.
    TCollNalog::ChangeVZ_2025(&list);
    EXPECT_EQ(list.GetCount(), 4);
}

TEST_F(NalogTest, StoredNamesDecideTypesAndCaptions)
{
    TCollNalog list;
    list.Clear();
    // The stored types are wrong on purpose. Loading must take the type from the name, and a name
    // it does not know becomes 255 instead of keeping the stored 1.
    for (auto [name, type] : {std::pair{u"Единый налог 5%", 7}, {u"Единый налог 10%", 1}, {u"Единый налог 2%", 0},
                              {u"Налог на роскошь", 1}}) {
        auto n = std::make_unique<TNalog>();
        n->Name = QString::fromUtf16(name);
        n->TypeNalog = static_cast<uint8_t>(type);
        auto d = std::make_unique<TDopZatrati>();
        d->SetNameVar(QStringLiteral("ВСЕГОЕН2"));
        d->SetFormula(QStringLiteral("ВСЕГОЕН2 = ВСЕГО + ЕН2"));
        d->Name[1] = QStringLiteral("інше");
        n->CollDZ.Add(std::move(d));
        list.Add(std::move(n));
    }
    TMemoryStream s;
    list.SaveToStream(s);
    s.Rewind();
    TCollNalog read;
    LoadProjectNalogs(read, s);
    EXPECT_EQ(Types(read), (QList<int>{5, 3, 6, 255, 8, 9}));
    // Only some variants get their captions rewritten: the 10% one loses the marker "інше", while
    // the 5% one below keeps it.
    EXPECT_EQ(read.GetItem(1)->CollDZ.GetItem(0)->Name[1], QStringLiteral("Єдиний податок 10%"));
    EXPECT_EQ(read.GetItem(0)->CollDZ.GetItem(0)->Name[1], QStringLiteral("інше"));
    // The added second statement writes the sum back to TOTAL_ESTIMATE, so the 2% tax reaches the
    // document total even though this variant has no TOTAL_ESTIMATE_ line.
    EXPECT_EQ(read.GetItem(2)->CollDZ.GetItem(0)->Formula(),
              QStringLiteral("ВСЕГОЕН2 = TOTAL_ESTIMATE + ЕН2;\nTOTAL_ESTIMATE =ВСЕГОЕН2;"));
    EXPECT_EQ(read.GetIndexByName(QStringLiteral("что угодно")), 3); // type 255 finds the unknown one

    // A damaged list keeps the variants read before the damage.
    TMemoryStream whole;
    list.SaveToStream(whole);
    // Dropping the last 10 bytes damages only the end of the stream. All four variants are still
    // in the list after the exception, and the fourth already has type 255, so types are settled
    // during reading and not in a later pass.
    TMemoryStream cut(whole.Bytes().left(static_cast<int>(whole.Size()) - 10));
    TCollNalog partial;
    EXPECT_THROW(partial.LoadFromStream(cut), std::runtime_error);
    EXPECT_EQ(partial.GetCount(), 4);
    EXPECT_EQ(partial.GetItem(3)->TypeNalog, 255);
}

TEST_F(NalogTest, LineMigrations)
{
    // The result is true when the old formula was replaced, and false when it already subtracted
    // the exempt sum or no tax line was found. Renaming ВСЕГО to TOTAL_ESTIMATE alone does not
    // count as a change.
    struct Case {
        QStringList lines; // name=formula
        bool result;
        QStringList after;
    } cases[] = {
        {{"ЕН6=ЕН6 = ВСЕГО * 0.06", "VAT=VAT = ВСЕГО / 6"},
         true,
         {"ЕН6 = (TOTAL_ESTIMATE - EXCLUS_VAT) * 0.06 / (1.0-1.0/6.0-0.06) + (EXCLUS_VAT / (1 - 0.06) * 0.06);",
          "VAT = (TOTAL_ESTIMATE - EXCLUS_VAT) / (1.0-1.0/6.0-0.06) / 6;"}},
        // the answer tells about the VAT line when there is one
        {{"ЕН6=ЕН6 = ВСЕГО * 0.06", "VAT=VAT = (ВСЕГО - НЕОБЛАГНДС) / 6"},
         false,
         {"ЕН6 = (TOTAL_ESTIMATE - EXCLUS_VAT) * 0.06 / (1.0-1.0/6.0-0.06) + (EXCLUS_VAT / (1 - 0.06) * 0.06);",
          "VAT = (TOTAL_ESTIMATE - EXCLUS_VAT) / 6"}},
        {{"VAT=VAT = ВСЕГО * 0.2"}, true, {"VAT = (TOTAL_ESTIMATE - EXCLUS_VAT) * 0.2"}},
        {{"VAT=VAT = (ВСЕГО - НЕОБЛАГНДС) * 0.2"}, false, {"VAT = (TOTAL_ESTIMATE - EXCLUS_VAT) * 0.2"}},
        {{"A=A = 1"}, false, {"A = 1"}},
        // a line of an older document, still under the old name
        {{"НДС=НДС = ВСЕГО * 0.2"}, true, {"VAT = (TOTAL_ESTIMATE - EXCLUS_VAT) * 0.2"}},
    };
    for (const Case &c : cases) {
        TCollDopZatrati list;
        // The text is split at the first equals sign only: "VAT=VAT = ВСЕГО * 0.2" gives the name
        // VAT and the formula "VAT = ВСЕГО * 0.2", whose own equals sign survives.
        for (const QString &l : c.lines)
            list.Add(Line(l.section(QChar('='), 0, 0), l.section(QChar('='), 1)));
        EXPECT_EQ(list.CheckNewVersion(), c.result) << c.lines.join(QStringLiteral(";")).toStdString();
        QStringList after;
        for (int i = 0; i < list.GetCount(); ++i)
            after << list.GetItem(i)->Formula();
        EXPECT_EQ(after, c.after);
    }
    TCollDopZatrati en2;
    // An empty list has no ВСЕГОЕН2 line and gives false. Once the line exists, its formula is
    // replaced whatever it held, here "ВСЕГОЕН2 = 1".
    EXPECT_FALSE(en2.CheckNewVersionEN2());
    en2.Add(Line(QStringLiteral("ВСЕГОЕН2"), QStringLiteral("ВСЕГОЕН2 = 1")));
    EXPECT_TRUE(en2.CheckNewVersionEN2());
    EXPECT_EQ(en2.GetItem(0)->Formula(), QStringLiteral("ВСЕГОЕН2 = TOTAL_ESTIMATE + ЕН2;\nTOTAL_ESTIMATE =ВСЕГОЕН2;"));
}

TEST_F(NalogTest, AppendMissingVariantsFromTheMaster)
{
    TCollNalog target;
    target.Clear();
    auto own = std::make_unique<TNalog>();
    own->Name = QStringLiteral("Єдиний податок 3%"); // the master's type 4 in another wording
    own->TypeNalog = 4;
    target.Add(std::move(own));
    // Variants are matched by type, not by name, so the differently worded type 4 is not added
    // twice. The missing ones follow in the master's order.
    TCollNalog::AppendCollNalogs(&target, &NalogsGlobRef());
    EXPECT_EQ(Types(target), (QList<int>{4, 0, 1, 5, 6, 8, 9}));
    EXPECT_EQ(target.GetItem(0)->CollDZ.GetCount(), 0); // kept as it was
    EXPECT_EQ(target.GetItem(2)->CollDZ.GetCount(), 2);
    // A null list on either side is accepted and leaves the other one unchanged.
    TCollNalog::AppendCollNalogs(&target, nullptr);
    TCollNalog::AppendCollNalogs(nullptr, &target);
    EXPECT_EQ(target.GetCount(), 7);

    TCollNalog copy;
    // A selection is made in the copy first, so that equal bytes afterwards prove that the active
    // flags were replaced along with the variants.
    copy.SetCurrentIndex(4);
    copy.AssignFrom(target);
    EXPECT_EQ(Saved(copy), Saved(target));
}

TEST_F(NalogTest, AssignNalogsReplacesOnlyTaxLines)
{
    TCollDopZatrati dest;
    for (const char16_t *name : {u"A", u"НДС", u"", u"В", u"ВСЕГО_", u"ЕН", u"Z"})
        dest.Add(Line(QString::fromUtf16(name), QString()));
    const TCollDopZatrati &source = NalogsGlobRef().GetItem(5)->CollDZ;
    // Old tax lines are removed wherever they stand, here НДС and ВСЕГО_, the lines with other
    // names keep their order, and the new tax lines go to the end.
    AssignNalogs(&dest, source, NalogsGlobRef().dzNameVarText(), true);
    // Whole names only: "В" and "ЕН" are parts of tax names, not tax lines.
    EXPECT_EQ(VarNames(dest), (QStringList{"A", "", "В", "ЕН", "Z", "ВЗ", "ЕН3", "ВСЕГОЕН3", "VAT", "TOTAL_ESTIMATE_"}));
    EXPECT_FALSE(dest.GetItem(0)->IsLocSmt);
    EXPECT_TRUE(dest.GetItem(5)->IsLocSmt);
    // A copied line must point to the list that now holds it, not to the master variant it came
    // from.
    EXPECT_EQ(dest.GetItem(9)->Parent, &dest);
    EXPECT_EQ(dest.GetNalogIndex(), 5);

    TCollDopZatrati expertiza;
    expertiza.Add(Line(QStringLiteral("СВОЯ"), QString()));
    TCollDopZatrati withLead;
    withLead.Add(Line(QStringLiteral("ВПЕРЕДИ"), QString()));
    withLead.Add(Line(QStringLiteral("НДС"), QStringLiteral("НДС = 1")));
    // Copying starts at the first tax line of the source, so ВПЕРЕДИ ahead of it is skipped. A
    // source without tax lines, as below, still removes the old tax lines of the destination and
    // adds none.
    AssignNalogsExpertiza(&expertiza, withLead, NalogsGlobRef().dzNameVarText(), false);
    EXPECT_EQ(VarNames(expertiza), (QStringList{"СВОЯ", "VAT"}));
    TCollDopZatrati noTax;
    noTax.Add(Line(QStringLiteral("ВПЕРЕДИ"), QString()));
    AssignNalogsExpertiza(&expertiza, noTax, NalogsGlobRef().dzNameVarText(), false);
    EXPECT_EQ(VarNames(expertiza), (QStringList{"СВОЯ"}));
    AssignNalogs(nullptr, source, NalogsGlobRef().dzNameVarText(), false);
}

TEST_F(NalogTest, ResultLineStandsBeforeTheTaxes)
{
    TCollDopZatrati list;
    list.Add(Line(QStringLiteral("A"), QString()));
    // The -1 is not a failure: the line was added at the end, and -1 means there was no tax line
    // to put it before. The next call returns 1, the position of the line.
    EXPECT_EQ(list.AddItogo(QString(), QString()), -1);
    EXPECT_EQ(VarNames(list), (QStringList{"A", "RESULT_"}));
    EXPECT_EQ(list.AddItogo(QString(), QString()), 1);
    const TDopZatrati &result = *list.GetItem(1);
    EXPECT_EQ(result.Level, 1000);
    EXPECT_EQ(result.Formula(), QStringLiteral("RESULT_ = TOTAL_ESTIMATE;"));
    EXPECT_EQ(result.Name[0], QStringLiteral("Итого с учетом дополнительных начислений"));
    EXPECT_EQ(result.Name[1], QStringLiteral("Разом із додатковими нарахуваннями"));
    EXPECT_TRUE(result.AlignRight);

    TCollDopZatrati taxed;
    taxed.Add(Line(QStringLiteral("A"), QString()));
    taxed.Add(Line(QStringLiteral("НДС"), QString()));
    // With a tax line present, the result takes its place at index 1 and pushes the tax down. An
    // empty caption falls back to the default of its own language, so only the Russian one is
    // replaced here.
    EXPECT_EQ(taxed.AddItogo(QStringLiteral("Итог"), QString()), 1);
    EXPECT_EQ(VarNames(taxed), (QStringList{"A", "RESULT_", "VAT"}));
    EXPECT_EQ(taxed.GetItem(1)->Name[0], QStringLiteral("Итог"));
    EXPECT_EQ(taxed.GetItem(1)->Name[1], QStringLiteral("Разом із додатковими нарахуваннями"));
}

TEST_F(NalogTest, ProjectTaxSystemByName)
{
    TTestProject project;
    project.Nalogs.Clear();
    auto none = std::make_unique<TNalog>();
    none->Name = QStringLiteral("Не определена");
    project.Nalogs.Add(std::move(none));
    project.DopZat.Add(Line(QStringLiteral("A"), QStringLiteral("A = 1")));

    // An unknown name returns false and leaves the document's lines alone, but the project's list
    // of variants still grows from one to seven.
    EXPECT_FALSE(SetProjectNalogByName(project, QStringLiteral("Налог на роскошь")));
    EXPECT_EQ(VarNames(project.DopZat), (QStringList{"A"}));
    EXPECT_EQ(project.Nalogs.GetCount(), 7); // the built-in ones were appended to look again

    ASSERT_TRUE(SetProjectNalogByName(project, QStringLiteral("Единый налог 2%")));
    EXPECT_EQ(project.Nalogs.GetActiveTypeNalog(), 6);
    EXPECT_EQ(VarNames(project.DopZat), (QStringList{"A", "ЕН2", "ВСЕГОЕН2"}));
    // Choosing another system first takes out the lines of the previous one, so the 2% lines do
    // not pile up with VAT.
    ASSERT_TRUE(SetProjectNalogByName(project, QStringLiteral("ПДВ 20%")));
    EXPECT_EQ(VarNames(project.DopZat), (QStringList{"A", "VAT", "TOTAL_ESTIMATE_"}));

    project.Digits = 3;
    // A reset is stronger than a change of system: the project's own line A goes too, and the 20%
    // VAT lines are put in. The number of decimals is taken from the project, so it is set before
    // the call.
    ResetProjectNalogs(project);
    EXPECT_EQ(Types(project.Nalogs), (QList<int>{0, 1, 4, 5, 6, 8, 9}));
    EXPECT_EQ(VarNames(project.DopZat), (QStringList{"VAT", "TOTAL_ESTIMATE_"}));
    EXPECT_EQ(project.DopZat.DigCount(), 3);
}

// A plain TEST without the fixture, so none of its set-up runs first. GetNalogIndex has to come
// before the direct NalogsGlobRef calls, because it must itself bring the master list into being
// to recognise the tax line at index 1.
TEST(NalogFirstUse, BuiltInVariantsAreMadeAtTheirFirstUse)
{
    // No start-up call (ctest runs this in a process of its own).
    TCollDopZatrati list;
    list.Add(Line(QStringLiteral("A"), QStringLiteral("A = 1")));
    list.Add(Line(QStringLiteral("НДС"), QStringLiteral("НДС = 1")));
    EXPECT_EQ(list.GetNalogIndex(), 1);
    EXPECT_EQ(&NalogsGlobRef(), &NalogsGlobRef());
    EXPECT_EQ(NalogsGlobRef().GetCount(), 7);
}

} // namespace
