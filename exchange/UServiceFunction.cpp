/*
 * Brings stored settings, templates, coefficients, names and rates up to the state a package
 * version expects. The installer calls RunMigrationBeforeData first, restores the data sections,
 * calls LoadVersionNames, records the package and ends with RunMigrationAfterRecord. The routines
 * work through statement objects owned by the caller, so a statement is closed before it gets new
 * SQL text. Changes are stored with CommitRetaining, which the installer's whole change holds back
 * until the package ends. Some routines put a failure on the error list and go on, others let the
 * exception reach the caller.
 */
#include "UServiceFunction.h"

#include "IBSQL.h"
#include "StrUtilsQV.h"
#include "UClassIBRascenkaParent.h"
#include "UClassIspolBase.h"
#include "UClassKoefficent.h"
#include "UClassPayPF.h"
#include "UClassUserParams.h"
#include "UHiEcoDanger.h"
#include "UClassLogFile.h"
#include "UserFile.h"
#include "UKoeffBase.h"
#include "UKoeffInit.h"
#include "UServiceLists.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Load and save below share this key, so a list goes back to the row it was read from.
constexpr int ServiceIspolCode = 150;

// The pointer form of dynamic_cast gives null for other exception types instead of throwing, so
// those fall through to what(), read as UTF-8.
QString ServiceError(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// Reads the executors list of OPTIONS row 150 into the list; false when
// there is no such row.
bool ServiceLoadIspol(TIBSQL &q, TCollIspolBase &list)
{
    q.Close();
    q.SetSQL(QStringLiteral("select ZNACH from OPTIONS where CODE = :C"));
    q.ParamByName(QStringLiteral("C")).SetInteger(ServiceIspolCode);
    q.ExecQuery();
    if (q.Eof()) {
        q.Close();
        return false;
    }
    // The field is read while the statement still stands on its row; Close comes only after the
    // bytes are in the stream.
    TMemoryStream s(q.Fields(0).AsBytes());
    q.Close();
    list.LoadFromStream(s);
    return true;
}

// A plain update: without the row it would change nothing. Callers get here only after
// ServiceLoadIspol returned true, which proves the row is there.
void ServiceSaveIspol(TIBSQL &q, const TCollIspolBase &list)
{
    TMemoryStream s;
    list.SaveToStream(s);
    q.Close();
    q.SetSQL(QStringLiteral("update OPTIONS set ZNACH = :Z where CODE = :C"));
    q.ParamByName(QStringLiteral("Z")).SetBytes(s.Bytes());
    q.ParamByName(QStringLiteral("C")).SetInteger(ServiceIspolCode);
    q.ExecQuery();
    q.Close();
    q.Transaction().CommitRetaining();
}

// Equal texts, letter case aside for Latin letters only.
bool ServiceSameCity(const QString &a, const QString &b)
{
    // Equal lengths let one index walk both texts below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a[i], y = b[i];
        if (x == y)
            continue;
        // Both characters must be ASCII letters before case is ignored: "Kiev" equals "kiev", but
        // "Киев" and "киев" differ, because Cyrillic letters lie above 127.
        const bool latin = x.unicode() < 128 && y.unicode() < 128 && x.isLetter() && y.isLetter();
        if (!latin || x.toLower() != y.toLower())
            return false;
    }
    return true;
}

// Runs a statement that returns no rows. It does not commit, that is left to the caller, and when
// ExecQuery throws the last Close is not reached, so a caller that catches closes the statement
// itself.
void ServiceExec(TIBSQL &q, const QString &sql, const std::function<void(TIBSQL &)> &bind = {})
{
    q.Close();
    q.SetSQL(sql);
    // Parameters belong to the SQL text just set, so binding has to come after SetSQL. The default
    // argument is an empty std::function, and calling that would throw.
    if (bind)
        bind(q);
    q.ExecQuery();
    q.Close();
}

} // namespace

void UpdateIspol(TIBSQL &sqIni, int typeSmeta)
{
    TCollIspolBase list(typeSmeta);
    if (!ServiceLoadIspol(sqIni, list))
        return;
    // Every login runs this: the stored list is written back only when a
    // title really changes, so that a login leaves the database as it was.
    bool changed = false;
    for (int i = 0; i < list.Count(); ++i) {
        TIspolBase *item = list.Item(i);
        // Items of another kind keep their title even if their code equals a built-in one.
        if (item->Kind != kndispBase)
            continue;
        // Blanks around a code do not matter, letter case does. An item whose code is not in the
        // built-in list stays as it is.
        for (const TIspolTitle &t : BuiltInIspolTitles())
            if (item->Code.trimmed() == t.Code.trimmed()) {
                if (item->DolgnostUa != t.TitleUa) {
                    item->DolgnostUa = t.TitleUa;
                    changed = true;
                }
                break;
            }
    }
    if (changed)
        ServiceSaveIspol(sqIni, list);
}

void UpdateIspolStavka(TIBSQL &sqIni)
{
    TCollIspolBase list(1);
    if (!ServiceLoadIspol(sqIni, list))
        return;
    // The two steps are chained, and their order matters: 164 becomes 596 and then at once 811.76,
    // while a stored 596 takes the second step only. Any other rate, such as 700, is kept, and a
    // second run finds 811.76 and leaves it.
    if (list.Stavka1 == 164)
        list.Stavka1 = 596;
    if (list.Stavka1 == 596)
        list.Stavka1 = 811.76;
    ServiceSaveIspol(sqIni, list);
}

void UpdateIspolOsnPokaz(TIBSQL &sqIni)
{
    TCollIspolBase list(1);
    if (!ServiceLoadIspol(sqIni, list))
        return;
    const struct {
        TVidZatrat Kind;
        double Value;
    } wages[] = {{vzNone, 1780},     {vzProj, 1780},        {vzProjPlan, 1973},   {vzIzisk, 2080},  {vzIziskKamer, 1780},
                 {vzEngGeo, 2068},   {vzEngGeoKamer, 2068}, {vzinspVisual, 1996}, {vzinspTool, 2315}};
    // Unlike the rate above, the old value is not looked at: these kinds get the listed wage
    // whatever was stored, while kinds outside the table are not touched.
    for (const auto &w : wages)
        list.SetOsnPokaz(w.Kind, w.Value);
    ServiceSaveIspol(sqIni, list);
}

void UpdateReportTemplate(int id, int typeId, const QString &name, TIBSQL &sqNdi, const QString &fileName,
                          QStringList &errors)
{
    // Returning before the log line and the database lets a caller ask for a whole range of
    // templates when only some files are present.
    if (!QFileInfo::exists(fileName))
        return;
    LogFile->Write(QStringLiteral("UpdateReportTemplate: id %1: typeId: %2 name: %3 FilName: %4")
                       .arg(id)
                       .arg(typeId)
                       .arg(name, fileName));
    try {
        QFile f(fileName);
        // Thrown so that an unreadable file takes the same way to the error list as a failed
        // statement. toStdString gives UTF-8, which ServiceError decodes again, so a localized
        // message survives.
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(f.errorString().toStdString());
        const QByteArray bytes = f.readAll();
        sqNdi.Close();
        // A count gives exactly one row even when nothing matches, so the field can be read
        // without an Eof check.
        sqNdi.SetSQL(QStringLiteral("select count(*) from REPORT where ID = :ID"));
        sqNdi.ParamByName(QStringLiteral("ID")).SetInteger(id);
        sqNdi.ExecQuery();
        const bool exists = sqNdi.Fields(0).AsInteger() > 0;
        sqNdi.Close();
        ServiceExec(sqNdi,
                    exists ? QStringLiteral("update REPORT set NAME = :NAME, TEMPLATE = :T, TYPEID = :TYPEID where ID = :ID")
                           : QStringLiteral("insert into REPORT (ID, NAME, TEMPLATE, TYPEID) values (:ID, :NAME, :T, :TYPEID)"),
                    [&](TIBSQL &s) {
                        // One binding serves both statements: each uses the same four parameter
                        // names, and their order in the text plays no part.
                        s.ParamByName(QStringLiteral("ID")).SetInteger(id);
                        s.ParamByName(QStringLiteral("NAME")).SetString(name);
                        s.ParamByName(QStringLiteral("T")).SetBytes(bytes);
                        s.ParamByName(QStringLiteral("TYPEID")).SetInteger(typeId);
                    });
        sqNdi.Transaction().CommitRetaining();
    } catch (const std::exception &e) {
        // The exception may have left the statement open. After the four entries, the last one an
        // empty separator, the caller's loop goes on with the next template.
        sqNdi.Close();
        errors << QStringLiteral("Ошибка выполнения запроса") << QStringLiteral("UpdateReportTemplate %1").arg(id)
               << ServiceError(e) << QString();
    }
}

void UpdateReportTemplates(int from, int to, int typeId, TIBSQL &sqNdi, const QString &programFolder,
                           QStringList &errors)
{
    // Both ends are included: 6 to 13 asks for eight files, from Report/Report_6.bin, named for a
    // complex, to Report/Report_13.bin, named for a single object.
    for (int id = from; id <= to; ++id)
        UpdateReportTemplate(id, typeId,
                             id % 2 == 0 ? QStringLiteral("Расчет КП и КС по ДСТУ для комплекса объектов")
                                         : QStringLiteral("Расчет КП и КС по ДСТУ для одиночного объекта"),
                             sqNdi, QDir(programFolder).filePath(QStringLiteral("Report/Report_%1.bin").arg(id)), errors);
}

void Srv_SetIndexKoeff(TIBSQL &sqNdi)
{
    // The old rows go before any group is saved, since the delete picks by KIND alone and would
    // take freshly stored rows of these kinds too.
    ServiceExec(sqNdi, QStringLiteral("delete from KOEFF where KIND = 200 or KIND = 201"));
    sqNdi.Transaction().CommitRetaining();
    for (int group = 0; group <= 4; ++group) {
        // A new list for each group, so that coefficients of an earlier group are not saved twice.
        TCollKoefficent list{QStringLiteral("К")};
        InitIndexKoef(group, list);
        for (int i = 0; i < list.GetCount(); ++i)
            SaveKoeffToBase(sqNdi, *list.GetItem(i), true, false);
        sqNdi.Transaction().CommitRetaining();
        // Only the last group supplies the default, after its rows are saved: the first item with
        // a parent code names the group. If no item has one, the default is not set here.
        if (group == 4)
            for (int i = 0; i < list.GetCount(); ++i)
                if (!list.GetItem(i)->CodeParent.isEmpty()) {
                    SetDefaultIndexGroup(list.GetItem(i)->CodeParent, sqNdi);
                    break;
                }
    }
}

void UpdateSMR_COSTBUILD(TIBSQL &sqNdi, TIBSQL &sqNdi2, QStringList &errors)
{
    try {
        sqNdi.Close();
        // The outer statement keeps its cursor open for the whole loop, which is why updates go
        // through the second one: ServiceExec closes the statement it is given.
        sqNdi.SetSQL(QStringLiteral("select ID, CITY, CITY_UA from SMR_COSTBUILD"));
        sqNdi.ExecQuery();
        for (; !sqNdi.Eof(); sqNdi.Next()) {
            // A name already filled in is kept, so running this again does not overwrite it.
            if (!sqNdi.Fields(2).AsString().trimmed().isEmpty())
                continue;
            const QString city = sqNdi.Fields(1).AsString().trimmed();
            for (const TCityName &c : BuiltInCityNames()) {
                if (!ServiceSameCity(city, c.Ru))
                    continue;
                ServiceExec(sqNdi2, QStringLiteral("update SMR_COSTBUILD set CITY_UA = :UA where ID = :ID"),
                            [&](TIBSQL &s) {
                                s.ParamByName(QStringLiteral("UA")).SetString(c.Ua);
                                s.ParamByName(QStringLiteral("ID")).SetInteger(sqNdi.Fields(0).AsInteger());
                            });
                // A retaining commit leaves Firebird cursors open, so the outer loop can go on
                // even if both statements share a transaction.
                sqNdi2.Transaction().CommitRetaining();
                break;
            }
        }
        sqNdi.Close();
    } catch (const std::exception &e) {
        sqNdi.Close();
        errors << QStringLiteral("Ошибка выполнения запроса") << ServiceError(e) << QString();
    }
}

void Upgrade_5_0_2()
{
    TUserParams &user = CurUser();
    // A user without ps, or one for whom get_FSS returns null, is passed over quietly.
    if (user.ps)
        if (TCollPayPF *fss = user.ps->get_FSS())
            fss->Init(10);
}

void Upgrade_5_4_1(TIBSQL &sqNdi, TIBSQL &sqNdi2, QStringList &errors)
{
    // A kind that LISTBOOK lacks simply updates no row. A failure here is not caught, so it also
    // skips the regions below, whereas UpdateSMR_COSTBUILD lists its own failures.
    for (const TBookKindName &b : BuiltInBookKindNames()) {
        ServiceExec(sqNdi, QStringLiteral("update LISTBOOK set NAMEUA = :N where TPBOOK = :T"), [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("N")).SetString(b.NameUa);
            s.ParamByName(QStringLiteral("T")).SetInteger(b.TpBook);
        });
        sqNdi.Transaction().CommitRetaining();
    }
    UpdateSMR_COSTBUILD(sqNdi, sqNdi2, errors);
}

QString VersionNamesFile(const QString &programFolder, const QString &ver, const QString &suffix)
{
    // A version names a file in "upgrade"; one that could lead elsewhere
    // names none.
    if (ver.contains(u'/') || ver.contains(u'\\') || ver.contains(QStringLiteral("..")))
        return QString();
    QString part = ver;
    // Version "5.4.1" with suffix "_vr.csv" gives upgrade/upgrade_5-4-1_vr.csv.
    part.replace(u'.', u'-').replace(u' ', u'_');
    return QDir(programFolder).filePath(QStringLiteral("upgrade/upgrade_") + part + suffix);
}

void LoadNamesFile(const QString &fileName, TIBSQL &sqNdi2, TNamesTable table, QStringList &errors)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        errors << f.errorString();
        return;
    }
    // The caller's SQL text is kept and set again after the last line, because the loop replaces
    // it.
    const QString sqlBefore = sqNdi2.SQL();
    const bool vidrab = table == TNamesTable::VidRab;
    const QString name = vidrab ? QStringLiteral("VIDRAB") : QStringLiteral("CONSTELEM");
    const QString ru = vidrab ? QStringLiteral("NAMERU") : QStringLiteral("NAME_RU");
    const QString ua = vidrab ? QStringLiteral("NAMEUA") : QStringLiteral("NAME_UA");
    const QStringList lines = FromWin1251(f.readAll()).split(u'\n');
    for (const QString &raw : lines) {
        QString line = raw;
        // Splitting at the line feed leaves the carriage return of a Windows line end, which would
        // otherwise become part of the last name.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList words = line.split(u'@', Qt::SkipEmptyParts);
        bool ok = false;
        // value() gives an empty text for a field that is not there, so a line of "@" signs alone
        // fails the conversion and is listed instead of reading past the end. Missing names are
        // stored as empty texts in the same way.
        const int id = words.value(0).trimmed().toInt(&ok);
        if (!ok) {
            errors << fileName + QStringLiteral(": ") + line;
            continue;
        }
        sqNdi2.Close();
        sqNdi2.SetSQL(QStringLiteral("select count(*) from %1 where ID = :ID").arg(name));
        sqNdi2.ParamByName(QStringLiteral("ID")).SetInteger(id);
        sqNdi2.ExecQuery();
        const bool exists = sqNdi2.Fields(0).AsInteger() > 0;
        sqNdi2.Close();
        ServiceExec(sqNdi2,
                    exists ? QStringLiteral("update %1 set %2 = :RU, %3 = :UA where ID = :ID").arg(name, ru, ua)
                           : QStringLiteral("insert into %1 (ID, %2, %3) values (:ID, :RU, :UA)").arg(name, ru, ua),
                    [&](TIBSQL &s) {
                        s.ParamByName(QStringLiteral("ID")).SetInteger(id);
                        s.ParamByName(QStringLiteral("RU")).SetString(words.value(1));
                        s.ParamByName(QStringLiteral("UA")).SetString(words.value(2));
                    });
        // Updated CONSTELEM rows are committed one by one; the rest is stored at the latest by the
        // commit after the loop.
        if (!vidrab && exists)
            sqNdi2.Transaction().CommitRetaining();
    }
    sqNdi2.Transaction().CommitRetaining();
    sqNdi2.SetSQL(sqlBefore);
}

void CopyStyleCSS(const QString &programFolder, const QString &tempFolder)
{
    const QString source = QDir(programFolder).filePath(QStringLiteral("style.css"));
    if (!QFileInfo::exists(source))
        return;
    QDir temp(tempFolder);
    // mkpath also succeeds when the folder is already there, so only a real failure ends the
    // routine.
    if (!temp.mkpath(QStringLiteral("TCH")))
        return;
    // An older copy is replaced whole, or kept when the copy fails.
    QString error;
    if (!CopyUserFile(source, temp.filePath(QStringLiteral("TCH/style.css")), error))
        LogFile->Write(error);
}

void Correct_ES_MAX_MIN(TIBSQL &sqNdi, TIBSQL &sqNdi2)
{
    sqNdi.Close();
    sqNdi.SetSQL(QStringLiteral("select OBOSNOV, RS, CT from RASC where OBOSNOV starting with :B"));
    sqNdi.ParamByName(QStringLiteral("B")).SetString(QStringLiteral("0ЭС1"));
    sqNdi.ExecQuery();
    for (; !sqNdi.Eof(); sqNdi.Next()) {
        // A new object for each row, so nothing of the previous rate is carried into the next
        // blob.
        TIBRascenkaUa r;
        r.setObosnov(sqNdi.Fields(0).AsString().trimmed());
        if (!sqNdi.Fields(2).IsNull())
            r.CT = sqNdi.Fields(2).AsInteger();
        TMemoryStream s(sqNdi.Fields(1).AsBytes());
        // With an empty blob the object keeps its initial contents and is still written back with
        // the values set below.
        if (s.Size() > 0)
            r.LoadFromStreamV7(s, true);
        r.A = 0;
        r.MinO = 0;
        r.MaxO = -1;
        // Either collection may be absent; one that exists is emptied in place and stays attached
        // to the rate.
        if (r.CollProc)
            r.CollProc->Clear();
        if (r.Proc)
            r.Proc->Clear();
        ServiceExec(sqNdi2, QStringLiteral("update RASC set RS = :RS where OBOSNOV = :O"), [&](TIBSQL &q) {
            q.ParamByName(QStringLiteral("RS")).SetBytes(IBRascToBlob(r));
            q.ParamByName(QStringLiteral("O")).SetString(r.FObosnov);
        });
        sqNdi2.Transaction().CommitRetaining();
    }
    sqNdi.Close();
}

QString SaveRascenka(TIBSQL &query, TIBRascenkaParent &rate, bool mayInsert)
{
    const QString sqlBefore = query.SQL();
    // Built before the statement is touched, so a rate that cannot be converted leaves the
    // caller's statement as it was.
    const QByteArray rs = IBRascToBlob(rate);
    query.Close();
    query.SetSQL(QStringLiteral("update RASC set RS = :RS where OBOSNOV = :O"));
    query.ParamByName(QStringLiteral("RS")).SetBytes(rs);
    query.ParamByName(QStringLiteral("O")).SetString(rate.FObosnov);
    query.ExecQuery();
    // The update itself tells whether the row exists: Firebird counts matched rows even if the new
    // value equals the old. The count is taken before the statement is closed and reused.
    const bool found = query.RowsAffected() > 0;
    query.Close();
    QString result;
    if (!found) {
        if (mayInsert)
            ServiceExec(query, QStringLiteral("insert into RASC (OBOSNOV, RS) values (:O, :RS)"), [&](TIBSQL &q) {
                q.ParamByName(QStringLiteral("O")).SetString(rate.FObosnov);
                q.ParamByName(QStringLiteral("RS")).SetBytes(rs);
            });
        else
            result = QStringLiteral("Попытка добавить расценку ") + rate.FObosnov;
    }
    query.Transaction().CommitRetaining();
    // Only the SQL text comes back; the statement is left closed, and the caller has to bind and
    // run it again.
    query.SetSQL(sqlBefore);
    return result;
}

namespace {

void ServiceDefaultIndexGroup(const TMigrationContext &ctx, const char *code)
{
    SetDefaultIndexGroup(QString::fromLatin1(code), *ctx.Ndi);
}

} // namespace

void RunMigrationBeforeData(const QString &ver, const TMigrationContext &ctx)
{
    QStringList ignored;
    QStringList &errors = ctx.Errors ? *ctx.Errors : ignored;
    if (ver == u"2.4.5")
        Srv_SetIndexKoeff(*ctx.Ndi);
    if (ver == u"3.0.0" && ctx.ReloadWorkKinds)
        ctx.ReloadWorkKinds();
    if (ver == u"5.3.3" && ctx.Ini)
        UpdateIspolStavka(*ctx.Ini);
    if (ver == u"5.3.4")
        UpdateReportTemplates(6, 13, 3, *ctx.Ndi, ctx.ProgramFolder, errors);
    // Where 5.3.4 ran before, templates 10 to 13 move from type 3 to type 4, while 6 to 9 keep
    // type 3.
    if (ver == u"5.3.6") {
        UpdateHIECODANGER415(*ctx.Ndi);
        UpdateReportTemplates(10, 17, 4, *ctx.Ndi, ctx.ProgramFolder, errors);
    }
    if (ver == u"5.3.9" && ctx.Ini)
        UpdateIspol(*ctx.Ini, 5);
    if (ver == u"5.4.1")
        Upgrade_5_4_1(*ctx.Ndi, *ctx.Ndi2, errors);
}

void RunMigrationAfterRecord(const QString &ver, const TMigrationContext &ctx)
{
    QStringList ignored;
    QStringList &errors = ctx.Errors ? *ctx.Errors : ignored;
    // The installer calls this with the package's record written but not yet committed, so an
    // exception from here keeps the record from being stored.
    if (ver == u"5.0.1")
        ServiceDefaultIndexGroup(ctx, "8FADF2CD-EA8E-49A9-878D-ACEA2CF7ADD2");
    else if (ver == u"5.0.2") {
        Upgrade_5_0_2();
    } else if (ver == u"5.1.0")
        ServiceDefaultIndexGroup(ctx, "62211FC6-D0B6-4BBE-AC3E-D6993395C9D9");
    else if (ver == u"5.1.5") {
        UpdateReportTemplates(6, 13, 2, *ctx.Ndi, ctx.ProgramFolder, errors);
        ServiceDefaultIndexGroup(ctx, "62211FC6-D0B6-4BBE-AC3E-D6993395C9D9");
    } else if (ver == u"5.2.1")
        UpdateReportTemplates(6, 13, 2, *ctx.Ndi, ctx.ProgramFolder, errors);
    else if (ver == u"5.3.1" || ver == u"5.4.3")
        ServiceDefaultIndexGroup(ctx, "23FE1B17-CD80-4C7B-9F22-76B8BF42F5D7");
    else if (ver == u"5.5.1") {
        ServiceDefaultIndexGroup(ctx, "C19C4B05-A587-4897-8F1E-B49ABA09DE80");
        // Harmless to repeat after 5.3.3: a rate already at 811.76 matches neither step.
        if (ctx.Ini)
            UpdateIspolStavka(*ctx.Ini);
        UpdateReportTemplates(14, 17, 4, *ctx.Ndi, ctx.ProgramFolder, errors);
    } else if (ver == u"5.5.10")
        UpdateReportTemplates(14, 17, 4, *ctx.Ndi, ctx.ProgramFolder, errors);
    else if (ver == u"5.7.3" && ctx.Ini)
        UpdateIspolOsnPokaz(*ctx.Ini);
}

void LoadVersionNames(const QString &ver, const TMigrationContext &ctx)
{
    QStringList ignored;
    QStringList &errors = ctx.Errors ? *ctx.Errors : ignored;
    LoadNamesFile(VersionNamesFile(ctx.ProgramFolder, ver, QStringLiteral("_vr.csv")), *ctx.Ndi2, TNamesTable::VidRab,
                  errors);
    // Both reloads run even if the version has no names file, since LoadNamesFile returns quietly
    // then. Work kinds are read again before the second file is loaded.
    if (ctx.ReloadWorkKinds)
        ctx.ReloadWorkKinds();
    LoadNamesFile(VersionNamesFile(ctx.ProgramFolder, ver, QStringLiteral("_ce.csv")), *ctx.Ndi2,
                  TNamesTable::ConstElem, errors);
    if (ctx.ReloadConstElements)
        ctx.ReloadConstElements();
}
