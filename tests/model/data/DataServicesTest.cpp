// The small services of the main data module on fixtures in the test
// databases.

#include "EasyCompression.h"
#include "FullDisk.h"
#include "IBLog.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UConstStr.h"
#include "UdmData.h"
#include "Win1251.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>

namespace {

// The container bytes of a text, as the technical parts are stored.
QByteArray Container(const QByteArray &text)
{
    // Writes the plain bytes into the compressing stream, then copies out the packed stream, so
    // the tests store what the reading code has to unpack.
    TECLMemoryStream s(0, zlibNormal);
    s.WriteBuffer(text.constData(), text.size());
    TMemoryStream out;
    s.GetCompressedDataStream()->SaveToStream(out);
    return out.Bytes();
}

// BOOK.TCH: the 32-bit little-endian size, then one zlib stream.
QByteArray BookTch(const QByteArray &file, int statedSize = -1)
{
    // compressBound gives the largest size the packed data can take, so compress cannot run out of
    // room. It then overwrites packedSize with the real length, to which the buffer is cut.
    uLongf packedSize = compressBound(uLong(file.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(file.constData()),
             uLong(file.size()));
    packed.resize(qsizetype(packedSize));
    // A statedSize of zero or more replaces the true length, which lets a test store a header that
    // disagrees with its data.
    const uint32_t size = statedSize < 0 ? uint32_t(file.size()) : uint32_t(statedSize);
    QByteArray blob;
    // Lowest byte first: a size of 4096 is written as 00 10 00 00.
    for (int i = 0; i < 4; ++i)
        blob += char((size >> (8 * i)) & 0xFF);
    return blob + packed;
}

// Opens both databases of a TdmData, points the program's temporary folder at a QTemporaryDir and
// collects the log lines. The folder and the log sink outlive a test, so the destructor resets
// both; the sink captures this and must be gone before Log is destroyed.
class DataServicesTest : public ::testing::Test {
protected:
    DataServicesTest()
    {
        for (auto [db, path] : {std::pair{&dm.DB, Dbs.Normative()}, std::pair{&dm.DBProj, Dbs.Projects()}}) {
            db->SetDatabaseName(path);
            db->SetAccount(DefaultIBAccount());
            db->Open();
            db->DefaultTransaction().StartTransaction();
        }
        SetIBLogSink([this](const QString &line) { Log << line; });
        SavedTemp = TempQVDir;
        TempQVDir = Temp.path() + QLatin1Char('/');
    }
    ~DataServicesTest() override
    {
        TempQVDir = SavedTemp;
        SetIBLogSink({});
    }

    QStringList Rows(TIBDatabase &db, const QString &sql) { return QueryRows(db, sql); }

    ScopedLanguage Russian{QStringLiteral("ru")};
    TTestDatabases Dbs;
    // Declared after Dbs, so it is destroyed before the object that supplied its databases.
    TdmData dm;
    QTemporaryDir Temp;
    QString SavedTemp;
    QStringList Log;
};

TEST_F(DataServicesTest, UserFoldersAreMadeOnceAndTheCommonFolderToo)
{
    EXPECT_EQ(dm.GetPrivateFolderCodeByUser(7), -1);
    EXPECT_EQ(dm.CreateUserFolder(7, QStringLiteral("Іван")), 0);
    const QString select = QStringLiteral("select codepar, name, mode, ownercode from folders where ownercode = 7 "
                                          "order by codepar");
    const QStringList made = Rows(dm.DBProj, select);
    EXPECT_EQ(made, (QStringList{QStringLiteral("1|Проекты - Іван|0|7"), QStringLiteral("2|Корзина|0|7")}));
    EXPECT_TRUE(Log.contains(QStringLiteral("Папки успешно созданы")));
    EXPECT_EQ(Log.last(), QString(100, QLatin1Char('-')));
    const int privateCode = dm.GetPrivateFolderCodeByUser(7);
    EXPECT_GT(privateCode, 100); // from the generator

    // A second login makes nothing.
    EXPECT_EQ(dm.CreateUserFolder(7, QStringLiteral("Іван")), 0);
    EXPECT_EQ(Rows(dm.DBProj, select), made);
    // The same generated code shows that the folder was kept, not deleted and made again.
    EXPECT_EQ(dm.GetPrivateFolderCodeByUser(7), privateCode);

    // The result is false on the first call, on the repeated one and after the failure below, so
    // it does not tell success; the single row and the log do.
    EXPECT_FALSE(dm.CreateCommonFolder());
    EXPECT_FALSE(dm.CreateCommonFolder());
    EXPECT_EQ(Rows(dm.DBProj, QStringLiteral("select name, ownercode from folders where codepar = 3")),
              QStringList{QStringLiteral("Общие проекты|-1")});

    // A failure is reported by the result and the log only.
    dm.DBProj.ForceClose();
    Log.clear();
    EXPECT_EQ(dm.CreateUserFolder(8, QStringLiteral("Петро")), 10);
    ASSERT_GE(Log.size(), 2);
    EXPECT_TRUE(Log[Log.size() - 2].startsWith(QStringLiteral("Ошибка создания папок документов или корзины: Error: ")));
    EXPECT_FALSE(dm.CreateCommonFolder());
    EXPECT_TRUE(Log.contains(QStringLiteral("Ошибка при создании общей папки")));
}

TEST_F(DataServicesTest, TechnicalPartsByRange)
{
    const QString p1 = QStringLiteral("00П10001000000000000");
    ExecCommit(dm.DB, QStringLiteral("insert into tch (code, tchtype, data) values (1, 10, :B)"),
         Container(ToWin1251(QStringLiteral("<p>Часть</p>"))));
    ExecCommit(dm.DB, QStringLiteral("insert into tch (code, tchtype, data) values (2, 30, :B)"), Container("x"));
    ExecCommit(dm.DB, QStringLiteral("insert into tch (code, tchtype, data) values (3, 10, :B)"), Container("y"));
    // In Windows-1251 я has the highest code, so in that order this upper bound takes in the keys
    // beginning with 00П1. The next link starts exactly at p1 and lies inside this range, so both
    // apply to p1.
    ExecCommit(dm.DB, QStringLiteral("insert into tchlink values ('00П10000000000000000', '00П1яяяяяяяяяяяяяяяя', 1)"));
    ExecCommit(dm.DB, QStringLiteral("insert into tchlink values ('00П10001000000000000', '00П10001000100000000', 2)"));
    ExecCommit(dm.DB, QStringLiteral("insert into tchlink values ('00П20000000000000000', '00П2яяяяяяяяяяяяяяяя', 3)"));

    // Two ranges hold p1, and the type picks between them: 10 gives part 1, 30 gives part 2. As p1
    // equals the start of the second range, the lower bound is inclusive.
    EXPECT_EQ(dm.GetTechPathCode(p1, 10), 1);
    EXPECT_EQ(dm.GetTechPathCode(p1, 30), 2);
    EXPECT_EQ(dm.GetTechPathCode(QStringLiteral("00П20005000000000000"), 10), 3);
    EXPECT_EQ(dm.GetTechPathCode(QStringLiteral("00П30005000000000000"), 10), -1);

    // The stale entry shows that the list is emptied before it is filled; the second call shows
    // the same when no type is found.
    QStringList types{QStringLiteral("old")};
    dm.GetTechPathAvailableTypes(p1, &types);
    EXPECT_EQ(types, (QStringList{QStringLiteral("10"), QStringLiteral("30")}));
    dm.GetTechPathAvailableTypes(QStringLiteral("00П30005000000000000"), &types);
    EXPECT_TRUE(types.isEmpty());
    dm.GetTechPathAvailableTypes(p1, nullptr);
}

TEST_F(DataServicesTest, TechnicalPartHtmlAsFileOrText)
{
    const QString html = QStringLiteral("<img src=\"file:///D:/a.png\">\r\n<img src=\"file:///D:/b.png\">");
    ExecCommit(dm.DB, QStringLiteral("insert into tch (code, tchtype, data) values (5, 10, :B)"),
         Container(ToWin1251(html + QStringLiteral("\r\n"))));

    // The flag tells how to read the result: true means a path to the written page, false the page
    // text itself.
    bool fileMode = false;
    const QString file = dm.GetTechPathHtmlFile(5, fileMode);
    ASSERT_TRUE(fileMode);
    EXPECT_EQ(file, QDir(Temp.path()).filePath(QStringLiteral("TCH/tch_tmp.html")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the first image path is cut to its file name in the expected page, while the second
    // stays whole, and the line break added at the end of the stored text is gone.
    const QString expected = QStringLiteral("<img src=\"a.png\">\r\n<img src=\"file:///D:/b.png\">");
    EXPECT_EQ(FromWin1251(f.readAll()), expected);

    // No folder can be made: the text itself.
    QFile blocker(Temp.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the folder would have to be, so no directory can be made under it.
    TempQVDir = blocker.fileName() + QLatin1Char('/');
    EXPECT_EQ(dm.GetTechPathHtmlFile(5, fileMode), expected);
    EXPECT_FALSE(fileMode);

    // Set to true beforehand, so that the false below must come from the call, here for a code
    // with no row.
    fileMode = true;
    EXPECT_EQ(dm.GetTechPathHtmlFile(404, fileMode), QString());
    EXPECT_FALSE(fileMode);

    // Saving a file stores its lines in the row and sets the type.
    const QString source = Temp.filePath(QStringLiteral("new.html"));
    QFile out(source);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(ToWin1251(QStringLiteral("<p>Нова</p>\n<p>частина</p>")));
    out.close();
    dm.SaveTchToBase(5, 40, source, dm.sqNdi);
    dm.IBTransaction1.CommitRetaining();
    EXPECT_EQ(Rows(dm.DB, QStringLiteral("select tchtype from tch where code = 5")), QStringList{QStringLiteral("40")});
    // TempQVDir still points under the plain file, so the text comes back instead of a path. The
    // single \n of the source has become \r\n between the lines.
    EXPECT_EQ(dm.GetTechPathHtmlFile(5, fileMode), QStringLiteral("<p>Нова</p>\r\n<p>частина</p>"));
}

// The temporary folder with no room left: the page is not written (the
// page of an earlier view stays as it was) but shown from memory, and the
// log says why.
TEST_F(DataServicesTest, TechnicalPartHtmlOnAFullDiskIsShownAsText)
{
    TFullFileSystem full;
    if (!full.Available())
        GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
    const QString html = QStringLiteral("<p>Технічна частина</p>");
    ExecCommit(dm.DB, QStringLiteral("insert into tch (code, tchtype, data) values (6, 10, :B)"),
               Container(ToWin1251(html)));
    const QByteArray earlier("<p>an earlier page</p>");
    // Put there before Fill, which leaves no room for it.
    ASSERT_TRUE(full.Put(QStringLiteral("TCH/tch_tmp.html"), earlier));
    ASSERT_TRUE(full.Fill());
    TempQVDir = full.Path() + QLatin1Char('/');
    bool fileMode = true;
    EXPECT_EQ(dm.GetTechPathHtmlFile(6, fileMode), html);
    EXPECT_FALSE(fileMode);
    QFile page(full.FilePath(QStringLiteral("TCH/tch_tmp.html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), earlier);
    EXPECT_EQ(full.Entries(), (QStringList{QStringLiteral("TCH"), QStringLiteral("TCH/tch_tmp.html")}));
    EXPECT_TRUE(std::any_of(Log.begin(), Log.end(), [](const QString &line) { return line.contains(NoSpaceReason()); }))
        << Log.join(u'|').toStdString();
}

TEST_F(DataServicesTest, TechnicalPartOfABook)
{
    const QByteArray doc("{\\rtf1 technical part}");
    ExecCommit(dm.DB, QStringLiteral("insert into book (obosnov, tpbook, tch) values ('00П1', 4, :B)"), BookTch(doc));
    ExecCommit(dm.DB, QStringLiteral("insert into book (obosnov, tpbook, tch, booktip) values ('00П2', 1, :B, '.rtf')"),
         BookTch(doc));
    ExecCommit(dm.DB, QStringLiteral("insert into book (obosnov, tch) values ('00П3', :B)"), BookTch(QByteArray(), 0));
    ExecCommit(dm.DB, QStringLiteral("insert into book (obosnov, tch, booktip) values ('00П4', :B, '.exe')"), BookTch(doc));
    ExecCommit(dm.DB, QStringLiteral("insert into book (obosnov, tch, booktip) values ('00П5', :B, '../x')"), BookTch(doc));
    // The length is given because the literal holds zero bytes: a header saying 5, then four bytes
    // that are no zlib stream.
    ExecCommit(dm.DB, QStringLiteral("insert into book (obosnov, tch) values ('00П6', :B)"), QByteArray("\x05\0\0\0junk", 8));
    // The header claims 2147483647 bytes for a text of 22, so the stated size cannot be met and
    // loading has to fail.
    ExecCommit(dm.DB, QStringLiteral("insert into book (obosnov, tch) values ('00П7', :B)"), BookTch(doc, 0x7FFFFFFF));
    ExecCommit(dm.DB, QStringLiteral("insert into book (obosnov) values ('00П8')"));

    QString file;
    // An empty result means success, with the path in file. The book is found by the beginning of
    // the key: 00П1 for 00П100010002000000000.
    EXPECT_EQ(dm.GetTechPart(QStringLiteral("00П100010002000000000"), file), QString());
    EXPECT_TRUE(file.startsWith(Temp.filePath(QStringLiteral("QV_TEMP/"))));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".doc"))); // no BOOKTIP
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), doc);
    EXPECT_EQ(dm.GetTechPart(QStringLiteral("00П2"), file), QString());
    EXPECT_TRUE(file.endsWith(QStringLiteral(".rtf")));

    struct Case {
        const char16_t *book;
        const char *error;
    } cases[] = {
        {u"00П3", "Техническая часть отсутствует"},
        {u"00П4", "Недопустимый тип файла технической части: .exe"},
        {u"00П5", "Недопустимый тип файла технической части: ../x"},
        {u"00П6", "Ошибка в загрузке сборника или сборник отсутствует!"},
        {u"00П7", "Ошибка в загрузке сборника или сборник отсутствует!"},
        {u"00П8", "Нет технической части к данному сборнику"},
        {u"00П9", "Нет технической части к данному сборнику"},
    };
    // Counted before the refused books, so that the same count afterwards shows that they left no
    // file.
    const int before = int(QDir(Temp.filePath(QStringLiteral("QV_TEMP"))).entryList(QDir::Files).size());
    for (const Case &c : cases) {
        EXPECT_EQ(dm.GetTechPart(QString::fromUtf16(c.book), file), QString::fromUtf8(c.error));
        // The first refusal finds the path of the previous book still in file and has to clear it.
        EXPECT_TRUE(file.isEmpty());
    }
    EXPECT_EQ(QDir(Temp.filePath(QStringLiteral("QV_TEMP"))).entryList(QDir::Files).size(), before);

    EXPECT_EQ(dm.GetTpBookByBasisKey(QStringLiteral("00П100010002000000000")), 4);
    EXPECT_EQ(dm.GetTpBookByBasisKey(QStringLiteral("00П2")), 1);
    EXPECT_EQ(dm.GetTpBookByBasisKey(QStringLiteral("00Я1")), -1);
}

// The technical part goes to a file of a new name that another program then
// opens: on a temporary folder with no room, or room for half of it, it is
// refused with the system's reason and no file is left, least of all a cut
// one under that name.
TEST_F(DataServicesTest, TechnicalPartOfABookOnAFullDiskIsRefusedWithTheReason)
{
    const struct {
        const char *What;
        int Size;
        bool Half;
    } cases[] = {
        {"no room: the bytes fit the program's buffer and fail only on closing", 4096, false},
        {"room for half of it", 64 * 1024, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Each pass stores a book under the same key, so the one of the previous pass goes first.
        ExecCommit(dm.DB, QStringLiteral("delete from book where obosnov = '00П1'"));
        ExecCommit(dm.DB, QStringLiteral("insert into book (obosnov, tch, booktip) values ('00П1', :B, '.rtf')"),
                   BookTch(QByteArray(c.Size, 'd')));
        TFullFileSystem full(c.Size + 256 * 1024);
        if (!full.Available())
            GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
        // The folder is made while there is room, so that the failure comes from the file and not
        // from the folder.
        ASSERT_TRUE(QDir().mkpath(full.FilePath(QStringLiteral("QV_TEMP"))));
        // Leaves nothing free in the first case and 32768 bytes for a part of 65536 in the second,
        // so that writing can start and then breaks off.
        ASSERT_TRUE(full.Fill(c.Half ? c.Size / 2 : 0));
        TempQVDir = full.Path() + QLatin1Char('/');
        QString file = QStringLiteral("unchanged");
        EXPECT_EQ(dm.GetTechPart(QStringLiteral("00П1"), file),
                  QStringLiteral("Ошибка при сохранении файла: ") + NoSpaceReason());
        EXPECT_TRUE(file.isEmpty());
        EXPECT_EQ(full.Entries(), QStringList{QStringLiteral("QV_TEMP")});
    }
}

TEST_F(DataServicesTest, ProjectNumbersAndOrganisations)
{
    // Only the sentinel row: no project.
    EXPECT_EQ(dm.GetProjectMaxNumber(), 0);
    ExecCommit(dm.DBProj, QStringLiteral("insert into projects (guid, codepar, num) values ('A', 1, 5)"));
    ExecCommit(dm.DBProj, QStringLiteral("insert into projects (guid, codepar, num) values ('B', 1, 7)"));
    // The highest number and not the count: 5 and 7 give 7.
    EXPECT_EQ(dm.GetProjectMaxNumber(), 7);

    ExecCommit(dm.DBProj, QStringLiteral("insert into company (id, name, okpo) values (1, 'A', '12345678')"));
    ExecCommit(dm.DBProj, QStringLiteral("insert into company (id, name, okpo) values (2, 'B', '87654321')"));
    ExecCommit(dm.DBProj, QStringLiteral("insert into contacts (id, name, id_company) values (1, 'x', 1)"));
    ExecCommit(dm.DBProj, QStringLiteral("insert into contacts (id, name, id_company) values (2, 'y', 1)"));
    ExecCommit(dm.DBProj, QStringLiteral("insert into contacts (id, name, id_company) values (3, 'z', 2)"));
    // Whole trimmed codes are compared, the organisation's own row left out.
    const struct {
        const char *okpo;
        int id;
        bool exists;
    } cases[] = {
        {"12345678", 2, true},   {" 12345678 ", 2, true}, {"12345678", 1, false}, // its own
        {"1234", 2, false},      {"123456789", 2, false}, {"999", 5, false},
        {"", 5, false},          {"1' or '1'='1", 5, false},
    };
    // A beginning such as 1234 or a longer 123456789 does not match, an empty code matches
    // nothing, and text with quotes is compared as a plain value.
    for (const auto &c : cases)
        EXPECT_EQ(dm.OKPOExists(QString::fromUtf8(c.okpo), c.id), c.exists) << c.okpo << " " << c.id;
    // Takes the contacts of company 1 with it, so only contact 3 of company 2 remains. Two
    // companies were added and one deleted, yet two are left, so the table held one row at the
    // start.
    dm.DeleteCompany(1);
    EXPECT_EQ(Rows(dm.DBProj, QStringLiteral("select id from contacts")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(Rows(dm.DBProj, QStringLiteral("select count(*) from company")), QStringList{QStringLiteral("2")});
}

} // namespace
