// Print options of documents: the defaults of each printed-document kind,
// titles, the stored form, the version steps, absent optional fields, read
// errors and the bounds of the stored counts.

#include "DocumentsTestSupport.h"
#include "TestSupport.h"
#include "UClassLogFile.h"
#include "UClassPrint.h"
#include "UClassSmetaStadii.h"
#include "UDocumentsModel.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QTemporaryDir>

namespace {

using TProps = QList<QPair<uint16_t, QByteArray>>;

// Reads properties up to the end mark, which is consumed but not kept; WriteBlock puts it back. A
// list instead of a map keeps the stored order and repeated codes, so an unchanged block is
// written as it was read.
TProps ReadBlock(TStream &s)
{
    TProps props;
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(s, p); code != END_OF_PROPERTY; code = GetPropertyS(s, p))
        props.append({code, p.Bytes()});
    return props;
}

QByteArray WriteBlock(const TProps &props)
{
    QByteArray out;
    for (const auto &[code, payload] : props)
        out += Prop(code, payload);
    return out + EndMark();
}

// A stored set taken apart, to be changed the way older or damaged stores
// differ, and put together again.
struct TStoredSet {
    // One property list per stored document, with the kind as index: Entries[10] is the act.
    QList<TProps> Entries;
    // The block behind the last entry. Its tag 1 holds the version of the set.
    TProps Tail;
    // When false, Bytes() leaves out the tail together with its end mark, so the stream stops
    // right after the last entry.
    bool WithTail = true;

    // Follows the layout of a saved set: a 32-bit count, one property block per entry, then the
    // tail block. Payloads stay raw bytes, so a test can cut or replace one without touching its
    // neighbours.
    static TStoredSet Of(const TCollPrintDoc &set)
    {
        TStoredSet stored;
        TMemoryStream s(Saved(set));
        const int32_t count = s.ReadInt32();
        for (int i = 0; i < count; ++i)
            stored.Entries.append(ReadBlock(s));
        stored.Tail = ReadBlock(s);
        return stored;
    }

    QByteArray Bytes() const
    {
        // The count is taken from the list, so entries that a test appends or removes still give a
        // store whose count matches its contents.
        QByteArray out = I32(int32_t(Entries.size()));
        for (const TProps &entry : Entries)
            out += WriteBlock(entry);
        return WithTail ? out + WriteBlock(Tail) : out;
    }

    // Gives the payload by reference for changes in place. Use it at once, since adding to or
    // removing from the lists can invalidate it. An unknown code fails the test but still returns
    // a dummy array, so the calling statement can finish.
    QByteArray &Tag(int entry, uint16_t code)
    {
        for (auto &prop : Entries[entry])
            if (prop.first == code)
                return prop.second;
        ADD_FAILURE() << "no tag " << code;
        static QByteArray none;
        return none;
    }

    // Changes the version number only; the entries stay as they were saved. That is how one set of
    // settings can be replayed as if stored under different versions.
    void SetVersion(int32_t version)
    {
        for (auto &prop : Tail)
            if (prop.first == 1)
                prop.second = I32(version);
    }
};

// The titles of an entry in one line: title / subtitle / customer /
// contractor in Russian, "-" without a title entry "0".
QString Titles(const TPrintDoc &doc)
{
    // Texts that are empty still get their separators: a title and subtitle without captions end
    // in " /  / ".
    if (!doc.FindTitle(QStringLiteral("0")))
        return QStringLiteral("-");
    return QStringList{doc.GetNameSmetaTitle(0), doc.GetNameSmetaSubTitle(0), doc.GetZakazchikTitle(0),
                       doc.GetPodrydTitle(0)}
        .join(QStringLiteral(" / "));
}

class PrintDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal check, because without the directory there is no place for the log that the
        // read-error test inspects.
        ASSERT_TRUE(FDir.isValid());
        OpenLogFile(FDir.filePath(QStringLiteral("print.log")));
    }
    // Runs before the members are destroyed, so the log is switched away from its file while the
    // directory of FDir still exists.
    void TearDown() override { OpenLogFile(QString()); }

    // Names and error messages are compared as Russian text, so the language is fixed for each
    // test.
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    QTemporaryDir FDir;
};


TEST_F(PrintDocTest, NamesOfTheKinds)
{
    // The kinds run from 0 to 12. An index on either side of that range gives an empty string
    // instead of reading outside the table.
    EXPECT_EQ(GetTipDocuments(0, 13), QString());
    EXPECT_EQ(GetTipDocuments(0, -1), QString());
    EXPECT_EQ(GetTipDocuments(1, 3), QStringLiteral("ЛК БМР"));
    EXPECT_EQ(GetTipDocuments(0, 3), QStringLiteral("ЛС СМР"));
    EXPECT_EQ(GetTipDocuments(2, 9), QStringLiteral("Р КПиКС"));
    EXPECT_EQ(TipDocumentsShortUa[1] + SmetaKindArrayUa[1], QStringLiteral("2-П (геол.)"));
    // Names are stored in pairs, Russian then Ukrainian, so 17 = 2 * 8 + 1 is the Ukrainian name
    // of kind 8. The two tables differ here by one space, so one can't stand in for the other.
    EXPECT_EQ(TipDocumentsNamePrint[17], QStringLiteral("Розрахунок вартості держ.експертизи"));
    EXPECT_EQ(TipDocumentsName[17], QStringLiteral("Розрахунок вартості держ. експертизи"));
    EXPECT_EQ(PrintFont[3], (TFontsDiscr{QStringLiteral("Arial"), 18}));
}

TEST_F(PrintDocTest, DefaultsOfEachKind)
{
    struct TRow {
        int Kind;
        // Differs from Kind for the last two rows: kind 11 is of type 0 and kind 12 of type 8.
        // Code that needs the position in the set must not use TypeDoc for it.
        int TypeDoc;
        int Orientation, PaperWidth, MarginLeft, MarginTop;
        int RoundDig;
        bool Note, MPProektir;
        // Number of printed forms. The list holds two strings for each, so kind 1 with 6 forms has
        // 12 strings.
        int Forms;
        const char *Titles;
        const char *Signatures; // printed signature posts
    };
    const TRow table[] = {
        {0, 0, 1, 2970, 50, 150, 1, true, true, 2,
         "СВОДНАЯ СМЕТА / на проектные, научно-проектные, изыскательские работы /  / ",
         "Руководитель проектной организации,Главный инженер проекта,Смету составил"},
        {1, 1, 0, 2100, 150, 50, 0, true, true, 6, "СМЕТА / на проектные, научно-проектные, изыскательские работы /  / ",
         "Главный инженер проекта,Смету составил"},
        {2, 2, 0, 2100, 150, 50, 0, true, true, 4, "СМЕТА / на выполнение работ /  / ", "Главный инженер проекта,Смету составил"},
        {3, 3, 0, 2100, 150, 100, 0, true, true, 2, "СМЕТА / на проектные, научно-проектные, изыскательские работы /  / ",
         "Главный инженер проекта,Смету составил"},
        {4, 4, 0, 2100, 150, 50, 0, true, false, 2,
         "ДОГОВОРНАЯ ЦЕНА / на выполнение проектных, научно-проектных, изыскательских работ /  / ",
         "М.П.,Руководитель организации-заказчика,,М.П.,Руководитель проектной организации-генерального "
         "проектировщика,Договорную цену составил"},
        {5, 5, 0, 2100, 150, 50, 0, true, false, 2, "-", "Главный инженер проекта,Смету составил"},
        {6, 6, 1, 2970, 50, 150, 0, true, true, 2,
         "СМЕТА / на обследование, оценку технического состояния и паспотризацию зданий и сооружений /  / ",
         "Главный инженер проекта,Смету составил"},
        {7, 7, 0, 2100, 150, 50, 0, true, true, 2, "СМЕТА / на разработку технической документации на АСУ ТП /  / ",
         "Главный инженер проекта,Смету составил"},
        {8, 8, 0, 2100, 150, 50, 0, true, true, 2, "РАСЧЕТ СТОИМОСТИ ЭКСПЕРТИЗЫ /  /  / ",
         "Руководитель проектной организации,Главный инженер проекта,Эксперт"},
        {9, 9, 0, 2100, 150, 50, 0, false, true, 2, "-", "Главный инженер проекта,Смету составил"},
        {10, 10, 0, 2100, 150, 50, 0, false, false, 2,
         "АКТ / сдачи-приемки выполненых проектных, научно-проектных, изыскательских и дополнительных работ за "
         "Договором / ЗАКАЗЧИК / ИСПОЛНИТЕЛЬ",
         "ИСПОЛНИТЕЛЬ,ЗАКАЗЧИК"},
        {11, 0, 1, 2970, 50, 150, 1, true, true, 0,
         "СВОДКА ЗАТРАТ / на выполнение проектных, научно-проектных, изыскательских работ /  / ",
         "Руководитель проектной организации,Главный инженер проекта,Смету составил"},
        {12, 8, 0, 2100, 150, 50, 0, true, true, 2,
         "РАСЧЕТА СТОИМОСТИ АУДИТА БЕЗОПАСНОСТИ АВТОМОБИЛЬНЫХ ДОРОГ /  / ЗАКАЗЧИК / ИСПОЛНИТЕЛЬ",
         "Руководитель проектной организации,Главный инженер проекта,Эксперт"},
    };
    // No Clear() is called here: the constructor alone has to give all these defaults.
    TCollPrintDoc set;
    EXPECT_EQ(set.Count(), 13);
    EXPECT_EQ(set.FVersion, 7);
    EXPECT_TRUE(set.OpenExportFile);
    EXPECT_EQ(set.Item(13), nullptr);
    for (const TRow &row : table) {
        const TPrintDoc &d = *set.Item(row.Kind);
        // Adds the kind to each failure message inside the loop, since the checks themselves don't
        // name it.
        SCOPED_TRACE(row.Kind);
        EXPECT_EQ(d.NameDoc, TipDocumentsName[2 * row.Kind]);
        EXPECT_EQ(d.NameDocUa, TipDocumentsName[2 * row.Kind + 1]);
        EXPECT_EQ(d.TypeDoc, row.TypeDoc);
        EXPECT_EQ(d.Orientation, row.Orientation);
        EXPECT_EQ(d.PaperWidth, row.PaperWidth);
        // The height is derived from the width: the landscape rows have 2970 by 2100, the others
        // 2100 by 2970.
        EXPECT_EQ(d.PaperHeight, row.PaperWidth == 2970 ? 2100 : 2970);
        EXPECT_EQ(d.MarginLeft, row.MarginLeft);
        EXPECT_EQ(d.MarginTop, row.MarginTop);
        EXPECT_EQ(d.MarginRight, 50);
        EXPECT_EQ(d.MarginBottom, 50);
        EXPECT_EQ(d.RoundDig, row.RoundDig);
        EXPECT_EQ(d.IsPrintNote, row.Note);
        EXPECT_EQ(d.IsPrintMPProektir, row.MPProektir);
        EXPECT_EQ(d.PrintFormList.size(), 2 * row.Forms);
        EXPECT_EQ(d.PrintFormNum, -1);
        EXPECT_EQ(Titles(d), QString::fromUtf8(row.Titles));
        // Hidden lines are left out, but a printed line with an empty post still counts. This is
        // why kind 4 has two commas in a row after its second post.
        QStringList posts;
        for (int i = 0; i < d.Podpis->Count(); ++i)
            if (d.Podpis->Item(i)->IsPrint)
                posts << d.Podpis->Item(i)->Dolg[0];
        EXPECT_EQ(posts.join(QStringLiteral(",")), QString::fromUtf8(row.Signatures));
        EXPECT_EQ(d.Fonts[1], (TFontsDiscr{QStringLiteral("Times New Roman CYR"), 10}));
        EXPECT_EQ(d.Fonts[2], (TFontsDiscr{QStringLiteral("Arial CYR"), 9}));
        // Kind 5 has no font name in slot 0, yet its size is 14 as for the other kinds.
        EXPECT_EQ(d.Fonts[0].Name, row.Kind == 5 ? QString() : QStringLiteral("Times New Roman CYR"));
        EXPECT_EQ(d.Fonts[0].sz, 14);
        EXPECT_TRUE(d.IsPrintDCCalc);
        EXPECT_TRUE(d.IsPrintNakladnInf);
        EXPECT_FALSE(d.IsPrintProcInFormula());
        EXPECT_FALSE(d.IsDogovorPrice);
    }
    // The kind-specific switches.
    EXPECT_TRUE(set.Item(1)->PrintNumbOfRasc);
    EXPECT_FALSE(set.Item(2)->PrintNumbOfRasc);
    EXPECT_FALSE(set.Item(9)->IsPrintFormulaSymb);
    EXPECT_FALSE(set.Item(10)->IsPrintOsnPokaz);
    EXPECT_TRUE(set.Item(10)->IsBoldNameDoc);
    EXPECT_FALSE(set.Item(1)->IsBoldNameDoc);
    EXPECT_TRUE(set.Item(1)->IsPrintFormulaSymb);
    // Index 6 = 2 * 3 is the Russian name of the fourth form.
    EXPECT_EQ(set.Item(1)->PrintFormList.at(6), QStringLiteral("Форма № 3-На (ДСТУ-Н Б Д.1.1-8:2008)"));
    // Both forms of kind 4 carry the same pair of names, so a form can't be identified by its
    // name; its position has to be used.
    EXPECT_EQ(set.Item(4)->PrintFormList,
              (QStringList{QStringLiteral("Договорная цена"), QStringLiteral("Договірна ціна"),
                           QStringLiteral("Договорная цена"), QStringLiteral("Договірна ціна")}));
}

TEST_F(PrintDocTest, ClearResetsWhatTheKindsNameAndKeepsTheRest)
{
    TCollPrintDoc set;
    // The reference is taken before set.Clear() and read after it, so Clear() has to reset the
    // entries in place and not replace them with new objects.
    TPrintDoc &d = *set.Item(1);
    d.MarginLeft = 7;
    d.PrintFormNum = 3;
    d.IsPrintVidRabotRasc = true; // not a per-kind default
    d.SetTitle(QStringLiteral("0"), QStringLiteral("МОЙ"), QString(), QString(), QString(), QString(), QString(),
               QString(), QString());
    d.Podpis->Item(2)->IsPrint = false;
    set.Clear();
    EXPECT_EQ(d.MarginLeft, 150);
    EXPECT_EQ(d.PrintFormNum, -1);
    EXPECT_TRUE(d.IsPrintVidRabotRasc);
    EXPECT_EQ(d.GetNameSmetaTitle(0), QStringLiteral("СМЕТА"));
    EXPECT_TRUE(d.Podpis->Item(2)->IsPrint);
    // The default title is written under the same key "0", so it replaces the changed one and no
    // second entry appears.
    EXPECT_EQ(d.TitleCount(), 1);

    // Clearing a single document works differently from clearing the set: it also resets the
    // general switch, and it empties the list of forms, which depends on the kind.
    d.Clear();
    EXPECT_FALSE(d.IsPrintVidRabotRasc);
    EXPECT_TRUE(d.PrintFormList.isEmpty());
    EXPECT_EQ(d.MarginLeft, 150);
}

TEST_F(PrintDocTest, TitlesSetByKeyKeepWhatIsNotGiven)
{
    TPrintDoc d;
    // Without a title entry "0" the getters return an empty string, so callers need not look for
    // the entry first.
    EXPECT_EQ(d.GetNameSmetaTitle(0), QString());
    // After the key the arguments come in Russian and Ukrainian pairs: title, subtitle, customer,
    // contractor.
    d.SetTitle(QStringLiteral("0"), QStringLiteral("Т"), QStringLiteral("Т ua"), QStringLiteral("П"), QStringLiteral("П ua"),
               QStringLiteral("З"), QStringLiteral("З ua"), QStringLiteral("И"), QStringLiteral("И ua"));
    // An empty argument means "not given" and leaves the stored text alone, so a title can't be
    // blanked through SetTitle.
    d.SetTitle(QStringLiteral("0"), QStringLiteral("Т2"), QString(), QString(), QString(), QString(), QString(), QString(),
               QString());
    EXPECT_EQ(d.GetNameSmetaTitle(0), QStringLiteral("Т2"));
    EXPECT_EQ(d.GetNameSmetaTitle(1), QStringLiteral("Т ua"));
    EXPECT_EQ(d.GetNameSmetaSubTitle(1), QStringLiteral("П ua"));
    EXPECT_EQ(d.GetZakazchikTitle(0), QStringLiteral("З"));
    EXPECT_EQ(d.GetPodrydTitle(1), QStringLiteral("И ua"));
    // A key that is not there yet adds an entry. The texts not given stay empty; they are not
    // copied from entry "0".
    d.SetTitle(QStringLiteral("5"), QString(), QString(), QStringLiteral("под"), QString(), QString(), QString(),
               QString(), QString());
    ASSERT_EQ(d.TitleCount(), 2);
    EXPECT_EQ(d.Title(1)->NameTitle, QStringLiteral("5"));
    EXPECT_EQ(d.Title(1)->NameSmetaSubTitle[0], QStringLiteral("под"));
    EXPECT_TRUE(d.Title(1)->NameSmetaTitle[0].isEmpty());

    // Stored layout: the customer caption comes before the contractor's.
    const TTitleName *t = d.FindTitle(QStringLiteral("0"));
    // The Russian title and subtitle share tag 1 with the key, which comes last; their Ukrainian
    // texts are in tag 2. Both languages of the captions are in tag 3.
    EXPECT_EQ(Saved(*t), Block({{1, Str(QStringLiteral("Т2")) + Str(QStringLiteral("П")) + Str(QStringLiteral("0"))},
                                {2, Str(QStringLiteral("Т ua")) + Str(QStringLiteral("П ua"))},
                                {3, Str(QStringLiteral("З")) + Str(QStringLiteral("З ua")) + Str(QStringLiteral("И")) +
                                        Str(QStringLiteral("И ua"))}}));
}

TEST_F(PrintDocTest, PropertyBagSwitches)
{
    TPrintDoc d;
    // The interface refers to the same object, so a switch set through the document must be
    // visible through it at once.
    const IPrintProcOptions &options = d;
    d.SetIsPrintProcInFormula(true);
    EXPECT_TRUE(options.GetIsPrintProcInFormula());
    EXPECT_FALSE(options.GetIsPrintProcKoefsInFormula());
    // True is kept as the text "-1" and false as "0". The second switch has a value although
    // nothing has set it.
    EXPECT_EQ(d.PropJson().ValueStr(QStringLiteral("IsPrintProcInFormula")), QStringLiteral("-1"));
    EXPECT_EQ(d.PropJson().ValueStr(QStringLiteral("IsPrintProcKoefsInFormula")), QStringLiteral("0"));
    TPrintDoc copy;
    LoadBytes(copy, Saved(d));
    EXPECT_TRUE(copy.IsPrintProcInFormula());
    EXPECT_FALSE(copy.IsPrintProcKoefsInFormula());
    // Missing or unreadable values are false.
    d.PropJson().Add(QStringLiteral("IsPrintProcInFormula"), QStringLiteral("да"));
    EXPECT_FALSE(d.IsPrintProcInFormula());
    TPrintDoc empty;
    // The bag is stored as JSON text in tag 1 of a block nested in tag 24. Here the JSON is valid
    // but has neither switch.
    LoadBytes(empty, Block({{24, Block({{1, QByteArray("{}")}})}}));
    EXPECT_FALSE(empty.IsPrintProcInFormula());
}

TEST_F(PrintDocTest, FreshSetRoundTripsWithoutMigratingItsSettings)
{
    // The changes to the act and to kind 12 are the ones that version steps would overwrite. They
    // survive only if the saved set carries the current version 7 and no step runs on load.
    TCollPrintDoc set;
    TPrintDoc &act = *set.Item(10);
    act.Podpis->Item(3)->Dolg[0] = QStringLiteral("Бухгалтер");
    act.Podpis->Item(3)->IsPrint = true;
    act.SetTitle(QStringLiteral("0"), QString(), QString(), QString(), QString(), QStringLiteral("Покупатель"), QString(),
                 QStringLiteral("Поставщик"), QString());
    set.Item(12)->SetTitle(QStringLiteral("0"), QStringLiteral("АУДИТ"), QString(), QString(), QString(), QString(),
                           QString(), QString(), QString());
    set.Item(3)->PrintFormNum = 1;
    set.OpenExportFile = false;
    const QByteArray saved = Saved(set);

    TCollPrintDoc loaded;
    EXPECT_EQ(LoadBytes(loaded, saved), saved.size());
    EXPECT_EQ(loaded.FVersion, 7);
    EXPECT_EQ(Saved(loaded), saved);
    EXPECT_EQ(loaded.Item(10)->Podpis->Item(3)->Dolg[0], QStringLiteral("Бухгалтер"));
    EXPECT_EQ(loaded.Item(10)->GetZakazchikTitle(0), QStringLiteral("Покупатель"));
    EXPECT_EQ(loaded.Item(10)->GetPodrydTitle(0), QStringLiteral("Поставщик"));
    EXPECT_EQ(loaded.Item(12)->GetNameSmetaTitle(0), QStringLiteral("АУДИТ"));
    EXPECT_EQ(loaded.Item(3)->PrintFormNum, 1);
    EXPECT_FALSE(loaded.OpenExportFile);
    // The printed-form lists are not stored: always the kind's own.
    EXPECT_EQ(loaded.Item(1)->PrintFormList, set.Item(1)->PrintFormList);

    // A copy goes through the same stored form.
    TCollPrintDoc copy;
    // Gives the target a value that differs from the source, so a copy that skipped the entry
    // would show up in the saved bytes.
    copy.Item(0)->MarginLeft = 1;
    copy.Assign(loaded);
    EXPECT_EQ(Saved(copy), saved);
}

TEST_F(PrintDocTest, VersionStepsBringOlderStoresUpToDate)
{
    // Each edit undoes or changes something that a version step sets, so the value after a load
    // tells whether that step ran.
    TCollPrintDoc edited;
    edited.Item(10)->Podpis->Item(3)->Dolg[0] = QStringLiteral("Бухгалтер");
    edited.Item(10)->Podpis->Item(3)->IsPrint = true;
    edited.Item(10)->SetTitle(QStringLiteral("0"), QString(), QString(), QString(), QString(), QStringLiteral("Покупатель"),
                              QString(), QString(), QString());
    edited.Item(12)->ClearTitles();
    edited.Item(0)->RoundDig = 0;
    edited.Item(6)->Orientation = 0;
    edited.Item(6)->PaperWidth = 2100;
    edited.Item(6)->PaperHeight = 2970;
    edited.Item(4)->SetTitle(QStringLiteral("0"), QStringLiteral("ЦЕНА"), QString(), QString(), QString(), QString(),
                             QString(), QString(), QString());
    // Taken apart once; the parts below change only the version or the tail, so any difference
    // between the loaded sets comes from the version steps.
    TStoredSet stored = TStoredSet::Of(edited);

    // Version 3 (what older programs wrote for a new set): steps 3-7.
    stored.SetVersion(3);
    TCollPrintDoc v3;
    LoadBytes(v3, stored.Bytes());
    EXPECT_EQ(v3.FVersion, 7);
    EXPECT_EQ(v3.Item(10)->Podpis->Item(3)->Dolg[0], QString()); // the act's lines reset
    EXPECT_FALSE(v3.Item(10)->Podpis->Item(3)->IsPrint);
    EXPECT_EQ(v3.Item(10)->GetZakazchikTitle(0), QStringLiteral("ЗАКАЗЧИК"));
    EXPECT_EQ(v3.Item(12)->GetNameSmetaTitle(0), QStringLiteral("РАСЧЕТА СТОИМОСТИ АУДИТА БЕЗОПАСНОСТИ АВТОМОБИЛЬНЫХ ДОРОГ"));
    // The entry had no titles at all, so the step must create the title with both languages and
    // the captions, not just change a text.
    EXPECT_EQ(v3.Item(12)->GetPodrydTitle(1), QStringLiteral("ВИКОНАВЕЦЬ"));
    EXPECT_EQ(v3.Item(4)->GetNameSmetaTitle(0), QStringLiteral("ЦЕНА")); // titles of step 2 do not run
    // Still the edited 0: the step that sets this rounding to 1 belongs to versions before 3, as
    // the load without a tail shows.
    EXPECT_EQ(v3.Item(0)->RoundDig, 0);

    // Version 6: only the act's captions.
    stored.SetVersion(6);
    TCollPrintDoc v6;
    LoadBytes(v6, stored.Bytes());
    EXPECT_EQ(v6.Item(10)->GetZakazchikTitle(0), QStringLiteral("ЗАКАЗЧИК"));
    EXPECT_EQ(v6.Item(10)->Podpis->Item(3)->Dolg[0], QStringLiteral("Бухгалтер"));
    // Kind 12 stays without titles, because its step lies before version 6 and is taken as already
    // done.
    EXPECT_EQ(v6.Item(12)->TitleCount(), 0);

    // No tail at all: version 0, every step.
    stored.WithTail = false;
    TCollPrintDoc v0;
    // The switch is turned off before the load: with no tail there is nothing to read it from, and
    // the version steps must not reset it either.
    v0.OpenExportFile = false;
    LoadBytes(v0, stored.Bytes());
    EXPECT_EQ(v0.FVersion, 7);
    EXPECT_FALSE(v0.OpenExportFile);
    EXPECT_EQ(v0.Item(0)->RoundDig, 1);
    EXPECT_EQ(v0.Item(6)->Orientation, 1);
    EXPECT_EQ(v0.Item(6)->PaperWidth, 2970);
    EXPECT_EQ(v0.Item(6)->PaperHeight, 2100);
    EXPECT_EQ(v0.Item(4)->GetNameSmetaTitle(0), QStringLiteral("ДОГОВОРНАЯ ЦЕНА"));

    // A later or negative version is kept and runs no step.
    for (int32_t version : {9, -2}) {
        // The case before this one dropped the tail. It has to be back, or the new version number
        // would never reach the bytes.
        stored.WithTail = true;
        stored.SetVersion(version);
        TCollPrintDoc later;
        LoadBytes(later, stored.Bytes());
        EXPECT_EQ(later.FVersion, version);
        EXPECT_EQ(later.Item(0)->RoundDig, 0);
        EXPECT_EQ(later.Item(10)->Podpis->Item(3)->Dolg[0], QStringLiteral("Бухгалтер"));
    }

    // A copy of a set that still carries an older version migrates too.
    TCollPrintDoc old;
    old.Item(10)->Podpis->Item(3)->Dolg[0] = QStringLiteral("Бухгалтер");
    // Assign goes through the stored form, so the source is written with version 4 and the copy
    // runs the later steps as it would for a file. The act's lines are reset in the copy.
    old.FVersion = 4;
    TCollPrintDoc copy;
    copy.Assign(old);
    EXPECT_EQ(copy.FVersion, 7);
    EXPECT_EQ(copy.Item(10)->Podpis->Item(3)->Dolg[0], QString());
}

TEST_F(PrintDocTest, StoredSwitchesAndUnknownTags)
{
    TCollPrintDoc set;
    set.Item(2)->IsPrintDCCalc = false;
    TStoredSet stored = TStoredSet::Of(set);
    stored.Entries[1].append({99, QByteArray("unknown")});
    // Tag 0 with an empty payload stands in front of the known tags. It must not be taken for the
    // end of the block, or the rest of the entry would be lost.
    stored.Entries[1].prepend({0, QByteArray()});
    stored.Tail.append({7, QByteArray("x")});
    TCollPrintDoc loaded;
    EXPECT_EQ(LoadBytes(loaded, stored.Bytes()), stored.Bytes().size());
    // The contract-price calculation is printed whatever was stored.
    EXPECT_TRUE(loaded.Item(2)->IsPrintDCCalc);
    // The result equals a fresh set: unknown tags are dropped on load and not written back, and
    // the stored false of the contract-price switch is gone too.
    EXPECT_EQ(Saved(loaded), Saved(TCollPrintDoc()));
}

TEST_F(PrintDocTest, ShortOptionalFieldsAreAbsentNotErrors)
{
    // The stored values differ from what the target holds before the load where possible, so that
    // "absent, keep the old value" can be told from "read" and from "reset to false".
    TCollPrintDoc set;
    TPrintDoc &d = *set.Item(1);
    d.IsPrintVidRabotRascCorrect = true;
    d.IsPrintVidRabotRascExcept = true;
    d.PrintNumbOfMeaningfulLine = true;
    d.IsBoldSDigits = true;
    d.IsPrintNote = false;
    d.PrintFormNum = 2;
    TStoredSet stored = TStoredSet::Of(set);
    // The first two switches are present as 0 and 1 and must be read. The numbering switches
    // behind them are cut off and must keep the target's values.
    stored.Tag(1, 20) = Byte(0) + Byte(1);           // no numbering switches
    stored.Tag(1, 13).chop(1);                       // no IsBoldSDigits
    stored.Tag(1, 1).chop(1);                        // no IsPrintNote
    stored.Tag(1, 23).clear();                       // no printed form
    stored.Tag(1, 22) = QByteArray("\x01\x00", 2);  // too short for a count
    stored.Tag(1, 3).clear();                        // no kinds-of-works switches

    TCollPrintDoc loaded;
    TPrintDoc &l = *loaded.Item(1);
    l.IsPrintNote = true;
    l.IsBoldSDigits = true;
    l.PrintNumbOfMeaningfulLine = true;
    // The value 4 is neither the stored 2 nor the default -1, so finding it after the load proves
    // that the empty tag left the field alone.
    l.PrintFormNum = 4;
    l.IsPrintVidRabotRasc = true;
    ASSERT_NO_THROW(LoadBytes(loaded, stored.Bytes()));
    EXPECT_FALSE(l.IsPrintVidRabotRascCorrect);
    EXPECT_TRUE(l.IsPrintVidRabotRascExcept);
    EXPECT_TRUE(l.PrintNumbOfRasc);
    EXPECT_TRUE(l.PrintNumbOfMeaningfulLine);
    EXPECT_TRUE(l.IsBoldSDigits);
    EXPECT_TRUE(l.IsPrintNote);
    EXPECT_EQ(l.PrintFormNum, 4);
    EXPECT_TRUE(l.IsPrintVidRabotRasc);
    // Two bytes can't hold the 32-bit count of titles, so the tag is passed over and the default
    // title remains.
    EXPECT_EQ(l.GetNameSmetaTitle(0), QStringLiteral("СМЕТА"));
    // Each payload has its own bounds, so a short one does not shift what follows and the tail is
    // still reached.
    EXPECT_EQ(loaded.FVersion, 7);
}

TEST_F(PrintDocTest, ReadErrorKeepsWhatWasReadAndIsReported)
{
    TCollPrintDoc set;
    // Entries 0 and 3 lie before the damage, entry 4 contains it and entry 5 lies behind it.
    set.Item(0)->MarginLeft = 11;
    set.Item(3)->MarginLeft = 33;
    set.Item(4)->NameDoc = QStringLiteral("Моя цена");
    set.Item(4)->MarginTop = 44;
    set.Item(5)->MarginLeft = 55;
    TStoredSet stored = TStoredSet::Of(set);
    // Cutting one byte here would only drop the optional IsBoldSDigits. Three bytes also cut into
    // the number before it, which is required, so the load has to fail.
    stored.Tag(4, 13).chop(3); // a page size cut short
    const QByteArray bytes = stored.Bytes();

    const qsizetype logged = LogFile->Lines().size();
    TCollPrintDoc loaded;
    // Three values are possible: 5 if the entry was not reached, 55 if it was read, 50 if defaults
    // were put back. Only 5 is right.
    loaded.Item(5)->MarginLeft = 5;
    try {
        LoadBytes(loaded, bytes);
        FAIL() << "the damaged set loaded";
    } catch (const EPrintDocLoad &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ошибка при чтении параметров печати документов")));
    }
    // The failure must be written to the log as well as thrown, so the number of lines from before
    // the load is compared.
    EXPECT_GT(LogFile->Lines().size(), logged);
    EXPECT_TRUE(LogFile->Lines().last().contains(QStringLiteral("параметров печати")));
    // What was read stays; what was not reached keeps its value; no defaults
    // replace the stored settings.
    EXPECT_EQ(loaded.Item(0)->MarginLeft, 11);
    EXPECT_EQ(loaded.Item(3)->MarginLeft, 33);
    EXPECT_EQ(loaded.Item(4)->NameDoc, QStringLiteral("Моя цена"));
    EXPECT_EQ(loaded.Item(4)->MarginTop, 44);
    EXPECT_EQ(loaded.Item(5)->MarginLeft, 5);

    // A damaged title entry, signature block or tail fails the same way.
    TStoredSet title = TStoredSet::Of(set);
    // One title is announced, but its tag 1 ends after the first of three texts.
    title.Tag(2, 22) = I32(1) + Prop(1, Str(QStringLiteral("Т")));
    TStoredSet signatures = TStoredSet::Of(set);
    // Three signature lines are announced and none follows. Unlike a short optional field, an
    // unfilled count is an error.
    signatures.Tag(2, 2) = I32(3);
    TStoredSet tail = TStoredSet::Of(set);
    tail.Tail[0].second = Byte(7);
    for (const QByteArray &damaged : {title.Bytes(), signatures.Bytes(), tail.Bytes()}) {
        TCollPrintDoc other;
        // Whatever part was damaged, callers of the set see EPrintDocLoad, so they can catch one
        // type for all three.
        EXPECT_THROW(LoadBytes(other, damaged), EPrintDocLoad);
    }
}

TEST_F(PrintDocTest, StoredCountsAreBounded)
{
    TCollPrintDoc set;
    set.Item(12)->MarginLeft = 120;
    TStoredSet stored = TStoredSet::Of(set);
    // With two copies of entry 0 the count becomes 15, two more than the set has places for. They
    // must be read past to get to the tail.
    stored.Entries.append(stored.Entries[0]);
    stored.Entries.append(stored.Entries[0]);
    stored.SetVersion(6);
    TCollPrintDoc loaded;
    EXPECT_EQ(LoadBytes(loaded, stored.Bytes()), stored.Bytes().size());
    // The extra entries carry a left margin of 50, so 120 shows that they did not overwrite the
    // last kind.
    EXPECT_EQ(loaded.Item(12)->MarginLeft, 120);
    EXPECT_EQ(loaded.FVersion, 7); // the tail behind the extra entries is read
    EXPECT_EQ(Saved(loaded).left(4), I32(13));

    // Fewer entries: the others keep their values.
    TStoredSet fewer = TStoredSet::Of(set);
    // Only kinds 0 and 1 stay in the store; the count becomes 2 and the tail follows directly.
    fewer.Entries.resize(2);
    TCollPrintDoc partial;
    // Kind 12 had 120 when the set was saved, so 3 after the load shows that the entry was left
    // alone.
    partial.Item(12)->MarginLeft = 3;
    LoadBytes(partial, fewer.Bytes());
    EXPECT_EQ(partial.Item(12)->MarginLeft, 3);

    // The large count has only an end mark behind it, so the reader must fail when the data runs
    // out and not accept the announced number.
    for (const QByteArray &bytes : {I32(-1), I32(1000000) + EndMark()}) {
        TCollPrintDoc damaged;
        EXPECT_THROW(LoadBytes(damaged, bytes), EPrintDocLoad);
    }
    // An empty stream changes nothing.
    TCollPrintDoc untouched;
    // Version 2 would be raised to 7 if any step ran. An empty stream is thus not the same as a
    // set without a tail, which counts as version 0 and is migrated.
    untouched.FVersion = 2;
    LoadBytes(untouched, QByteArray());
    EXPECT_EQ(untouched.FVersion, 2);
}

TEST_F(PrintDocTest, ProcessWideDefaults)
{
    // Made at the first use, with the defaults, and the same object from
    // then on; the optional start-up call changes nothing.
    TCollPrintDoc *defaults = PrintDocDef;
    ASSERT_NE(defaults, nullptr);
    // Compared by saved bytes, which covers the stored settings of all the kinds at once.
    EXPECT_EQ(Saved(*PrintDocDef), Saved(TCollPrintDoc()));
    EXPECT_EQ(DefStadii->Count(), 4);
    InitDocumentsModel();
    // The cast takes the pointer as it is after the start-up call; it must equal the one from the
    // first use, because code may have kept that pointer.
    EXPECT_EQ(static_cast<TCollPrintDoc *>(PrintDocDef), defaults);
    EXPECT_EQ(DefStadii->Count(), 4);
}

} // namespace
