// The model of a folder's cost summary: its project rows and taxes, the
// totals in thousands or units, zero prints, and the print settings it
// opens.

#include "ClassPrintFolderU.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "ReportTestSupport.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UFReportCore.h"
#include "UFolderSummary.h"
#include "Util.h"

#include <gtest/gtest.h>

namespace {

// Members are initialised in the order of their declaration, whatever the constructor's list says.
// So db must stay before sq, and sq and settings before folder, whose constructor receives them.
struct TFolderFixture {
    explicit TFolderFixture(int lang = 0) : sq(db), folder(40, sq, sq, lang, &settings) {}
    // A project whose contract price is 12 345,678 with a tax of 200.
    void AddProject(double price = 12345.678, double tax = 200)
    {
        // Created on the heap so that the project keeps its address when the vector grows or the
        // pointer is moved into it.
        auto p = std::make_unique<TCollSmetaDocument>();
        p->FDigCount = 2;
        p->Num = QStringLiteral("12");
        // The size is read before the project is stored, so the first object is number 1 and the
        // second number 2.
        p->NameStrojka = QStringLiteral("Об'єкт %1").arg(projects.size() + 1);
        // Removes lines already present, so that the one added below is the project's single tax.
        p->DopZat->Clear();
        auto line = std::make_unique<TDopZatrati>();
        // The name for type 1 is taken in both languages from the tax class itself, so the line
        // carries a name that the summary can match to a tax type.
        line->Name[0] = TCollNalog::GetNameByType(1, 0);
        line->Name[1] = TCollNalog::GetNameByType(1, 1);
        line->Value = tax;
        p->DopZat->Add(std::move(line));
        p->DogovorCena->FSummaDC_Vsego_Pr = price;
        folder.AddProject(*p);
        projects.push_back(std::move(p));
    }
    // The model works on the folder and the host of this fixture, so it must not outlive it. The
    // tests declare the fixture first, and the model is therefore destroyed before it.
    std::unique_ptr<TClassPrintFolder> Bound()
    {
        auto m = CreateClassPrintFolder(&folder);
        m->SetReportForm(&host);
        return m;
    }
    static QString Field(TUserDataSet *ds, int row, const char *field)
    {
        // The row must be set before the callback runs, since the callback reads it from the data
        // set.
        ds->RecNo = row;
        return ds->OnGetValue(*ds, QString::fromLatin1(field)).toString();
    }
    TPrintDoc &Opt() { return *settings.PrintOpt->Item(11); }

    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    TCollSmetaDocument settings;
    TIBDatabase db;
    TIBSQL sq;
    TFolder folder;
    std::vector<std::unique_ptr<TCollSmetaDocument>> projects;
    TReport report;
    TReportHost host{&report, nullptr};
};

} // namespace

// A folder without projects: no rows, no count, blank totals, the grand
// total 0.00.
TEST(ClassPrintFolder, EmptyFolder)
{
    TFolderFixture f;
    auto m = f.Bound();
    EXPECT_EQ(m->TypePrint(), 11);
    EXPECT_EQ(m->DataSet(rdsSmet)->RangeEndCount, 0);
    EXPECT_EQ(m->DataSet(rdsDopZatrat)->RangeEndCount, 0);
    EXPECT_EQ(m->PublishedText(QStringLiteral("VarSmetaNum")), "0");
    // A hidden zero may come out as a blank instead of an empty text, hence the trimming. The
    // grand total below shows its zero.
    EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoSum")).trimmed(), QString());
    EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoSumWithNDS")), "0,00");
    EXPECT_TRUE(m->PublishedText(QStringLiteral("SummAllName")).startsWith(QStringLiteral("0,00 (")));
    // Here both names give the amount alone. In the general model SummAllName also has the caption
    // in front.
    EXPECT_EQ(m->PublishedText(QStringLiteral("SummAllName2")), m->PublishedText(QStringLiteral("SummAllName")));
    EXPECT_EQ(m->PublishedValue(QStringLiteral("DigCount")).toInt(), 2);
    // A summary covers many projects, so the names that describe a single estimate or object exist
    // for the template but are empty.
    for (const char *empty : {"VarSmetaShifr", "NameProjectWork", "ProjectNameTitle", "NamePodryad", "NameZakazchik",
                              "AdresObjecta"}) {
        EXPECT_EQ(m->PublishedText(QString::fromLatin1(empty)), QString()) << empty;
    }
}

// Rows and taxes in units, in thousands (5 decimals) and in a zero print;
// the grand total stays in units with 2 decimals and prints always.
TEST(ClassPrintFolder, AmountsThousandsAndZeroPrint)
{
    // Traced for two projects of 12 345,678 with a tax of 200: the sum is 24 691,356, printed as
    // 24 691,36 or, in thousands, as 24,69136. The taxes add up to 400, which is 0,40000 in
    // thousands.
    struct {
        const char *what;
        int roundDig, zero;
        const char *col7, *tax, *itogo;
    } cases[] = {
        {"units", 0, 0, "12 345,68", "400,00", "24 691,36"},
        {"thousands", 1, 0, "12,34568", "0,40000", "24,69136"},
        {"zero print", 0, 1, "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TFolderFixture f;
        f.Opt().RoundDig = uint8_t(c.roundDig);
        f.AddProject();
        f.AddProject();
        auto m = f.Bound();
        // The mode is set after binding and before the first read, and it blanks the amounts of
        // rows, taxes and total while the row counts stay as they were.
        m->SetPrintSmetZeroInt(c.zero);
        TUserDataSet *rows = m->DataSet(rdsSmet);
        ASSERT_EQ(rows->RangeEndCount, 2);
        EXPECT_EQ(TFolderFixture::Field(rows, 1, "udSmetName"), "Об'єкт 2");
        EXPECT_EQ(TFolderFixture::Field(rows, 1, "udSmetStadii"), "12");
        EXPECT_EQ(TFolderFixture::Field(rows, 1, "udSmetCol_7"), c.col7);
        EXPECT_EQ(TFolderFixture::Field(rows, 1, "udSmetCol_4").trimmed(), QString()) << "a zero sum is blank";
        EXPECT_EQ(TFolderFixture::Field(rows, 1, "udSmetMode"), "0");
        TUserDataSet *taxes = m->DataSet(rdsDopZatrat);
        ASSERT_EQ(taxes->RangeEndCount, 1) << "one tax type over both projects";
        EXPECT_EQ(TFolderFixture::Field(taxes, 0, "DopZatratValue"), c.tax);
        EXPECT_EQ(TFolderFixture::Field(taxes, 0, "DopZatratNAlignRight"), "*");
        EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoSum")), c.itogo);
        EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoSumIz")).trimmed(), QString());
        // 24 691,356 + 400 = 25 091,356. The expected text is the same in the three cases, since
        // neither setting touches this total.
        EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoSumWithNDS")), "25 091,36");
        EXPECT_TRUE(m->PublishedText(QStringLiteral("SummAllName")).startsWith(QStringLiteral("25 091,36 (")));
        EXPECT_EQ(m->PublishedText(QStringLiteral("VarSmetaNum")), "2");
    }
}

// Captions in the folder's language; a tax without a name prints a blank.
TEST(ClassPrintFolder, CaptionsAndUnnamedTax)
{
    TFolderFixture f(1);
    f.AddProject();
    // Cleared after the project was added, because adding it is what creates the entry in the
    // list, and before the model reads the name.
    f.folder.DopZatratList()[0]->NameNDS.clear();
    auto m = f.Bound();
    EXPECT_EQ(m->GetLang(), 1);
    EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoStr")), "Разом за зведенням витрат");
    EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoDopzatratStr")), "Разом за зведенням витрат з податками");
    EXPECT_EQ(m->PublishedText(QStringLiteral("SummAllName1")), "Всього за зведенням витрат ");
    // The caption carries its own line breaks as carriage returns, to fit a narrow column.
    EXPECT_EQ(m->PublishedText(QStringLiteral("THead50")), "проєкт-\rних\r(науково- проєктних)");
    EXPECT_EQ(TFolderFixture::Field(m->DataSet(rdsDopZatrat), 0, "DopZatratName"), " ");
    // Compares addresses: the model must use the very options object of the settings project, or
    // changes made there would not reach the print.
    EXPECT_EQ(m->PrintOpt(), f.settings.PrintOpt->Item(11));
}

// The summary is exported under the folder's name (cleaned like any
// export name), a folder without one under the summary's own.
TEST(ClassPrintFolder, ExportNameIsTheFolders)
{
    // The slash cannot stay in a file name and becomes a blank. A name that is empty or made of
    // blanks falls back to the summary's title in the folder's language.
    const struct {
        int lang;
        const char *folder, *name;
    } cases[] = {
        {0, "Мосты 2024/Киев", "Мосты 2024 Киев"},
        {0, "", "Сводка затрат"},
        {1, " ", "Зведення витрат"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        TFolderFixture f(c.lang);
        f.folder.SetName(QString::fromUtf8(c.folder));
        auto m = f.Bound();
        EXPECT_EQ(m->GetFileExpName(false), QString::fromUtf8(c.name));
        // The name is already clean at this point, so passing it through the general export
        // routine must leave it unchanged.
        EXPECT_EQ(ReportExportName(m->GetFileExpName(false), QStringLiteral("/home/u")), QString::fromUtf8(c.name));
    }
}

// The print settings open on the user's defaults (mode 1) for document
// type 11, and the report is always built anew afterwards.
TEST(ClassPrintFolder, PrintSettingsOnTheUsersDefaults)
{
    TFolderFixture f;
    auto m = f.Bound();
    TPrintSettingsRequest seen;
    // The hook is shared by the whole program, so the previous one is kept and put back. The
    // replacement holds a reference to the local variable seen and would dangle if left installed.
    const auto saved = ReportSeams().ShowPrintSettings;
    ReportSeams().ShowPrintSettings = [&seen](const TPrintSettingsRequest &r, TPrintSettingsAnswer &) {
        seen = r;
        return true;
    };
    // Returning true from the hook stands for an accepted dialog. This is an EXPECT and not an
    // ASSERT, so that a failure still reaches the line that restores the hook.
    EXPECT_TRUE(m->ParamsDialogShowModal());
    ReportSeams().ShowPrintSettings = saved;
    // The dialog must edit the settings project that the folder was created with, not a copy of
    // it.
    EXPECT_EQ(seen.Settings, &f.settings);
    EXPECT_EQ(seen.Mode, 1);
    EXPECT_EQ(seen.DocType, 11);
    EXPECT_TRUE(m->NeedModifyPrintOpt());
}
