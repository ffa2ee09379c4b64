// The maintenance tools of the package builder on the sample normative
// base, and the workbook reader they use, on workbooks the test writes.

#include "ArchivDbSupport.h"

#include "TestSupport.h"
#include "UUpgradeTools.h"
#include "UXlsxReader.h"
#include "URatesContext.h"
#include "UIBRascenkaDB.h"
#include "URatesNames.h"
#include "UClassProcent.h"
#include "UClassKoefficent.h"
#include "Win1251.h"
#include "vteExcel.h"
#include "vteXlsxWriter.h"
#include "vteZip.h"

#include <QTemporaryDir>

namespace {

// A workbook of sheets given as rows of cell texts ("" leaves a cell out).
void WriteWorkbook(const QString &file, const std::vector<std::vector<QStringList>> &sheets)
{
    // Each inner vector becomes one sheet, in the order given. A row without texts still takes its
    // number, so the rows after it keep their positions and the file has a real gap for the reader
    // to cross.
    TvteXLSWorkbook book;
    for (const auto &rows : sheets) {
        TvteXLSWorksheet *sheet = book.AddSheet();
        // Positions are zero-based, and GetRangeSp takes the column before the row, with both
        // corners equal for a single cell. The readers' Cell() in the tests below takes the row
        // first.
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[size_t(r)].size(); ++c)
                if (!rows[size_t(r)][c].isEmpty())
                    sheet->GetRangeSp(c, r, c, r)->SetValue(rows[size_t(r)][c]);
    }
    TvteXlsxWriter().Save(book, file);
}

TEST(XlsxReader, SheetsRowsAndCells)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.xlsx"));
    // The second sheet has a gap in both directions: row 1 has no cells, and row 2 starts at its
    // third cell. "42" must therefore come back at Cell(2, 2), not moved up to row 1 or left to
    // column 0. The line breaks inside a cell must survive as well, since ToolP72 splits a cell's
    // text at them.
    WriteWorkbook(file, {{{"перший"}}, {{"П1-1-1", "Назва\nдругий\n(м2)"}, {}, {"", "", "42"}}});
    const std::vector<TXlsxSheet> sheets = ReadXlsxWorkbook(file);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].Cell(0, 0), QStringLiteral("перший"));
    EXPECT_EQ(sheets[1].Cell(0, 1), QStringLiteral("Назва\nдругий\n(м2)"));
    EXPECT_EQ(sheets[1].Cell(1, 0), QString()) << "an empty row";
    EXPECT_EQ(sheets[1].Cell(2, 2), QStringLiteral("42"));
    EXPECT_EQ(sheets[1].Cell(2, 0), QString()) << "cells before the first one of a row";
    // A position outside the sheet reads as an empty string, so a caller may ask for any column of
    // a short row without checking its length first.
    EXPECT_EQ(sheets[1].Cell(9, 9), QString());

    const QString notBook = dir.filePath(QStringLiteral("n.xlsx"));
    WriteAllTo(notBook, "not a zip");
    EXPECT_THROW(ReadXlsxWorkbook(notBook), EXlsxRead);
}

// A workbook of the given sheet entries over one worksheet part.
QByteArray OnePartWorkbook(int sheets, const QByteArray &sheetData)
{
    QByteArray book = R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
    // All the entries carry the same r:id, so a small file can name thousands of sheets that lead
    // to one worksheet part.
    for (int i = 0; i < sheets; ++i)
        book += "<sheet name=\"s" + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
    book += "</sheets></workbook>";
    TvteZipPackage zip;
    zip.Add(QStringLiteral("xl/workbook.xml"), book);
    zip.Add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)");
    zip.Add(QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>");
    return zip.Bytes();
}

// Rows and cells before a far one are kept as empty ones: a workbook may
// not spread over more of them than its size holds, nor read one part as
// many sheets.
TEST(XlsxReader, CellsAreBoundByTheFileSize)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.xlsx"));
    // XFD is the last column: X=24, F=6 and D=4 give 24*676 + 6*26 + 4 = 16384. Row 1048576 is the
    // last row of a sheet, so this one short cell stands behind the largest possible gap.
    const QByteArray far = R"(<row r="1048576"><c r="XFD1048576" t="inlineStr"><is><t>x</t></is></c></row>)";
    const QByteArray wide = R"(<row r="60000"><c r="XFD60000" t="inlineStr"><is><t>x</t></is></c></row>)";
    // The same part "wide" is refused when 2000 sheets point at it and read when one does. The
    // bound thus counts the cells over the whole workbook and not sheet by sheet.
    const struct {
        const char *what;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"the last cell of a sheet", OnePartWorkbook(1, far), false},
        {"many sheets of one part", OnePartWorkbook(2000, wide), false},
        {"a far cell within the bound", OnePartWorkbook(1, wide), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteAllTo(file, c.bytes);
        if (!c.read) {
            EXPECT_THROW(ReadXlsxWorkbook(file), EXlsxRead);
            continue;
        }
        const std::vector<TXlsxSheet> sheets = ReadXlsxWorkbook(file);
        ASSERT_EQ(sheets.size(), 1u);
        // Row 60000 and column 16384 of the file are 59999 and 16383 here, as Cell() counts from
        // zero.
        EXPECT_EQ(sheets[0].Cell(59999, 16383), QStringLiteral("x"));
    }
}

// The sample database and a second statement for the tools that need to write while their first
// query is open or in use. Members are built in the order of declaration, so Db has to stay above
// Sq1, which is constructed on Db.Db; destruction runs the other way and drops the statement
// before its database.
class UpgradeTools : public ::testing::Test {
protected:
    ScopedLanguage Ru{QStringLiteral("ru")};
    TArchivSampleDb Db;
    TIBSQL Sq1{Db.Db};
    QTemporaryDir Dir;
};

TEST_F(UpgradeTools, P72NamesRatesFromTheSecondSheet)
{
    const QString file = Dir.filePath(QStringLiteral("p72.xlsx"));
    // The name cell is read by lines: the first is the new name, and the last, without its
    // parentheses, is the unit. The line between them may be empty, as in the second rate. The
    // empty row between the two rates is passed over and not counted, hence the result of 2.
    WriteWorkbook(file, {{{"ignored"}}, {{"П1-1-1", "Нова назва розцінки\nпримітка\n(м2 площі)"}, {}, {"П1-1-2", "Друга\n\n(шт)"}}});
    const QString full = TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1-1"));
    // Read before the tool runs, since afterwards there would be nothing to compare the Ukrainian
    // search name with.
    const QString uaBefore = QueryRows(Db.Db, QStringLiteral("select SEARCHNAMEUA from RASC where OBOSNOV = '%1'").arg(full)).value(0);
    EXPECT_EQ(ToolP72(file, Db.Query(), Sq1), 2);
    TIBSQL q(Db.Db);
    q.SetSQL(QStringLiteral("select OBOSNOV, CT, RS, SEARCHNAME, SEARCHNAMEUA from RASC where OBOSNOV = :O"));
    q.ParamByName(QStringLiteral("O")).SetString(full);
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    // The name and the unit are checked in the rate unpacked from RS, the search name in its own
    // column. The tool has to change both together, or a search would go on finding the old name.
    auto rate = LoadIBRasc(q.Fields(1).AsInteger(), 0, QString(), q.Fields(2).AsBytes(), full, -1);
    EXPECT_EQ(rate->GetName(0), QStringLiteral("Нова назва розцінки"));
    EXPECT_EQ(rate->Size[0], QStringLiteral("м2 площі"));
    EXPECT_EQ(q.Fields(3).AsString().trimmed(), GetSearchName(QStringLiteral("Нова назва розцінки")).trimmed());
    EXPECT_EQ(q.Fields(4).AsString().trimmed(), uaBefore) << "the Ukrainian name is kept";
    q.Close();

    // The empty first sheet is needed: with one sheet the tool fails for that reason, as the last
    // check shows, and the unknown rate would not be reached.
    WriteWorkbook(file, {{}, {{"П1-1-999", "x\n\n(y)"}}});
    // The exception is caught by hand because its text matters too: it must begin with the code as
    // the workbook gives it, so that the user can find the row.
    try {
        ToolP72(file, Db.Query(), Sq1);
        ADD_FAILURE() << "an unknown rate";
    } catch (const EUpgradeTool &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Obosnov= П1-1-999\nr.Obosnov= "))) << e.what();
    }
    WriteWorkbook(file, {{{"one sheet"}}});
    EXPECT_THROW(ToolP72(file, Db.Query(), Sq1), EUpgradeTool);
}

TEST_F(UpgradeTools, CorrectionNamesListed)
{
    const QString file = Dir.filePath(QStringLiteral("popr.csv"));
    const int n = ToolCorrectionNames(Db.Query(), file);
    EXPECT_EQ(n, Db.Count(QStringLiteral("select count(*) from POPR where CODE containing '00И1'")));
    // Without rows the loop below would pass while checking nothing.
    ASSERT_GT(n, 0);
    // The file ends with a line break, which would give one empty part more than there are lines;
    // SkipEmptyParts drops it so that the count can equal n.
    const QStringList lines = FromWin1251(ReadAllOf(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), n);
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("И1-"))) << line.toStdString();
        // Three fields, each closed by '@' and not merely separated by it, so the line also ends
        // with one.
        EXPECT_EQ(line.count(u'@'), 3) << line.toStdString();
        EXPECT_TRUE(line.endsWith(u'@'));
    }
}

TEST_F(UpgradeTools, ConstructiveElementsWrittenByTheirNumbers)
{
    ExecCommit(Db.Db, QStringLiteral("delete from CONSTELEM"));
    ExecCommit(Db.Db, QStringLiteral("insert into CONSTELEM (ID, NAME_RU, NAME_UA) values (7, 'old', 'old')"));
    auto &names = RatesContext().ConstElList1;
    // names is a reference to the program's shared list, so the whole of it is copied here and put
    // back at the end; the tests that follow in the same process would otherwise see the cleared
    // names.
    const auto saved = names;
    for (auto &language : names)
        for (QString &name : language)
            name.clear();
    names[0][7] = QStringLiteral("стіни");
    names[1][7] = QStringLiteral("стіни укр");
    names[1][1001] = QStringLiteral("лише українська");
    // The index in the list is the ID. Entry 7 replaces the names of the row that exists, 1001
    // gets a new row although its Russian name is empty, and the entries empty in both languages
    // are not written: 2 in all.
    EXPECT_EQ(WriteConstElements(Db.Query()), 2);
    EXPECT_EQ(QueryRows(Db.Db, QStringLiteral("select ID, NAME_RU, NAME_UA from CONSTELEM order by ID")),
              (QStringList{QStringLiteral("7|стіни|стіни укр"), QStringLiteral("1001||лише українська")}));
    // A failed EXPECT does not end the test, so the names are restored after one too.
    names = saved;
}

TEST_F(UpgradeTools, IndexCoefficientsCopiedUnderTheNewSet)
{
    const auto add = [&](const char *code, const char *parent, int kind) {
        TKoefficent k;
        k.Code = QString::fromLatin1(code);
        k.CodeParent = QString::fromLatin1(parent);
        k.BaseKind = kind;
        k.ListSb = QStringLiteral("П1");
        k.Num = 3;
        // The coefficient is stored twice over, as in the program's rows: packed in INFO and
        // spread over the columns. Both are made from the same values so that they agree.
        TMemoryStream info;
        k.SaveToStream(info);
        ExecCommit(Db.Db, QStringLiteral("insert into KOEFF (CODE, CODEPAR, KIND, STATE, OBOSNOV, LISTSB, NUM, INFO) "
                                         "values ('%1', '%2', %3, 0, 'OB', 'П1', 3, :B)")
                              .arg(QLatin1String(code), QLatin1String(parent))
                              .arg(kind),
                   info.Bytes());
    };
    // A group 201 under ROOT, a subgroup in it, and a coefficient in the subgroup; then one
    // coefficient under another parent and one directly under ROOT. The first four are copied and
    // K-ELSEWHERE is not, which makes 4 of the 5 rows.
    add("D35A909F-6DE9-437C-96B3-1C797A6C7054", "ROOT", 201);
    add("721EDF3E-CD5C-4E11-9C2F-81E2C3BA29D0", "D35A909F-6DE9-437C-96B3-1C797A6C7054", 201);
    add("K-IN-GROUP", "721EDF3E-CD5C-4E11-9C2F-81E2C3BA29D0", 200);
    add("K-IN-OTHER", "9D189BDB-106E-4912-8D0E-B0F29A1FBA8D", 200);
    add("K-ELSEWHERE", "ROOT", 200);
    const int before = Db.Count(QStringLiteral("select count(*) from KOEFF"));
    EXPECT_EQ(ToolCopyIndexKoeff(Db.Query(), Sq1), 4);
    EXPECT_EQ(Db.Count(QStringLiteral("select count(*) from KOEFF")), before + 4);
    EXPECT_EQ(QueryRows(Db.Db, QStringLiteral("select CODEPAR, KIND, OBOSNOV, LISTSB, NUM from KOEFF where CODE = "
                                              "'51025726-8DB2-46DA-9A59-97386653DA1D'")),
              QStringList{QStringLiteral("ROOT|201|OB|П1|3")});
    // The copied subgroup hangs under the copied group and not under the original one, so the
    // parent codes are translated along with the rows.
    EXPECT_EQ(QueryRows(Db.Db, QStringLiteral("select CODEPAR from KOEFF where CODE = 'F82A50B4-45F3-46C8-A216-6C82A5E1A178'")),
              QStringList{QStringLiteral("51025726-8DB2-46DA-9A59-97386653DA1D")});
    // The copy must have a code of its own; a row still called K-IN-GROUP here would mean that the
    // original had been moved.
    EXPECT_EQ(Db.Count(QStringLiteral("select count(*) from KOEFF where CODEPAR = 'F82A50B4-45F3-46C8-A216-6C82A5E1A178' "
                                      "and KIND = 200 and CODE <> 'K-IN-GROUP'")),
              1);
    EXPECT_EQ(Db.Count(QStringLiteral("select count(*) from KOEFF where CODEPAR = '9D189BDB-106E-4912-8D0E-B0F29A1FBA8D'")),
              2)
        << "other parents stay";
}

TEST_F(UpgradeTools, KindsOfWorkFromAWorkbook)
{
    LoadProcentNames(Db.Query());
    const QStringList known = QueryRows(Db.Db, QStringLiteral("select first 1 ID, NAMERU from VIDRAB where ID > 0 order by ID"));
    ASSERT_EQ(known.size(), 1);
    // QueryRows joins the fields with '|'. The name is taken as everything after the first one, so
    // a '|' within the name does no harm.
    const int knownId = known[0].section(u'|', 0, 0).toInt();
    const QString knownName = known[0].section(u'|', 1);
    // A kind of work that the table lacks is expected to get the number after the highest one.
    const int next = Db.Count(QStringLiteral("select max(ID) from VIDRAB")) + 1;
    const QString book = Dir.filePath(QStringLiteral("vidrab.xlsx"));
    // A row with a number in its first cell opens a group; the rows after it give a kind of work,
    // its Ukrainian name and two percentages. The codes stand in the second cell, parted by '#',
    // and hold for the whole group. A first cell of 3 ends the reading, so the row for П1-2-1 must
    // have no effect.
    WriteWorkbook(book, {{
                            {"1", "2", "перша група"},
                            {"", "П1-1-1#П1-1-2", knownName, "", "60", "40"},
                            {"", "", "Новий вид", "Новий вид укр", "x", "5"},
                            {"2", "", "друга група"},
                            {"", "", knownName, "", "100", "100"},
                            {"1", "1", "третя"},
                            {"", "Ъ#П1", knownName, "", "1"},
                            {"3"},
                            {"", "П1-2-1", knownName, "", "7"},
                        }});
    const QString added = Dir.filePath(QStringLiteral("new.csv"));
    QStringList refused;
    EXPECT_EQ(ToolVidRabWorkbook(book, added, Db.Query(), Sq1, refused), 2);
    // The cell is reported whole, not as the separate codes Ъ and П1. The second group names no
    // codes and is not reported.
    EXPECT_EQ(refused, QStringList{QStringLiteral("Ъ#П1")});
    EXPECT_EQ(FromWin1251(ReadAllOf(added)), QStringLiteral("%1@Новий вид@Новий вид укр\r\n").arg(next));
    EXPECT_EQ(QueryRows(Db.Db, QStringLiteral("select NAMERU, NAMEUA from VIDRAB where ID = %1").arg(next)),
              QStringList{QStringLiteral("Новий вид|Новий вид укр")});
    // Loads a rate afresh and writes its percentages as "ID:first/second". ConvertIndexToStad
    // turns the column's position into the index that FValue uses.
    const auto procOf = [&](const QString &code) {
        const QString full = TObosnovVEZ::MakeFullObosnov(code);
        TIBSQL q(Db.Db);
        q.SetSQL(QStringLiteral("select CT, RS from RASC where OBOSNOV = '%1'").arg(full));
        q.ExecQuery();
        auto rate = LoadIBRasc(q.Fields(0).AsInteger(), 0, QString(), q.Fields(1).AsBytes(), full, -1);
        QStringList items;
        for (int i = 0; i < rate->Proc->Count(); ++i) {
            const TProcentRasc *p = rate->Proc->GetItem(i);
            items << QStringLiteral("%1:%2/%3").arg(p->ID).arg(p->FValue[p->ConvertIndexToStad(0)]).arg(
                         p->FValue[p->ConvertIndexToStad(1)]);
        }
        return items;
    };
    // Both rates of the '#' list get both kinds of the group. The "x" in place of a percentage
    // counts as 0, which gives 0/5 for the new kind.
    const QStringList expected{QStringLiteral("%1:60/40").arg(knownId), QStringLiteral("%1:0/5").arg(next)};
    EXPECT_EQ(procOf(QStringLiteral("П1-1-1")), expected);
    EXPECT_EQ(procOf(QStringLiteral("П1-1-2")), expected);
    // Had the row after the end been read, its 7 and its absent second percentage would have given
    // 7/0.
    EXPECT_NE(procOf(QStringLiteral("П1-2-1")), (QStringList{QStringLiteral("%1:7/0").arg(knownId)})) << "after the end";
}

// Rates of the codes the tools look for, written for the test.
TEST_F(UpgradeTools, RatesRewrittenInPlace)
{
    const auto write = [&](const QString &code, TIziskType type, int groups) {
        TIBRascenkaUa r;
        r.setObosnov(code);
        r.SetName(0, QStringLiteral("розцінка ") + code);
        r.SetName(1, QStringLiteral("розцінка укр ") + code);
        r.IziskType = type;
        // A value that differs from both results expected below, so a rate the tool passed over
        // would be noticed.
        r.VidZatrat = vzIzisk;
        for (int i = 0; i < groups; ++i) {
            TCollProcentRasc g;
            g.Name = QStringLiteral("група %1").arg(i);
            r.CollProc->Add(g);
        }
        WriteIBRascRow(Db.Query(), r);
        // The row is committed for the tools to find, while the retained transaction leaves the
        // open statements usable.
        Db.Db.DefaultTransaction().CommitRetaining();
    };
    const auto read = [&](const QString &code) {
        const QString full = TObosnovVEZ::MakeFullObosnov(code);
        TIBSQL q(Db.Db);
        q.SetSQL(QStringLiteral("select CT, RS from RASC where OBOSNOV = '%1'").arg(full));
        q.ExecQuery();
        return LoadIBRasc(q.Fields(0).AsInteger(), 0, QString(), q.Fields(1).AsBytes(), full, -1);
    };
    write(QStringLiteral("ТК1-1-1"), tpIzskPolev, 0);
    write(QStringLiteral("ТК1-1-2"), tpIzskKamer, 0);
    write(QStringLiteral("П49-13-1"), tpIzskNone, 2);
    write(QStringLiteral("П49-13-2"), tpIzskNone, 1);

    EXPECT_EQ(ToolGeodesyRates(Db.Query(), Sq1), 2);
    const struct {
        const char *code;
        TVidZatrat kind;
    } geodesy[] = {{"ТК1-1-1", vzEngGeo}, {"ТК1-1-2", vzEngGeoKamer}};
    for (const auto &g : geodesy) {
        auto r = read(QString::fromUtf8(g.code));
        EXPECT_EQ(r->VidZatrat, g.kind) << g.code;
        EXPECT_EQ(r->VidIzisk, viEngGeodez) << g.code;
    }
    // The tool renames the second group, index 1. П49-13-2 has just "група 0", so it is neither
    // changed nor counted.
    EXPECT_EQ(ToolP49Table13(Db.Query(), Sq1), 1) << "a rate with one group is left";
    EXPECT_EQ(read(QStringLiteral("П49-13-1"))->CollProc->GetItem(1)->Name, QStringLiteral("установка высоковольтных двигателей"));
    EXPECT_EQ(read(QStringLiteral("П49-13-2"))->CollProc->GetItem(0)->Name, QStringLiteral("група 0"));
}

} // namespace
