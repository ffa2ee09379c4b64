/*
 * Connects the program to its normative and projects databases and brings both to the expected
 * structure. TryConnect gets the two paths through Links, opens DB and then DBProj, starts the
 * keep-alive, upgrades the structure and loads the name lists. The shared statements run in the
 * default transactions of their databases, so the steps depend on those transactions being active.
 * Failures take two routes: a returned text for missing paths and the normative database, an
 * exception for later steps.
 */
#include "UdmData.h"

#include "IBLog.h"
#include "Translation.h"
#include "UFailureText.h"
#include "UpdateSQLs.h"

#include <QDir>

TdmData *dmData = nullptr;
QStringList stlSearchInDB;
QStringList stlSearchInDBObosnov;

namespace {

QString Text(const char *utf8) { return QString::fromUtf8(utf8); }

// Takes the engine's text from an EIBError, and what() read as UTF-8 from other exceptions.
QString MessageOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

void AddDocumentsDC(TIBSQL &sqProj)
{
    try {
        sqProj.Close();
        sqProj.SetSQL(QStringLiteral("ALTER TABLE DOCUMENTS ADD DC BLOB SUB_TYPE 0 SEGMENT SIZE 80"));
        sqProj.ExecQuery();
        sqProj.Close();
        sqProj.Transaction().CommitRetaining();
    } catch (const EIBError &) {
        // The column is there already.
        sqProj.Close();
    }
}

QString GetTempQVDir()
{
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// The transaction references and statements are bound to DB and DBProj, so both databases must be
// declared before them in the class.
TdmData::TdmData()
    : IBTransaction1(DB.DefaultTransaction()), TransProj(DBProj.DefaultTransaction()), Gen(DBProj), sq(DBProj),
      sqNdi(DB), sqProj(DBProj), sqNdi2(DB), sqGetFolderIndex(DB), sqGetKeffIndex(DB), FProjAccount(DefaultIBAccount())
{
    TempQVDir = GetTempQVDir();
}

TdmData::~TdmData()
{
    // Each database has its own try, so a failed close of DBProj is logged and DB is still closed.
    // An EIBError must not leave the destructor.
    for (TIBDatabase *db : {&DBProj, &DB}) {
        try {
            db->Close();
        } catch (const EIBError &e) {
            IBLog(QStringLiteral("Ошибка при закрытии базы данных ") + db->DatabaseName() + QStringLiteral(": ") + e.Message());
        }
    }
}

QString TdmData::TryConnect(const TPravaOfCurrentUser &prava)
{
    FUserNameDB = prava.username;
    FPwDB = prava.password;
    IBLog(QString(100, QLatin1Char('=')));
    IBLog(QStringLiteral("TryConnect"));

    // An unbound link gives an empty path, which is reported below just like an unknown database.
    const QString ndiPath = Links.GetPathToNdi
        ? Links.GetPathToNdi(prava.SrvName, prava.SrvIp, prava.CurNormativGUI, prava.PortIB)
        : QString();
    const QString projPath = Links.GetPathToProj
        ? Links.GetPathToProj(prava.SrvName, prava.SrvIp, prava.CurDom, prava.PortIB)
        : QString();
    if (ndiPath.trimmed().isEmpty())
        return Tr(Text("Ошибка при подключении к нормативной базе"));
    if (projPath.trimmed().isEmpty())
        return Tr(Text("Ошибка при подключении к базе проектов"));

    // Reached only when both paths are known; an earlier return leaves the search histories as
    // they were.
    stlSearchInDB.clear();
    stlSearchInDBObosnov.clear();

    IBLog(Text("Подключение к нормативной базе"));
    try {
        DB.Close();
        DB.SetAccount({FUserNameDB, FPwDB});
        DB.SetDatabaseName(ndiPath);
        DB.Open();
        if (!IBTransaction1.InTransaction())
            IBTransaction1.StartTransaction();
    } catch (const EIBError &e) {
        // Leaves DB closed after a failure at any step of the block, including the start of the
        // transaction. DBProj has not been touched yet.
        DB.ForceClose();
        IBLog(Text("ОШИБКА - Подключение к нормативной базе"));
        // Told as every database that does not open: the path tried, the
        // cause in the interface's words, the engine's reason.
        const QString text = DatabaseOpenFailureText(TDatabaseRole::Normative, e, ndiPath);
        IBLog(text);
        return text;
    }

    // A failure to open the projects database goes to the caller as it is.
    DBProj.Close();
    // The projects database is opened with FProjAccount, while the keep-alive started below logs
    // on with the user's account.
    DBProj.SetAccount(FProjAccount);
    DBProj.SetDatabaseName(projPath);
    DBProj.Open();
    DBProjAfterConnect();
    if (!TransProj.InTransaction())
        TransProj.StartTransaction();
    AddDocumentsDC(sqProj);
    // Checked again because AddDocumentsDC works in this transaction and UpdateSQLs follows on the
    // same statement.
    if (!TransProj.InTransaction())
        TransProj.StartTransaction();

    IBLog(Text("Перед изменением структуры БД"));
    try {
        // The specific handlers come before std::exception so that the failed steps reach the log.
        // The caller gets the same general message from all three.
        UpdateSQLs();
    } catch (const EDB_Normativ_Update &e) {
        IBLog(Text("ОШИБКА - при выполнении UpdateSQLs ") + QString::fromUtf8(e.what()));
        for (const QString &step : e.FailedSteps())
            IBLog(step);
        throw EdmDataConnect("Ошибка при выполнении запросов обновления базы данных");
    } catch (const EUpdateSQLsStep &e) {
        IBLog(Text("ОШИБКА - при выполнении UpdateSQLs ") + e.Message());
        IBLog(QStringLiteral("step ") + e.Step());
        throw EdmDataConnect("Ошибка при выполнении запросов обновления базы данных");
    } catch (const std::exception &e) {
        IBLog(Text("ОШИБКА - при выполнении UpdateSQLs ") + MessageOf(e));
        throw EdmDataConnect("Ошибка при выполнении запросов обновления базы данных");
    }
    IBLog(Text("После изменением структуры БД"));

    try {
        // An unbound loader is skipped; one that throws stops the connect, although both databases
        // stay open.
        if (Links.LoadProcentNames)
            Links.LoadProcentNames();
    } catch (const std::exception &e) {
        IBLog(Text("Ошибка при выполнеии LoadProcentNames ") + MessageOf(e));
        throw EdmDataConnect("Ошибка при выполнении запросов обновления базы данных");
    }
    try {
        if (Links.LoadConstElNames)
            Links.LoadConstElNames();
    } catch (const std::exception &e) {
        IBLog(Text("Ошибка при выполнении LoadConstElNames ") + MessageOf(e));
        throw EdmDataConnect("Ошибка при выполнении запросов обновления базы данных таблица CONSTELEM ");
    }

    if (Links.ShowDatabases)
        Links.ShowDatabases(DB.DatabaseName() + QLatin1Char(' ') + DBProj.DatabaseName());
    return {};
}

bool TdmData::TryReconnectToNormDB()
{
    try {
        // Reuses the path and account set by the last TryConnect, so it makes sense only after
        // one. On failure the caller must not count on DB being open.
        DB.ForceClose();
        DB.Open();
        IBTransaction1.StartTransaction();
        return true;
    } catch (const EIBError &) {
        return false;
    }
}

std::unique_ptr<TIBSQL> TdmData::IBSQL_dbNdiCreate() { return std::make_unique<TIBSQL>(DB); }

std::unique_ptr<TIBSQL> TdmData::IBSQL_dbProjCreate() { return std::make_unique<TIBSQL>(DBProj); }

// With a generator at 41, GEN_ID(..., 1) advances it and 42 is returned. Each call therefore uses
// up a value.
qint64 TdmData::Generate(const QString &sql)
{
    Gen.Close();
    Gen.SetSQL(sql);
    Gen.ExecQuery();
    if (Gen.Eof()) {
        // Closed before throwing, so the shared statement is not left open for the next call.
        Gen.Close();
        throw EIBError(QStringLiteral("The generator statement returned no row: ") + sql);
    }
    const qint64 value = Gen.Fields(0).AsInt64();
    Gen.Close();
    return value;
}

int TdmData::ProjectBuild() { return ReadProjectBuild(sqProj); }

bool TdmData::IsProjectBuildCorrect()
{
    sqProj.Close();
    sqProj.SetSQL(SelectProjectBuild);
    sqProj.ExecQuery();
    // NUM 63 gives true and 64 gives false. A missing row gives false here, whereas ProjectBuild
    // reports it as 0.
    const bool correct = !sqProj.Eof() && sqProj.Fields(0).AsInteger() < 64;
    sqProj.Close();
    return correct;
}

// The leading :: selects the free function; the plain name would find this member, which takes no
// arguments.
void TdmData::UpdateSQLs() { ::UpdateSQLs(sqNdi, sqProj); }

// Errors stop here because the keep-alive is optional: TryConnect carries on without it.
void TdmData::DBProjAfterConnect()
{
    try {
        if (Links.RestartKeepAlive)
            Links.RestartKeepAlive(DBProj.DatabaseName(), FUserNameDB, FPwDB);
    } catch (const std::exception &e) {
        IBLog(Text("Ошибка при выполнеии DBProjAfterConnect: ") + MessageOf(e));
    }
}
