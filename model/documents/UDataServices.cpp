/*
 * Serves index coefficients, lists stored in the ispol and options blobs, and new project rows
 * from the database, mostly through statements that TdmData owns and shares. Because those
 * statements are reused, each routine closes one before giving it new SQL, and closes it again
 * once the row has been read. The blob lists have two homes: a project's own row, and record 150
 * of the options table in the users database, which reading falls back to. Writes to the project
 * and options tables end in CommitRetaining, except in InsertProjectRow, which leaves the commit
 * to its caller.
 */
#include "UDataServices.h"

#include "IBSQL.h"
#include "Streams.h"
#include "UClassIspolBase.h"
#include "UClassKoefficent.h"
#include "UClassSmeta.h"
#include "Translation.h"
#include "UKoeffBase.h"
#include "UdmData.h"

namespace {

// Pairs of ДБН code and ДСТУ code. The lookup compares the first column exactly, case included, so
// a new pair must be spelt just as the code in koeff is.
const TDbnDSTUKoeffRec DbnDstuIndexKoeffRows[] = {
    {u"BDB8FE9E-AB91-4594-846A-EDBC4FF9C8F5", u"A4EA6FFB-6F1D-4233-9484-702140DF98C6"},
    {u"5C2791A9-740A-495B-9BB2-2EE74360257D", u"9DABDD30-FF85-4C9B-8925-71DA526BF540"},
    {u"6EBF5FD7-ADFF-490E-9914-3424B346E4BF", u"39A7584D-2E4E-4F55-902A-DC2D03B492D5"},
    {u"B78E973F-2C78-4601-8183-D4B8F0F85BB7", u"39AD71DD-C41D-49A2-A5AF-3B25701E2A49"},
    {u"C34B734E-52CB-48CD-9B3C-343E66902F8D", u"E851FBA0-F3CE-44C8-80BE-E1F1A1F7FAC8"},
    {u"E196669D-6149-4BA8-A3DB-BB033966C9FE", u"00DD2AC8-0A1F-45E6-B7B7-65BD4FBC2AEC"},
    {u"02850A44-BE68-4D96-B391-6890B87504E9", u"1556733B-D152-4ADD-B895-74DD3C814588"},
    {u"1149E13C-6B82-4215-B71F-75A212E7AB1D", u"647E375C-05DC-4A4A-A91C-FABCF97CD00C"},
    {u"DC121A84-C974-4C62-82C0-7850152F7EB2", u"CFD6B94A-2D1C-402C-855F-E51DBAE47FAD"},
    {u"D282CA37-B2F7-4F8B-93DA-470E6CF4E72D", u"C7BBAC6C-D452-434D-86BE-E7955C3EE96B"},
    {u"BF25E622-1E79-446D-921A-F51432510EFD", u"302E3260-0DA2-4652-AAA0-976842B8C93E"},
    {u"7D8DEF53-4DA6-49BC-87A8-AEF634B87A2F", u"04BD049D-A9A9-4912-BDA4-4FE5B0736576"},
    {u"22FAAB86-893C-438E-98D1-BB0E1A0473BB", u"02751E95-DAFF-4CD5-9D12-E465BA28E57A"},
    {u"FDEAD264-0CBD-429C-B7FF-2E8DDD686EA2", u"746120A6-52A7-49E3-B92F-333C2C3E23C5"},
    {u"5D171FD3-B6D9-4CFD-9784-CEB94D102FAE", u"92D21078-D019-47F1-BDA8-C57B2C2E76B2"},
    {u"F45ABB57-38BD-4E12-A468-8A0EB0D1FCEF", u"CD0EDF51-A483-4108-83DE-2254034944E6"},
};

// The current set's folder row on sqGetFolderIndex; false when none.
bool OpenCurrentFolder(TdmData &dm)
{
    TIBSQL &q = dm.sqGetFolderIndex;
    q.Close();
    q.SetSQL(QStringLiteral("select * from koeff where (kind = 201) and (fl_current = 1) and (codepar = :codepar)"));
    q.ParamByName(QStringLiteral("codepar")).SetString(KoeffRootCode);
    q.ExecQuery();
    // On success the statement stays open on the row, because the callers read their fields from
    // it; they must close it themselves.
    if (!q.Eof())
        return true;
    q.Close();
    return false;
}

// The list from the first row's blob of the query; false when it has no row.
bool LoadFirstRow(TIBSQL &q, TCollIspolBase &list)
{
    q.ExecQuery();
    if (q.Eof()) {
        q.Close();
        return false;
    }
    // The bytes are taken out before Close, since the row's fields belong to the open cursor;
    // parsing then needs only the memory stream.
    TMemoryStream stored(q.Fields(0).AsBytes());
    q.Close();
    list.LoadFromStream(stored);
    return true;
}

// The ДСТУ counterpart of a ДБН index coefficient; empty when none.
QString DstuCounterpart(const QString &code)
{
    // Works in one direction only: BDB8FE9E-… gives A4EA6FFB-…, while A4EA6FFB-… itself gives an
    // empty string, which the caller takes as "keep the coefficient as it is".
    for (const TDbnDSTUKoeffRec &r : DbnDstuIndexKoeffArr)
        if (code == QStringView(r.DBNKoeff))
            return QString::fromUtf16(r.DSTUKoeff);
    return QString();
}

} // namespace

// The span takes its length from the array, so a pair added to the table is searched without any
// other change.
const std::span<const TDbnDSTUKoeffRec> DbnDstuIndexKoeffArr{DbnDstuIndexKoeffRows};

// Cleared first, so an empty code tells the caller that no folder is marked current.
void GetDefaultIndexKoefFolderCode(TdmData &dm, QString &code)
{
    code.clear();
    if (!OpenCurrentFolder(dm))
        return;
    code = dm.sqGetFolderIndex.FieldByName(QStringLiteral("CODE")).AsString().trimmed();
    dm.sqGetFolderIndex.Close();
}

void GetDefaultIndexKoefFolderName(TdmData &dm, int Lang, QString &name)
{
    name.clear();
    if (!OpenCurrentFolder(dm))
        return;
    std::unique_ptr<TKoefficent> folder;
    // The statement is shared, so it is closed on the failure path too before the exception goes
    // on to the caller.
    try {
        folder = CreateKoeffFromBase(dm.sqGetFolderIndex);
    } catch (...) {
        dm.sqGetFolderIndex.Close();
        throw;
    }
    dm.sqGetFolderIndex.Close();
    // Lang 1 picks the second name; every other value falls back to the first.
    name = folder->Name[Lang == 1 ? 1 : 0];
}

// Gives the current index coefficients in the order of num; with TypeDSTU 1, those that have a
// pair in the table take the content of their ДСТУ counterpart. Other values of TypeDSTU leave the
// rows as read.
std::unique_ptr<TCollKoefficent> GetDefaultIndexKoefList(TdmData &dm, int TypeDSTU)
{
    auto list = std::make_unique<TCollKoefficent>(QStringLiteral("К"));
    TIBSQL &q = dm.sqGetKeffIndex;
    q.Close();
    q.SetSQL(QStringLiteral(" select * from koeff  where kind = 200 and fl_current = 1  order by num "));
    // All rows are collected and the cursor closed before any counterpart is loaded, so the second
    // lookup on sqNdi never runs in the middle of this fetch.
    std::vector<std::unique_ptr<TKoefficent>> read;
    try {
        for (q.ExecQuery(); !q.Eof(); q.Next())
            read.push_back(CreateKoeffFromBase(q));
        q.Close();
        for (std::unique_ptr<TKoefficent> &k : read) {
            const QString dstu = TypeDSTU == 1 ? DstuCounterpart(k->Code) : QString();
            if (!dstu.isEmpty()) {
                std::unique_ptr<TKoefficent> counterpart;
                LoadKoeffFromBase(dm.sqNdi, dstu, counterpart);
                // The counterpart is copied into the entry already read, which therefore keeps its
                // place in the list.
                k->AssignKoef(*counterpart);
            }
            list->Add(std::move(k));
        }
    } catch (...) {
        q.Close();
        throw;
    }
    return list;
}

// The result of the read is not passed on: when neither source has a row, the caller gets the list
// just as its constructor made it.
std::unique_ptr<TCollIspolBase> LoadIspolsFromBase(TdmData &dm, bool WithDb, const QString &ProjGUID,
                                                   int32_t TypeDSTU)
{
    auto list = std::make_unique<TCollIspolBase>(TypeDSTU);
    ReadIspolsFromBase(dm, WithDb, ProjGUID, *list);
    return list;
}

// Tries the project's own list first, then the common one; false means that no row was found and
// the list was not touched. WithDb true skips the project even when a GUID is given.
bool ReadIspolsFromBase(TdmData &dm, bool WithDb, const QString &ProjGUID, TCollIspolBase &list)
{
    if (!ProjGUID.isEmpty() && !WithDb) {
        TIBSQL &q = dm.sq;
        q.Close();
        // A project whose ispol is NULL yields no row here, and so falls through to the common
        // list instead of loading an empty blob.
        q.SetSQL(QStringLiteral("select ispol from PROJECTS where (GUID = :GUID)  and (ispol is not null)"));
        q.ParamByName(QStringLiteral("GUID")).SetString(ProjGUID);
        if (LoadFirstRow(q, list))
            return true;
    }
    TIBDatabase *users = dm.Links.UsersDatabase ? dm.Links.UsersDatabase() : nullptr;
    if (!users || !users->Connected())
        return false;
    TIBSQL q(*users);
    q.SetSQL(QStringLiteral("select znach from options where code = 150"));
    return LoadFirstRow(q, list);
}

// A non-empty GUID writes to that project's row only; an empty one writes the common list.
void SaveIspolsToBase(TdmData &dm, const QString &ProjGUID, const TCollIspolBase &list)
{
    TMemoryStream stored;
    list.SaveToStream(stored);
    if (!ProjGUID.isEmpty()) {
        TIBSQL &q = dm.sq;
        q.Close();
        q.SetSQL(QStringLiteral("update PROJECTS set ispol = :ispol where (GUID = :GUID)"));
        q.ParamByName(QStringLiteral("ispol")).SetBytes(stored.Bytes());
        q.ParamByName(QStringLiteral("GUID")).SetString(ProjGUID);
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
        return;
    }
    // Unlike the read, which just returns false without a users database, a save throws, so that
    // the user's changes are not lost silently.
    TIBDatabase *users = dm.Links.UsersDatabase ? dm.Links.UsersDatabase() : nullptr;
    if (!users || !users->Connected())
        throw EdmDataConnect(Tr(QStringLiteral("Нет соединения с базой пользователей.")).toStdString());
    TIBSQL q(*users);
    q.SetSQL(QStringLiteral("select * from options where code = 150"));
    q.ExecQuery();
    // Whether record 150 exists decides between update and insert, so the first save creates it
    // and later ones overwrite it.
    const bool exists = !q.Eof();
    q.Close();
    q.SetSQL(exists ? QStringLiteral("update options set znach = :znach where code = 150")
                    : QStringLiteral("insert into options (code, znach) values (150, :znach)"));
    q.ParamByName(QStringLiteral("znach")).SetBytes(stored.Bytes());
    q.ExecQuery();
    q.Close();
    q.Transaction().CommitRetaining();
}

// Runs the insert without committing, which lets a caller join it with further statements in one
// transaction. EditDate is the present moment, while the creation date comes from the caller.
void InsertProjectRow(TIBSQL &q, const TInsertProjectRow &Proj, int32_t CodePar, const QString &OwnerName,
                      const QDateTime &CreateDate)
{
    TMemoryStream ispol;
    if (Proj.CollIspBase)
        Proj.CollIspBase->SaveToStream(ispol);
    q.Close();
    q.SetSQL(QStringLiteral("insert into projects (Guid,Codepar,Num,Name,TypePrg,EditDate,comment,shifr,createdate,"
                            "ownername,ispol) values (:Guid,:Codepar,:Num,:Name,:TypePrg,:EditDate,:comment,:shifr,"
                            ":createdate,:ownername,:ispol)"));
    q.ParamByName(QStringLiteral("Guid")).SetString(Proj.Guid);
    q.ParamByName(QStringLiteral("Codepar")).SetInteger(CodePar);
    q.ParamByName(QStringLiteral("Num")).SetInteger(Proj.NumInBase);
    q.ParamByName(QStringLiteral("Name")).SetString(Proj.Name);
    q.ParamByName(QStringLiteral("TypePrg")).SetInteger(Proj.TypeSmeta);
    q.ParamByName(QStringLiteral("EditDate")).SetDateTime(QDateTime::currentDateTime());
    q.ParamByName(QStringLiteral("comment")).SetString(Proj.ProjComment);
    q.ParamByName(QStringLiteral("shifr")).SetString(Proj.Num_);
    q.ParamByName(QStringLiteral("createdate")).SetDateTime(CreateDate);
    q.ParamByName(QStringLiteral("ownername")).SetString(OwnerName);
    // No list is stored as NULL rather than as an empty blob; ReadIspolsFromBase relies on this to
    // give such a project the common list.
    if (Proj.CollIspBase)
        q.ParamByName(QStringLiteral("ispol")).SetBytes(ispol.Bytes());
    else
        q.ParamByName(QStringLiteral("ispol")).SetNull();
    q.ExecQuery();
    q.Close();
}

void InsertProject(TdmData &dm, TInsertProjectRow &Proj, int32_t CodePar, int32_t Num, const QString &OwnerName,
                   const QDateTime &CreateDate)
{
    // Num -1 asks for the next free number: with a highest number of 41 the project gets 42.
    // Otherwise NumInBase stays as the caller filled it.
    if (Num == -1)
        Proj.NumInBase = dm.GetProjectMaxNumber() + 1;
    TIBSQL &q = dm.sqProj;
    InsertProjectRow(q, Proj, CodePar, OwnerName, CreateDate);

    // The project also gets a row in documents with its own GUID as both guid and parent. The
    // commit follows both inserts, so a failure in the second one leaves the project row
    // uncommitted.
    q.SetSQL(QStringLiteral("insert into documents (guid, parent, state, typedoc) values (:guid, :parent, 0, -1)"));
    q.ParamByName(QStringLiteral("guid")).SetString(Proj.Guid);
    q.ParamByName(QStringLiteral("parent")).SetString(Proj.Guid);
    q.ExecQuery();
    q.Close();
    dm.TransProj.CommitRetaining();
}

TInsertProjectRow InsertProjectRowOf(const TCollSmetaDocument &Proj)
{
    TInsertProjectRow row;
    row.Guid = Proj.Guid;
    row.NumInBase = Proj.NumInBase;
    row.Name = Proj.Name;
    row.TypeSmeta = Proj.FTypeSmeta;
    row.ProjComment = Proj.ProjComment;
    row.Num_ = Proj.Num;
    // Only a borrowed pointer: the row must not be used after Proj or its list is gone.
    row.CollIspBase = Proj.CollIspBase.get();
    return row;
}

void InsertProject(TdmData &dm, TCollSmetaDocument &Proj, int32_t CodePar, int32_t Num, const QString &OwnerName,
                   const QDateTime &CreateDate)
{
    TInsertProjectRow row = InsertProjectRowOf(Proj);
    InsertProject(dm, row, CodePar, Num, OwnerName, CreateDate);
    // The number may have been assigned during the insert, so it is copied back; if the insert
    // throws, Proj keeps its old number.
    Proj.NumInBase = row.NumInBase;
}
