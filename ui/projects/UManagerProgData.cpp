/*
 * Reads and changes the folder tree and the project listings of the projects database. Changes run
 * in InOneTransaction, so a command applies as a whole or not at all; RenameProject instead hands
 * its row update to the document's SaveToBase. Folder listings and searches both go through
 * ReadProjects, which filters the rows and orders them in memory, using key room that the object
 * keeps between calls; one object must therefore not run two listings at the same time. Sending to
 * the bin only moves rows below it and sets ISDEL, while the delete methods remove projects
 * together with their dependent rows.
 */
#include "UManagerProgData.h"

#include "IBDatabase.h"
#include "IBSQL.h"
#include "Util.h"
#include "UdmData.h"
#include "UClassSmeta.h"
#include "Translation.h"
#include "Win1251.h"

#include <algorithm>
#include <functional>

namespace {

// PROJECTS rows with this GUID are kept out of folder listings and searches.
const QString MarkerGuid = QStringLiteral("00000000-0000-0000-0000-000000000000");

// RootFrom reads these columns by name, so their order is free, but each one it asks for must stay
// in the list.
const QString FolderColumns = QStringLiteral("select CODEPAR, CODESELF, NAME, MODE, OWNER, OWNERCODE from FOLDERS ");

// ProjectFrom and the order column in ReadProjects go by place, from P.GUID at 0 to P.SUM_DC at
// 10; a column put in the middle would shift both.
const QString ProjectColumns =
    QStringLiteral("select P.GUID, P.CODEPAR, P.NUM, P.NAME, P.COMMENT, P.EDITDATE, P.SHIFR, P.CREATEDATE, "
                   "P.OWNERNAME, P.SUM_ALL, P.SUM_DC from PROJECTS P ");

// Runs the work in a transaction of its own: committed when it returns,
// rolled back when it raises (the first failure is passed on).
void InOneTransaction(TIBDatabase &db, const std::function<void(TIBSQL &)> &work)
{
    TIBTransaction transaction(db);
    TIBSQL q(db, transaction);
    transaction.StartTransaction();
    try {
        work(q);
        q.Close();
        // A Commit that throws also lands in the handler below and is rolled back.
        transaction.Commit();
    } catch (...) {
        q.Close();
        try {
            transaction.Rollback();
        } catch (const std::exception &) {
            // The first failure is the one to report.
        }
        // The inner handler has ended by now, so this rethrows the failure of the work and not
        // that of the rollback.
        throw;
    }
}

// Runs one statement on a query that may have been used before: it closes the old cursor, sets the
// text, and only then binds, as the parameters belong to the new text. Without bind the statement
// must have no parameters.
void Exec(TIBSQL &q, const QString &sql, const std::function<void(TIBSQL &)> &bind = {})
{
    q.Close();
    q.SetSQL(sql);
    if (bind)
        bind(q);
    q.ExecQuery();
    q.Close();
}

bool Contains(const QString &where, const QString &upperText)
{
    // Only the searched text is upper-cased here; upperText must already have gone through
    // UpperWin1251, or lower-case letters in it would not match.
    return UpperWin1251(where).contains(upperText);
}

enum class TOrderKind { Number, Date, Text };

// Firebird's sort key of a WIN1251 text: its bytes without trailing blanks.
bool TextBefore(const QByteArray &a, const QByteArray &b)
{
    const auto bare = [](const QByteArray &t) {
        qsizetype n = t.size();
        while (n > 0 && t[n - 1] == ' ')
            --n;
        return QByteArrayView(t.constData(), n);
    };
    const QByteArrayView x = bare(a), y = bare(b);
    // The bytes are compared as unsigned: in WIN1251 the Cyrillic capital А is 192, which a signed
    // char holds as -64, and it would then sort before all Latin letters.
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
        return static_cast<unsigned char>(c) < static_cast<unsigned char>(d);
    });
}

} // namespace

// Searches depth first, this node included. The pointer belongs to the tree and is valid only as
// long as the tree is; an unknown code gives nullptr.
TFolderNode *TFolderNode::Find(int32_t code)
{
    if (Data.CodeSelf == code)
        return this;
    for (auto &child : Children)
        if (TFolderNode *found = child->Find(code))
            return found;
    return nullptr;
}

bool ProjectMatchesSearch(const CDataProject &project, const QString &text, int area)
{
    // An empty text would be contained in everything, so it is made to match nothing.
    if (text.isEmpty())
        return false;
    const QString upper = UpperWin1251(text);
    // A sum search is a lower limit, not an equality: "1000" finds projects with either total at
    // 1000 or more. Text that does not convert to a number finds nothing by sum.
    const auto sumTest = [&] {
        double value = 0;
        if (!ConvertFloatStr3(text, value))
            return false;
        return project.SummaAll >= value || project.SUM_DC >= value;
    };
    switch (area) {
    case saEverywhere:
        // Numbers are matched as text, so "12" finds 12, 112 and 120. A numeric text also runs the
        // sum test here, which can bring in projects that do not contain it anywhere.
        return Contains(project.Name, upper) || Contains(project.Shifr, upper) ||
               QString::number(project.Num).contains(upper) || Contains(project.Comment, upper) || sumTest();
    case saName:
        return Contains(project.Name, upper);
    case saShifr:
        return Contains(project.Shifr, upper);
    case saNum:
        return QString::number(project.Num).contains(upper);
    case saSum:
        return sumTest();
    case saComment:
        return Contains(project.Comment, upper);
    default:
        return false;
    }
}

// Derives which commands are available from the kind of the open folder and the selected one. With
// nothing selected, the commands on a folder itself stay off, while those that depend only on
// curFolderType are still decided.
TManagerCommands ManagerCommands(int curFolderType, const CDataFolder *selected)
{
    const bool pseudo = curFolderType == FolderSearchResults || curFolderType == FolderRecentProjects;
    const int par = selected ? selected->CodePar : 0;
    // A root is told by its parent code, which is one of the three kinds rather than the code of a
    // real folder.
    const bool root = par == FolderPrivate || par == FolderRecycled || par == FolderCommon;
    TManagerCommands c;
    // The bin's own root has the parent code FolderRecycled, so it cannot be recovered, only the
    // folders below it.
    c.FolderRecover = curFolderType == FolderRecycled && selected && par != FolderRecycled;
    c.FolderMoveDelete = selected && !root && !pseudo;
    // The common root may be renamed, although as a root it can be neither moved nor deleted.
    c.FolderRename = selected && (!root || par == FolderCommon) && !pseudo;
    c.FolderArchive = !pseudo;
    c.CreatePaste = !pseudo && curFolderType != FolderRecycled;
    c.ProjectModifyDelete = !pseudo;
    c.ProjectRecover = curFolderType == FolderRecycled;
    c.TrashClearVisible = curFolderType == FolderRecycled;
    c.HistoryClearVisible = curFolderType == FolderRecentProjects;
    c.ProjectMove = curFolderType != FolderRecycled;
    return c;
}

// Makes a typed name fit for storing: apostrophes become backticks and each "_%" becomes two
// blanks. The last trim is needed because that replacement can leave blanks at the ends: "Plan_%"
// turns into "Plan" plus two blanks and ends as "Plan". The result can be empty.
QString NormaliseManagerName(const QString &text)
{
    QString name = text.trimmed();
    name.replace(QLatin1Char('\''), QLatin1Char('`'));
    name = name.trimmed();
    name.replace(QStringLiteral("_%"), QStringLiteral("  "));
    return name.trimmed();
}

// The projects' values in the column of a listing's order by their places
// as read, as the engine's ORDER BY takes them: NULL before every value;
// numbers and dates by value; texts by their stored bytes without trailing
// blanks, a text before every longer one that begins with it ("A" and "A "
// are equal; "A" comes before "A" followed by a tab, and the empty text
// before every other). And the permutation that orders them.
struct TManagerProgData::TListRoom {
    // Null, Number and Text run in parallel by place and do not shrink between listings, so places
    // past the current count hold old keys. Text grows only in listings ordered by a text.
    std::vector<char> Null;
    std::vector<double> Number;
    std::vector<QByteArray> Text;
    std::vector<uint32_t> At;

    // The key of the place from the field.
    void Set(size_t place, const TIBField &field, TOrderKind kind)
    {
        // Places come in sequence, so a place either exists from an earlier listing or is the next
        // one to append. Text can lag behind: after a listing of 10 rows by number it may be empty
        // while Null has 10 places, and a listing by name then grows it from place 0.
        if (place == Null.size()) {
            Null.emplace_back();
            Number.emplace_back();
            if (kind == TOrderKind::Text)
                Text.resize(Null.size());
        } else if (kind == TOrderKind::Text && place >= Text.size()) {
            Text.resize(place + 1);
        }
        Null[place] = field.IsNull();
        // The old value may stay behind a NULL, as Before looks at Null first.
        if (Null[place])
            return;
        if (kind == TOrderKind::Text) {
            Text[place] = field.AsBytes();
        } else if (kind == TOrderKind::Date) {
            // By the stored date and time, whatever the local time zone.
            const QDateTime at = field.AsDateTime();
            // Milliseconds counted from Julian day 0. A present-day date is near 2,460,000 days,
            // about 2.1e14 ms, well below 2^53, so the double holds it exactly.
            Number[place] =
                static_cast<double>(at.date().toJulianDay()) * 86400000.0 + at.time().msecsSinceStartOfDay();
        } else {
            Number[place] = field.AsDouble();
        }
    }

    bool Before(size_t a, size_t b, TOrderKind kind) const
    {
        // Two NULLs are equal: neither comes before the other, and the read order decides between
        // them.
        if (Null[a] || Null[b])
            return Null[a] && !Null[b];
        if (kind == TOrderKind::Text)
            return TextBefore(Text[a], Text[b]);
        return Number[a] < Number[b];
    }
};

TManagerProgData::TManagerProgData(TIBDatabase &db, TManagerUser user)
    : FDb(db), FUser(std::move(user)), FListRoom(std::make_unique<TListRoom>())
{
}

// Defined here because the unique_ptr to TListRoom can be destroyed only where that type is
// complete.
TManagerProgData::~TManagerProgData() = default;

// Builds a node from the current row, for roots and for lower folders alike. The query must stand
// on a row selected with FolderColumns; children and IsEmpty are left to LoadChildren.
std::unique_ptr<TFolderNode> TManagerProgData::RootFrom(TIBSQL &q)
{
    auto node = std::make_unique<TFolderNode>();
    node->Data.CodePar = q.FieldByName(QStringLiteral("CODEPAR")).AsInteger();
    node->Data.CodeSelf = q.FieldByName(QStringLiteral("CODESELF")).AsInteger();
    node->Data.Mode = q.FieldByName(QStringLiteral("MODE")).AsInteger();
    node->Data.Owner = q.FieldByName(QStringLiteral("OWNER")).AsString();
    node->Data.UCode = q.FieldByName(QStringLiteral("OWNERCODE")).AsInteger();
    node->Text = q.FieldByName(QStringLiteral("NAME")).AsString().trimmed();
    return node;
}

void TManagerProgData::LoadChildren(TFolderNode &node)
{
    {
        // The block ends the query before the recursion starts, so a deep tree does not hold one
        // open cursor per level.
        TIBSQL q(FDb);
        q.SetSQL(FolderColumns + QStringLiteral("where CODEPAR = :code order by NAME"));
        q.ParamByName(QStringLiteral("code")).SetInteger(node.Data.CodeSelf);
        for (q.ExecQuery(); !q.Eof(); q.Next())
            node.Children.push_back(RootFrom(q));
    }
    // Here empty means without subfolders; projects are not looked at. LoadFolderRoots refines
    // this for the bin alone.
    node.Data.IsEmpty = node.Children.empty();
    for (auto &child : node.Children)
        LoadChildren(*child);
}

// Returns the private roots first, then the common root and the user's bin, where these exist. An
// administrator gets the private roots of all owners, another user only those with the own code;
// the bin is the user's own in both cases.
std::vector<std::unique_ptr<TFolderNode>> TManagerProgData::LoadFolderRoots()
{
    std::vector<std::unique_ptr<TFolderNode>> roots;
    TIBSQL q(FDb);
    // Private roots.
    q.SetSQL(FolderColumns + QStringLiteral("where CODEPAR = 1") +
             (FUser.IsAdmin ? QString() : QStringLiteral(" and OWNERCODE = :owner")) + QStringLiteral(" order by NAME"));
    if (!FUser.IsAdmin)
        q.ParamByName(QStringLiteral("owner")).SetInteger(FUser.UCode);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        auto root = RootFrom(q);
        // A root whose owner is known is titled by that user's name; otherwise the stored folder
        // name stays.
        const auto name = FUser.UserNames.constFind(root->Data.UCode);
        if (name != FUser.UserNames.constEnd())
            root->Text = Tr(QStringLiteral("Проекты")) + QStringLiteral(" - ") + name.value();
        roots.push_back(std::move(root));
    }
    q.Close();
    // The common root, then the user's bin: the first row of each.
    q.SetSQL(FolderColumns + QStringLiteral("where CODEPAR = 3 order by NAME"));
    q.ExecQuery();
    if (!q.Eof())
        roots.push_back(RootFrom(q));
    q.Close();
    q.SetSQL(FolderColumns + QStringLiteral("where CODEPAR = 2 and OWNERCODE = :owner order by NAME"));
    q.ParamByName(QStringLiteral("owner")).SetInteger(FUser.UCode);
    q.ExecQuery();
    TFolderNode *bin = nullptr;
    if (!q.Eof()) {
        roots.push_back(RootFrom(q));
        // Points to the node itself, which the unique_ptr owns, so it stays valid even if the
        // vector of roots moves its elements.
        bin = roots.back().get();
    }
    q.Close();

    // Below the bin every folder it holds is listed, whoever owns it: a
    // common folder sent there must stay reachable to be restored.
    for (auto &root : roots)
        LoadChildren(*root);
    // A bin without subfolders may still hold projects directly, so they are counted before it is
    // called empty.
    if (bin && bin->Data.IsEmpty) {
        q.SetSQL(QStringLiteral("select count(*) from PROJECTS where CODEPAR = :code"));
        q.ParamByName(QStringLiteral("code")).SetInteger(bin->Data.CodeSelf);
        q.ExecQuery();
        bin->Data.IsEmpty = q.Fields(0).AsInteger() == 0;
        q.Close();
    }
    return roots;
}

// Reads by place in ProjectColumns. A NULL date leaves the member at its default and a NULL sum
// becomes 0; ReadProjects takes its order key from the field instead, so there a NULL sum still
// sorts before a real 0.
CDataProject TManagerProgData::ProjectFrom(TIBSQL &q) const
{
    CDataProject p;
    p.Guid = q.Fields(0).AsString().trimmed();
    p.CodePar = q.Fields(1).AsInteger();
    p.Num = q.Fields(2).AsInteger();
    p.Name = q.Fields(3).AsString();
    p.Comment = q.Fields(4).AsString();
    if (!q.Fields(5).IsNull())
        p.EditDate = q.Fields(5).AsDateTime();
    p.Shifr = q.Fields(6).AsString();
    if (!q.Fields(7).IsNull())
        p.CreateDate = q.Fields(7).AsDateTime();
    p.OwnerName = q.Fields(8).AsString();
    p.SummaAll = q.Fields(9).IsNull() ? 0 : q.Fields(9).AsDouble();
    p.SUM_DC = q.Fields(10).IsNull() ? 0 : q.Fields(10).AsDouble();
    p.Cenalevel = -1;
    return p;
}

// Firebird 3 sorts whole rows, every column at its declared width: with the
// 4 000 characters of COMMENT, ordering a folder of 5 000 projects pushes
// some 27 MB through the sort, more than reading the rows costs, and a
// search would sort every project to order its few hits. So the rows are
// read unsorted and the kept ones are put in the engine's order of the
// column here (TListRoom::Before); rows equal in it keep their read order.
//
// Nothing of a listing's size is taken afresh from the memory allocator or
// handed back to it: the records go into the list's own places (moved in
// over the records there, whose texts are freed as the new ones come),
// their order keys and their permutation into room kept from the last
// listing, and the order is made by moving the records round the cycles of
// the permutation. Blocks of megabytes taken and freed at every listing (the
// list grown row by row, or built in a second list in order, and the
// temporary room of a stable sort) left the allocator free stretches that
// it gave back to the system or kept as the heap happened to lie.
void TManagerProgData::ReadProjects(const QString &fromWhere, TProjectOrder order,
                                    const std::function<void(TIBSQL &)> &bind,
                                    const std::function<bool(const CDataProject &)> &keep,
                                    std::vector<CDataProject> &rows)
{
    // The column of the order, by its place in ProjectColumns; -1: none.
    int column = -1;
    TOrderKind kind = TOrderKind::Number;
    // poNone orders by number just as poNum does; only poOther leaves the rows as they were read.
    switch (order) {
    case poNone:
    case poNum: column = 2; break;
    case poName: column = 3, kind = TOrderKind::Text; break;
    case poShifr: column = 6, kind = TOrderKind::Text; break;
    case poSumAll: column = 9; break;
    case poEditDate: column = 5, kind = TOrderKind::Date; break;
    case poOther: break;
    }
    TListRoom &room = *FListRoom;
    size_t count = 0;
    try {
        TIBSQL q(FDb);
        q.SetSQL(ProjectColumns + fromWhere);
        bind(q);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            // count is the number of rows kept so far and also the place of the next one. A
            // refused row does not advance it and is overwritten: of rows A, B, C with B refused,
            // A stays at 0, B is put at 1 and C replaces it there.
            if (count == rows.size())
                rows.emplace_back();
            CDataProject &p = rows[count];
            p = ProjectFrom(q);
            if (keep && !keep(p))
                continue;
            // Set only for a kept row and before count moves on, so that a key and its record
            // share one place.
            if (column >= 0)
                room.Set(count, q.Fields(column), kind);
            ++count;
        }
        q.Close();
    } catch (...) {
        // By now the list may mix new records with those of the previous listing, so a failed read
        // hands back none of them.
        rows.clear();
        throw;
    }
    // Drops what is left of a longer earlier listing, and a last row that was read but refused.
    rows.erase(rows.begin() + std::ptrdiff_t(count), rows.end());
    if (column < 0 || count < 2)
        return;
    // The permutation: at[i] is the read place of the record that goes to
    // place i; equal keys in read order.
    std::vector<uint32_t> &at = room.At;
    at.resize(count);
    for (size_t i = 0; i < count; ++i)
        at[i] = uint32_t(i);
    // std::sort does not keep equal elements in order by itself; comparing the read places on a
    // tie does that without the extra room of a stable sort.
    std::sort(at.begin(), at.end(), [&](uint32_t a, uint32_t b) {
        if (room.Before(a, b, kind))
            return true;
        // Reached when a is not before b; if b is not before a either, the keys are equal and the
        // lower read place wins.
        return !room.Before(b, a, kind) && a < b;
    });
    for (size_t i = 0; i < count; ++i) {
        // Either the record was in its place from the start or an earlier cycle has settled it.
        if (at[i] == i)
            continue;
        // Follows one cycle, with its first record held aside. For rows A, B, C and at = {2, 0,
        // 1}: A is lifted out, C moves to 0, B moves to 2, and the cycle is back at 0, so A goes
        // to 1, giving C, A, B.
        CDataProject first = std::move(rows[i]);
        size_t to = i;
        for (size_t from = at[to]; from != i; from = at[to]) {
            rows[to] = std::move(rows[from]);
            // Marks the place as settled, so that the outer loop does not run the same cycle
            // again.
            at[to] = uint32_t(to);
            to = from;
        }
        rows[to] = std::move(first);
        at[to] = uint32_t(to);
    }
}

std::vector<CDataProject> TManagerProgData::ProjectsOfFolder(int32_t code, TProjectOrder order)
{
    std::vector<CDataProject> rows;
    ProjectsOfFolder(code, order, rows);
    return rows;
}

// Replaces the content of rows. Passing the same vector at each refresh lets its places be reused;
// the empty filter keeps every row read.
void TManagerProgData::ProjectsOfFolder(int32_t code, TProjectOrder order, std::vector<CDataProject> &rows)
{
    ReadProjects(
        QStringLiteral("where P.CODEPAR = :code and P.GUID <> :marker"), order,
        [&](TIBSQL &q) {
            q.ParamByName(QStringLiteral("code")).SetInteger(code);
            q.ParamByName(QStringLiteral("marker")).SetString(MarkerGuid);
        },
        {}, rows);
}

std::vector<CDataProject> TManagerProgData::SearchProjects(const QString &text, int area, TProjectOrder order)
{
    std::vector<CDataProject> rows;
    SearchProjects(text, area, order, rows);
    return rows;
}

void TManagerProgData::SearchProjects(const QString &text, int area, TProjectOrder order,
                                      std::vector<CDataProject> &rows)
{
    // Answered without a query, as no project would match an empty text.
    if (text.isEmpty()) {
        rows.clear();
        return;
    }
    // The query limits only whose folders are seen: a user who is not an administrator gets the
    // own ones and those with OWNERCODE -1. The text is compared afterwards by
    // ProjectMatchesSearch. The inner join also leaves out projects whose folder has no row.
    ReadProjects(
        QStringLiteral("join FOLDERS F on P.CODEPAR = F.CODESELF where P.GUID <> :marker") +
            (FUser.IsAdmin ? QString() : QStringLiteral(" and (F.OWNERCODE = :owner or F.OWNERCODE = -1)")),
        order,
        [&](TIBSQL &q) {
            q.ParamByName(QStringLiteral("marker")).SetString(MarkerGuid);
            if (!FUser.IsAdmin)
                q.ParamByName(QStringLiteral("owner")).SetInteger(FUser.UCode);
        },
        [&](const CDataProject &p) { return ProjectMatchesSearch(p, text, area); }, rows);
}

// Creates the folder below parent and returns its new code. The owner code is inherited from the
// parent, while OWNER takes the name of the current user, so the two may refer to different users
// below a common folder.
int32_t TManagerProgData::CreateFolder(const CDataFolder &parent, const QString &name, bool refuseDuplicate)
{
    int32_t code = 0;
    InOneTransaction(FDb, [&](TIBSQL &q) {
        if (refuseDuplicate) {
            // Compares the exact name, and only among the direct subfolders of the parent; the
            // throw rolls the transaction back before a code is drawn.
            q.SetSQL(QStringLiteral("select count(*) from FOLDERS where CODEPAR = :codepar and NAME = :name"));
            q.ParamByName(QStringLiteral("codepar")).SetInteger(parent.CodeSelf);
            q.ParamByName(QStringLiteral("name")).SetString(name);
            q.ExecQuery();
            const bool exists = q.Fields(0).AsInteger() > 0;
            q.Close();
            if (exists)
                throw EFolderDuplicate(name.toStdString());
        }
        // RDB$DATABASE has one row, so the generator steps once. Generators stand outside
        // transactions: after a rollback the drawn code is not given out again and leaves a gap.
        q.SetSQL(QStringLiteral("Select GEN_ID(GEN_FOLDERS, 1) FROM RDB$DATABASE"));
        q.ExecQuery();
        code = q.Fields(0).AsInteger();
        q.Close();
        Exec(q,
             QStringLiteral("insert into FOLDERS (CODEPAR, CODESELF, NAME, MODE, OWNER, OWNERCODE) "
                            "values (:codepar, :codeself, :name, 0, :owner, :ownercode)"),
             [&](TIBSQL &s) {
                 s.ParamByName(QStringLiteral("codepar")).SetInteger(parent.CodeSelf);
                 s.ParamByName(QStringLiteral("codeself")).SetInteger(code);
                 s.ParamByName(QStringLiteral("name")).SetString(name);
                 s.ParamByName(QStringLiteral("owner")).SetString(FUser.DisplayName);
                 s.ParamByName(QStringLiteral("ownercode")).SetInteger(parent.UCode);
             });
    });
    return code;
}

// The name is stored as it comes, without NormaliseManagerName. A code without a row changes
// nothing and raises no error.
void TManagerProgData::RenameFolder(int32_t code, const QString &name)
{
    InOneTransaction(FDb, [&](TIBSQL &q) {
        Exec(q, QStringLiteral("update FOLDERS set NAME = :name where CODESELF = :code"), [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("name")).SetString(name);
            s.ParamByName(QStringLiteral("code")).SetInteger(code);
        });
    });
}

// ISDEL is set on the folder and on the projects directly in it. Subfolders come along because
// their CODEPAR still points to this folder, and their own flags stay as they are; RestoreFolder
// resets the same set of rows.
void TManagerProgData::SendFolderToBin(int32_t code, int32_t binCode)
{
    InOneTransaction(FDb, [&](TIBSQL &q) {
        Exec(q, QStringLiteral("update PROJECTS set ISDEL = 1 where CODEPAR = :codepar"),
             [&](TIBSQL &s) { s.ParamByName(QStringLiteral("codepar")).SetInteger(code); });
        Exec(q, QStringLiteral("update FOLDERS set CODEPAR = :bin, ISDEL = 1 where CODESELF = :code"), [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("bin")).SetInteger(binCode);
            s.ParamByName(QStringLiteral("code")).SetInteger(code);
        });
    });
}

// Returns the folder's code first and then the codes of all folders below it. ClearBin relies on
// the first place being the folder itself.
QList<int32_t> TManagerProgData::Subtree(int32_t code)
{
    QList<int32_t> codes{code};
    TIBSQL q(FDb);
    q.SetSQL(QStringLiteral("select CODESELF from FOLDERS where CODEPAR = :code"));
    // Breadth first; a folder that is its own ancestor (a damaged tree) is
    // taken once.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // Only the parameter changes from folder to folder; the cursor of the previous one must be
        // closed before the statement runs again.
        q.Close();
        q.ParamByName(QStringLiteral("code")).SetInteger(codes[i]);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            const int32_t child = q.Fields(0).AsInteger();
            if (!codes.contains(child))
                codes << child;
        }
    }
    return codes;
}

// Works inside the caller's transaction. The condition is pasted into the SQL, so it must be a
// fixed text with its values as parameters, and bind runs once for each of the three statements.
void TManagerProgData::DeleteProjectsOf(TIBSQL &q, const QString &where, const std::function<void(TIBSQL &)> &bind)
{
    // Dependent rows go first: they are found through PROJECTS, and once the projects were gone
    // the subquery would no longer find them.
    Exec(q, QStringLiteral("delete from DOCUMENTS where PARENT in (select GUID from PROJECTS where ") + where + ")",
         bind);
    Exec(q, QStringLiteral("delete from PROJECTREPORT where PROJECTID in (select GUID from PROJECTS where ") + where +
                ")",
         bind);
    Exec(q, QStringLiteral("delete from PROJECTS where ") + where, bind);
}

void TManagerProgData::DeleteFolderTree(int32_t code)
{
    // The codes are collected before anything is deleted, because the walk goes through the
    // FOLDERS rows that the loop removes.
    const QList<int32_t> codes = Subtree(code);
    InOneTransaction(FDb, [&](TIBSQL &q) {
        for (int32_t folder : codes) {
            const auto bind = [folder](TIBSQL &s) { s.ParamByName(QStringLiteral("code")).SetInteger(folder); };
            DeleteProjectsOf(q, QStringLiteral("CODEPAR = :code"), bind);
            Exec(q, QStringLiteral("delete from FOLDERS where CODESELF = :code"), bind);
        }
    });
}

void TManagerProgData::ClearBin(int32_t binCode)
{
    QList<int32_t> codes = Subtree(binCode);
    // Takes out the bin itself, whose row must survive; the projects lying directly in it are
    // deleted after the loop.
    codes.removeFirst();
    InOneTransaction(FDb, [&](TIBSQL &q) {
        for (int32_t folder : codes) {
            const auto bind = [folder](TIBSQL &s) { s.ParamByName(QStringLiteral("code")).SetInteger(folder); };
            DeleteProjectsOf(q, QStringLiteral("CODEPAR = :code"), bind);
            Exec(q, QStringLiteral("delete from FOLDERS where CODESELF = :code"), bind);
        }
        DeleteProjectsOf(q, QStringLiteral("CODEPAR = :code"),
                         [binCode](TIBSQL &s) { s.ParamByName(QStringLiteral("code")).SetInteger(binCode); });
    });
}

// Puts the folder below dest and clears the marks that SendFolderToBin set. Unlike MoveFolder it
// leaves the owner fields alone.
void TManagerProgData::RestoreFolder(int32_t code, int32_t dest)
{
    InOneTransaction(FDb, [&](TIBSQL &q) {
        Exec(q, QStringLiteral("update FOLDERS set CODEPAR = :dest, ISDEL = 0 where CODESELF = :code"),
             [&](TIBSQL &s) {
                 s.ParamByName(QStringLiteral("dest")).SetInteger(dest);
                 s.ParamByName(QStringLiteral("code")).SetInteger(code);
             });
        Exec(q, QStringLiteral("update PROJECTS set ISDEL = 0 where CODEPAR = :code"),
             [&](TIBSQL &s) { s.ParamByName(QStringLiteral("code")).SetInteger(code); });
    });
}

void TManagerProgData::MoveFolder(int32_t code, int32_t dest)
{
    const QList<int32_t> codes = Subtree(code);
    // The list includes the folder itself, so dest equal to code is refused too. Moving 5 below
    // its own descendant 9 would close a ring that no root leads to.
    if (codes.contains(dest))
        throw std::runtime_error("a folder cannot move below itself");
    InOneTransaction(FDb, [&](TIBSQL &q) {
        q.SetSQL(QStringLiteral("select OWNERCODE, OWNER from FOLDERS where CODESELF = :codeself"));
        q.ParamByName(QStringLiteral("codeself")).SetInteger(dest);
        q.ExecQuery();
        // A destination without a row (it vanished meanwhile) moves nothing.
        if (q.Eof())
            throw std::runtime_error("the destination folder does not exist");
        // Copied out before Close, since the updates below reuse the same query.
        const int32_t ownerCode = q.Fields(0).AsInteger();
        const QString owner = q.Fields(1).AsString();
        q.Close();
        Exec(q, QStringLiteral("update FOLDERS set CODEPAR = :dest where CODESELF = :code"), [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("dest")).SetInteger(dest);
            s.ParamByName(QStringLiteral("code")).SetInteger(code);
        });
        // The whole branch takes over the owner of its new place, because SearchProjects decides
        // by each folder's OWNERCODE who sees the projects in it.
        for (int32_t folder : codes)
            Exec(q, QStringLiteral("update FOLDERS set OWNERCODE = :ownercode, OWNER = :owner where CODESELF = :code"),
                 [&](TIBSQL &s) {
                     s.ParamByName(QStringLiteral("ownercode")).SetInteger(ownerCode);
                     s.ParamByName(QStringLiteral("owner")).SetString(owner);
                     s.ParamByName(QStringLiteral("code")).SetInteger(folder);
                 });
    });
}

// The former folder is not recorded, so bringing a project back needs a destination. One failing
// row undoes the move of all the others.
void TManagerProgData::SendProjectsToBin(const QStringList &guids, int32_t binCode)
{
    InOneTransaction(FDb, [&](TIBSQL &q) {
        for (const QString &guid : guids)
            Exec(q, QStringLiteral("update PROJECTS set CODEPAR = :codepar, ISDEL = 1 where GUID = :guid"),
                 [&](TIBSQL &s) {
                     s.ParamByName(QStringLiteral("codepar")).SetInteger(binCode);
                     s.ParamByName(QStringLiteral("guid")).SetString(guid);
                 });
    });
}

// Clears ISDEL as well, so the same update also serves for projects that come out of the bin.
void TManagerProgData::MoveProjects(const QStringList &guids, int32_t dest)
{
    InOneTransaction(FDb, [&](TIBSQL &q) {
        for (const QString &guid : guids)
            Exec(q, QStringLiteral("update PROJECTS set CODEPAR = :codepar, ISDEL = 0 where GUID = :guid"),
                 [&](TIBSQL &s) {
                     s.ParamByName(QStringLiteral("codepar")).SetInteger(dest);
                     s.ParamByName(QStringLiteral("guid")).SetString(guid);
                 });
    });
}

void TManagerProgData::DeleteProject(const QString &guid)
{
    InOneTransaction(FDb, [&](TIBSQL &q) {
        DeleteProjectsOf(q, QStringLiteral("GUID = :guid"),
                         [&](TIBSQL &s) { s.ParamByName(QStringLiteral("guid")).SetString(guid); });
    });
}

void TManagerProgData::SaveComment(const QString &guid, const QString &comment)
{
    QString text = comment;
    // As in names, apostrophes become backticks, so the stored comment can differ from the one
    // passed in.
    text.replace(QLatin1Char('\''), QLatin1Char('`'));
    InOneTransaction(FDb, [&](TIBSQL &q) {
        Exec(q, QStringLiteral("update PROJECTS set COMMENT = :comment where GUID = :guid"), [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("comment")).SetString(text);
            s.ParamByName(QStringLiteral("guid")).SetString(guid);
        });
    });
}

// Loads the whole project, since its name is kept in the document as well as in the PROJECTS row.
// A project that cannot be loaded throws before anything is written.
void TManagerProgData::RenameProject(const QString &guid, const QString &name)
{
    // The row and the project's own properties take the name together.
    TCollSmetaDocument project;
    project.Guid = guid;
    {
        // The block ends the reading query before the save begins.
        TIBSQL sq(FDb);
        if (!project.LoadFromBase(sq, false))
            throw std::runtime_error(Tr(QStringLiteral("Ошибка открытия проекта")).toStdString());
    }
    project.CalcDocument(nullptr, nullptr, false);
    project.Name = name;
    project.ModifyProp = true;
    project.StateDoc = 2;
    // The row update is passed into the save and runs on the query that SaveToBase supplies,
    // rather than in a separate InOneTransaction.
    project.SaveToBase(FDb, {}, [&](TIBSQL &q) {
        Exec(q, QStringLiteral("update PROJECTS set NAME = :name where GUID = :guid"), [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("name")).SetString(name);
            s.ParamByName(QStringLiteral("guid")).SetString(guid);
        });
    });
}
