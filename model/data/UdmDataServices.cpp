// The small services of the main data module over particular tables of the
// two databases: folders, technical parts, project numbers, organisations'
// contacts and books.

#include "UdmData.h"

#include "EasyCompression.h"
#include "IBLog.h"
#include "Translation.h"
#include "UClassObosnovVEZ.h"
#include "UConstStr.h"
#include "UserFile.h"
#include "Util.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

namespace {

// Shared by CreateUserFolder and CreateCommonFolder, which bind these parameters by name, so
// renaming one here means changing both.
const QString InsertFolderSql =
    QStringLiteral(" insert into folders (codepar,codeself,name,mode,ownercode)  values "
                   "(:codepar,:codeself,:name,:mode,:ownercode) ");
// GEN_ID moves the generator on outside transaction control, so a code drawn for an insert that
// then fails is simply skipped and not handed out again. RDB$DATABASE holds exactly one row, which
// makes the select give exactly one value.
const QString NewFolderCodeSql = QStringLiteral("Select GEN_ID(GEN_FOLDERS, 1) FROM RDB$DATABASE");

// zlib does not pack better than about 1032:1; a stated size beyond that is
// no technical part.
constexpr qint64 MaxZlibRatio = 1032;

// The largest text a technical part of the normative base may unpack to: a
// damaged or hostile blob that claims more is refused before it is unpacked.
constexpr qint64 MaxTechPartSize = 256LL * 1024 * 1024;

QString ServicesText(const char *utf8) { return QString::fromUtf8(utf8); }

// The first column of the first row as an integer; `none` without a row.
int Scalar(TIBSQL &q, const QString &sql, const std::function<void(TIBSQL &)> &bind, int none = 0)
{
    // The statement is shared, so a result set left by an earlier caller is closed before the text
    // changes. Parameters belong to the new text, hence bind runs after SetSQL and before
    // ExecQuery.
    q.Close();
    q.SetSQL(sql);
    bind(q);
    q.ExecQuery();
    // A count or max without grouping returns a row even over an empty table, so `none` matters
    // just for plain selects such as the folder and book lookups.
    const int n = q.Eof() ? none : q.Fields(0).AsInteger();
    q.Close();
    return n;
}

// The lines of a text, as a text-file reader sees them.
QStringList TextLines(const QString &text)
{
    // The pair \r\n stands first in the alternation, otherwise a Windows line end would count as
    // two breaks and add an empty line between any two lines.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // A closing line break leaves one empty piece, which is not a line: "a\r\nb\r\n" gives "a" and
    // "b". One piece at most is dropped, so "a\n\n" still gives "a" and an empty line, while an
    // empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Returns 0 on success and 10 when a folder could not be made; database errors are logged here and
// not passed on. The two folders are committed one after the other, so a failure on the second
// leaves the first in place, and the next call adds just what is missing.
int TdmData::CreateUserFolder(int UCode, const QString &Name)
{
    int result = 0;
    IBLog(QStringLiteral("CreateUserFolder - select count(*) from folders where codepar = 1 and ownercode = ") +
          QString::number(UCode));
    try {
        // A folder counts as present when any row has this parent and owner. The name is not
        // compared, so calling again with another Name neither renames nor adds a folder.
        const auto ensure = [&](int parent, const QString &name, bool logCount) {
            const QString countSql =
                QStringLiteral("select count(*) from folders where codepar = :codepar and ownercode = :ownercode");
            if (logCount)
                IBLog(QStringLiteral("CreateUserFolder - ") + countSql);
            const int n = Scalar(sq, countSql, [&](TIBSQL &q) {
                q.ParamByName(QStringLiteral("codepar")).SetInteger(parent);
                q.ParamByName(QStringLiteral("ownercode")).SetInteger(UCode);
            });
            if (n > 0)
                return;
            const qint64 code = Generate(NewFolderCodeSql);
            sq.Close();
            sq.SetSQL(InsertFolderSql);
            sq.ParamByName(QStringLiteral("codepar")).SetInteger(parent);
            sq.ParamByName(QStringLiteral("codeself")).SetInteger(code);
            sq.ParamByName(QStringLiteral("name")).SetString(name);
            sq.ParamByName(QStringLiteral("mode")).SetInteger(0);
            sq.ParamByName(QStringLiteral("ownercode")).SetInteger(UCode);
            sq.ExecQuery();
            IBLog(QStringLiteral("CreateUserFolder - ") + sq.SQL());
            sq.Close();
            // Makes the insert permanent but keeps the transaction open, so the next ensure can go
            // on working without starting a new one.
            TransProj.CommitRetaining();
        };
        ensure(FolderPrivate, Tr(QStringLiteral("Проекты")) + QStringLiteral(" - ") + Name, false);
        ensure(FolderRecycled, Tr(QStringLiteral("Корзина")), true);
        IBLog(ServicesText("Папки успешно созданы"));
    } catch (const std::exception &e) {
        // The exception may have left the shared statement open; it is closed here for whoever
        // uses it next.
        sq.Close();
        // EIBError carries its text as a QString; other exceptions have just the bytes of what(),
        // read as UTF-8.
        const QString message =
            dynamic_cast<const EIBError *>(&e) ? static_cast<const EIBError &>(e).Message() : QString::fromUtf8(e.what());
        IBLog(Tr(QStringLiteral("Ошибка создания папок документов или корзины: ")) + QStringLiteral("Error: ") + message);
        result = 10;
    }
    IBLog(QString(100, QLatin1Char('-')));
    return result;
}

bool TdmData::CreateCommonFolder()
{
    try {
        IBLog(ServicesText("Проц: CreateCommonFolder, запрос: select count(*) from folders where codepar = 3"));
        // The count has 3 written out while the insert below uses FolderCommon. The two must stay
        // equal, or the count would stay at 0 and another folder would be added at each call.
        const int n = Scalar(sq, QStringLiteral("select count(*) from folders where codepar = 3"), [](TIBSQL &) {});
        if (n == 0) {
            const qint64 code = Generate(NewFolderCodeSql);
            sq.Close();
            sq.SetSQL(InsertFolderSql);
            sq.ParamByName(QStringLiteral("codepar")).SetInteger(FolderCommon);
            sq.ParamByName(QStringLiteral("codeself")).SetInteger(code);
            sq.ParamByName(QStringLiteral("name")).SetString(Tr(QStringLiteral("Общие проекты")));
            sq.ParamByName(QStringLiteral("mode")).SetInteger(0);
            // The common folder has no user's code as its owner; the count above therefore looks
            // at codepar alone.
            sq.ParamByName(QStringLiteral("ownercode")).SetInteger(-1);
            IBLog(ServicesText("Проц: CreateCommonFolder, запрос: insert into folders (codepar,..."));
            sq.ExecQuery();
            sq.Close();
            TransProj.CommitRetaining();
        }
    } catch (const std::exception &) {
        // A failure is logged and goes no further, so the caller carries on without the common
        // folder.
        sq.Close();
        IBLog(ServicesText("Ошибка при создании общей папки"));
    }
    return false;
}

// Finds the folder that CreateUserFolder makes under FolderPrivate, or -1 when the user has none.
// The 1 in the query has to match that constant.
int TdmData::GetPrivateFolderCodeByUser(int OwnerCode)
{
    return Scalar(
        sqProj, QStringLiteral("select codeself from folders where codepar = 1 and ownercode = :ownercode"),
        [&](TIBSQL &q) { q.ParamByName(QStringLiteral("ownercode")).SetInteger(OwnerCode); }, -1);
}

// Finds a part whose link range contains the basis, both ends included, or -1. The ends are
// compared as text, not as numbers: a range from "1-10" to "1-20" holds "1-15", but "1-9" sorts
// after "1-20" and falls outside.
int TdmData::GetTechPathCode(const QString &basis, int type)
{
    return Scalar(
        sqNdi,
        QStringLiteral("select t.code from tch t join tchlink l on l.codetch = t.code "
                       "where t.tchtype = :tchtype and l.obosnov1 <= :obosnov and l.obosnov2 >= :obosnov"),
        [&](TIBSQL &q) {
            q.ParamByName(QStringLiteral("tchtype")).SetInteger(type);
            q.ParamByName(QStringLiteral("obosnov")).SetString(basis);
        },
        -1);
}

// Sorting happens in the query while the types are still integers, so 2 comes before 10 although
// the list receives text. Earlier contents of the list are dropped even when nothing matches.
void TdmData::GetTechPathAvailableTypes(const QString &basis, QStringList *list)
{
    if (!list)
        return;
    list->clear();
    sqNdi.Close();
    sqNdi.SetSQL(QStringLiteral("select distinct t.tchtype from tch t join tchlink l on l.codetch = t.code "
                                "where l.obosnov1 <= :obosnov and l.obosnov2 >= :obosnov order by 1"));
    sqNdi.ParamByName(QStringLiteral("obosnov")).SetString(basis);
    for (sqNdi.ExecQuery(); !sqNdi.Eof(); sqNdi.Next())
        list->append(QString::number(sqNdi.Fields(0).AsInteger()));
    sqNdi.Close();
}

// The meaning of the result depends on fileMode: when true it is the path of a written page, when
// false it is the HTML itself, or a null string if the code has no row. Callers must look at the
// flag before using the text.
QString TdmData::GetTechPathHtmlFile(int Code, bool &fileMode)
{
    fileMode = false;
    sqNdi.Close();
    sqNdi.SetSQL(QStringLiteral("select data from tch where code = :code "));
    sqNdi.ParamByName(QStringLiteral("code")).SetInteger(Code);
    sqNdi.ExecQuery();
    if (sqNdi.Eof()) {
        sqNdi.Close();
        return QString();
    }
    const QByteArray blob = sqNdi.Fields(0).AsBytes();
    sqNdi.Close();

    QString html = TextLines(FromWin1251(ECLUnpackBlob(blob, MaxTechPartSize))).join(QStringLiteral("\r\n"));
    const qsizetype drive = html.indexOf(QStringLiteral("file:///D:/"));
    if (drive >= 0)
        html.remove(drive, 11);

    const QString folder = TempQVDir + QStringLiteral("TCH");
    if (!QDir().mkpath(folder))
        return html;
    // The name is fixed, so the next page shown overwrites this one and a returned path holds this
    // part just until then.
    const QString fileName = QDir(folder).filePath(QStringLiteral("tch_tmp.html"));
    // A page that cannot be written whole is shown from memory instead.
    QString error;
    if (!SaveUserFile(fileName, ToWin1251Lossy(html), error)) {
        IBLog(QStringLiteral("Technical part %1: ").arg(Code) + error);
        return html;
    }
    fileMode = true;
    return fileName;
}

// Replaces the type and data of an existing row; a code without a row changes nothing. The commit
// is left to the caller, who owns the statement.
void TdmData::SaveTchToBase(int Code, int type, const QString &fileName, TIBSQL &statement)
{
    QFile file(fileName);
    // The file is opened before the statement is touched, so an unreadable one leaves the row as
    // it was.
    if (!file.open(QIODevice::ReadOnly))
        throw EIBError(QStringLiteral("Cannot read ") + fileName);
    const QByteArray packed = PackTchHtml(FromWin1251(file.readAll()));
    statement.Close();
    statement.SetSQL(QStringLiteral(" update TCH  set TCHTYPE = :TCHTYPE, DATA = :DATA  where (CODE = :CODE) "));
    statement.ParamByName(QStringLiteral("TCHTYPE")).SetInteger(type);
    statement.ParamByName(QStringLiteral("DATA")).SetBytes(packed);
    statement.ParamByName(QStringLiteral("CODE")).SetInteger(Code);
    statement.ExecQuery();
    statement.Close();
}

// Makes the blob that GetTechPathHtmlFile unpacks. Line ends of any kind become CRLF, the last
// line included: "a\nb" is packed as the six bytes "a\r\nb\r\n".
QByteArray PackTchHtml(const QString &html)
{
    QByteArray text;
    for (const QString &line : TextLines(html))
        text += ToWin1251Lossy(line) + QByteArrayLiteral("\r\n");
    TECLMemoryStream container(0, zlibNormal);
    container.WriteBuffer(text.constData(), text.size());
    TMemoryStream packed;
    container.GetCompressedDataStream()->SaveToStream(packed);
    return packed.Bytes();
}

// Writes the unpacked length in four bytes and then the zlib data, the layout GetTechPart reads.
// It is not interchangeable with the container of PackTchHtml.
QByteArray PackBookTechPart(const QByteArray &file)
{
    // compressBound is the worst case, so the buffer cannot turn out too small. The variable goes
    // in as the room available and comes back as the bytes used, to which the buffer is then cut.
    uLongf size = compressBound(uLong(file.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(file.constData()),
                  uLong(file.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("the technical part cannot be packed");
    packed.truncate(qsizetype(size));
    TMemoryStream out;
    out.WriteValue<uint32_t>(uint32_t(file.size()));
    out.WriteBytes(packed);
    return out.Bytes();
}

// Success is a null string with fileName set; otherwise the result is a message for the user and
// fileName stays empty.
QString TdmData::GetTechPart(const QString &basis, QString &fileName)
{
    fileName.clear();
    sqNdi.Close();
    sqNdi.SetSQL(QStringLiteral("select Tch,BOOKTIP from book where obosnov = :obosnov "));
    sqNdi.ParamByName(QStringLiteral("obosnov")).SetString(basis.left(4).trimmed());
    sqNdi.ExecQuery();
    // A missing book and a book with a null part get the same message. The row test comes first
    // because without a row there is no field to read.
    const bool none = sqNdi.Eof() || sqNdi.Fields(0).IsNull();
    const QByteArray blob = none ? QByteArray() : sqNdi.Fields(0).AsBytes();
    QString extension = none ? QString() : sqNdi.Fields(1).AsString().trimmed();
    sqNdi.Close();
    if (none)
        return Tr(QStringLiteral("Нет технической части к данному сборнику"));

    if (extension.isEmpty())
        extension = QStringLiteral(".doc");
    if (!extension.startsWith(QLatin1Char('.')))
        extension.prepend(QLatin1Char('.'));
    // The type is checked in lower case before anything is written, with the dot already added:
    // "DOC" becomes ".DOC" and is looked up as ".doc". The file keeps the spelling from the table.
    if (!TechPartExtensions.contains(extension.toLower()))
        return Tr(QStringLiteral("Недопустимый тип файла технической части: ")) + extension;

    if (blob.size() < 4)
        return Tr(QStringLiteral("Ошибка в загрузке сборника или сборник отсутствует!"));
    TMemoryStream head(blob.left(4));
    const uint32_t size = head.ReadValue<uint32_t>();
    if (size == 0)
        return Tr(QStringLiteral("Техническая часть отсутствует"));
    const QByteArray packed = blob.mid(4);
    // Keeps a damaged length from driving the allocation below. With 100 packed bytes the stated
    // size may be at most 101 * 1032 = 104232; the 64-bit arithmetic keeps the product from
    // overflowing.
    if (qint64(size) > (qint64(packed.size()) + 1) * MaxZlibRatio)
        return Tr(QStringLiteral("Ошибка в загрузке сборника или сборник отсутствует!"));
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    // Goes in as the room available and comes back as the bytes unpacked. Data longer than stated
    // makes uncompress fail, and shorter data is caught by the comparison with size.
    uLongf got = size;
    if (uncompress(reinterpret_cast<Bytef *>(data.data()), &got, reinterpret_cast<const Bytef *>(packed.constData()),
                   uLong(packed.size())) != Z_OK ||
        got != size)
        return Tr(QStringLiteral("Ошибка в загрузке сборника или сборник отсутствует!"));

    const QString folder = TempQVDir + QStringLiteral("QV_TEMP");
    if (!QDir().mkpath(folder))
        return Tr(QStringLiteral("Невозможно создать временную папку. Возможно отсутствует доступ по записи к диску "
                                 "на котором установленна программа, или в временную папку. Обратитесь к вашему "
                                 "администратору"));
    const QString name = QDir(folder).filePath(GetNewId() + extension);
    // Opened by another program once it is there: written whole or not at
    // all, and the reason told when it cannot be.
    TUserFile file(name);
    if (!file.Open() || !file.Write(data) || !file.Commit())
        return Tr(QStringLiteral("Ошибка при сохранении файла")) + QStringLiteral(": ") + file.Reason();
    fileName = name;
    return QString();
}

int TdmData::GetProjectMaxNumber() { return ProjectMaxNumber(sqProj); }

// The sentinel row is left out because UpdateSQLs keeps the structure build in its NUM, which is
// no project number.
int TdmData::ProjectMaxNumber(TIBSQL &q)
{
    // The sentinel's GUID is digits and dashes, so a plain comparison finds
    // the same rows as one of upper-cased texts; UPPER would make the engine
    // look up its Unicode library at every execution, which costs more than
    // the query itself.
    return Scalar(q,
                  QStringLiteral("select max(NUM) from PROJECTS where GUID <> "
                                 "'00000000-0000-0000-0000-000000000000'"),
                  [](TIBSQL &) {});
}

// Deletes the organisation's contacts and commits; the row in company is not touched here.
void TdmData::DeleteCompany(int CompanyID)
{
    sqProj.Close();
    sqProj.SetSQL(QStringLiteral("delete from contacts where id_company = :id_company"));
    sqProj.ParamByName(QStringLiteral("id_company")).SetInteger(CompanyID);
    sqProj.ExecQuery();
    sqProj.Close();
    TransProj.CommitRetaining();
}

// The organisation being edited is excluded by its id, so saving it again with its own code is not
// reported as a duplicate.
bool TdmData::OKPOExists(const QString &okpo, int CompanyID)
{
    // Whole codes are compared: a code that only begins another one is a
    // different organisation's code.
    const QString code = okpo.trimmed();
    // A missing code is no duplicate, so several organisations may go without one. The query trims
    // the column as well, since OKPO is a CHAR(16) padded with blanks.
    if (code.isEmpty())
        return false;
    const int n = Scalar(sqProj, QStringLiteral("select count(*) from company where trim(okpo) = :okpo and id <> :id"),
                        [&](TIBSQL &q) {
                            q.ParamByName(QStringLiteral("okpo")).SetString(code);
                            q.ParamByName(QStringLiteral("id")).SetInteger(CompanyID);
                        });
    return n > 0;
}

// The basis is first cut down to its book key by GetBook; -1 means that no such book is listed.
int TdmData::GetTpBookByBasisKey(const QString &basis)
{
    return Scalar(
        sqNdi, QStringLiteral("select tpbook from book where obosnov = :obosnov"),
        [&](TIBSQL &q) { q.ParamByName(QStringLiteral("obosnov")).SetString(TObosnovVEZ::GetBook(basis)); }, -1);
}
