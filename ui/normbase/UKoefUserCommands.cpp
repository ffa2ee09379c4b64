/*
 * Edits and reads the user's part of KOEFF through a query object supplied by the caller. The
 * commands that change rows by code run their statements and then commit with CommitRetaining. The
 * tree filter works purely in memory on the nodes that LoadKoefTab built. Loading a template goes
 * through reading the file, checking the whole list against itself and the database, and only then
 * saving row by row, so a refused template leaves KOEFF as it was.
 */
#include "UKoefUserCommands.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UKoeffBase.h"
#include "UTemplateFile.h"
#include "Util.h"

#include <QSet>

#include <set>

namespace {

void ExecCommitted(TIBSQL &query)
{
    query.ExecQuery();
    query.Close();
    query.Transaction().CommitRetaining();
}

// Folders pass here whatever their name; Filter decides about them once their children have been
// filtered.
bool Keeps(const TKoefficent &k, const QString &upper, bool isNumber, double number)
{
    if (k.get_IsFolderI() || k.BaseKind == 200)
        return true;
    if (k.get_NameI(0).toUpper().contains(upper) || k.get_NameI(1).toUpper().contains(upper))
        return true;
    // The formula is compared as a number, so different spellings of one value match. A formula
    // that does not read as a number can match by name only.
    double formula = 0;
    return isNumber && ConvertFloatStr3(k.get_FormulaI().trimmed(), formula) && formula == number;
}

// Works from the bottom up: children are filtered before their folder is tested for emptiness, so
// a chain of nested folders with no match disappears entirely. A folder whose own name contains
// the text still goes when nothing is left in it. A coefficient that is dropped takes its subtree
// along.
void Filter(std::vector<TKoefTabNode> &level, const QString &upper, bool isNumber, double number)
{
    std::vector<TKoefTabNode> kept;
    kept.reserve(level.size());
    for (TKoefTabNode &node : level) {
        if (!Keeps(*node.Koef, upper, isNumber, number))
            continue;
        Filter(node.Children, upper, isNumber, number);
        if (node.Koef->get_IsFolderI() && node.Children.empty())
            continue;
        kept.push_back(std::move(node));
    }
    level = std::move(kept);
}

// Database errors carry their text as a QString in Message; for other exceptions what() is read as
// UTF-8.
QString DbMessage(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The row is read first because the update alone could not tell the caller that it was missing,
// already deleted or protected.
bool KoefDeleteRow(TIBSQL &query, const QString &code)
{
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select KIND, STATE from KOEFF where CODE = :CODE"));
    query.ParamByName(QStringLiteral("CODE")).SetString(code);
    query.ExecQuery();
    const bool found = !query.Eof();
    const int kind = found ? query.Fields(0).AsInteger() : 0;
    const int state = found ? query.Fields(1).AsInteger() : 0;
    query.Close();
    if (!found || state != 0 || KoefKindIsProtected(kind))
        return false;
    // Both parameters get the same code: one matches the row itself, the other its direct
    // children. The KIND condition is for the children, as the row's own kind was checked above.
    // Rows deeper down keep STATE 0 and are hidden only because their folder is no longer loaded.
    query.SetSQL(QStringLiteral("update KOEFF set STATE = 1 where (CODE = :CODE or CODEPAR = :PAR) "
                                "and KIND not in (100, 101)"));
    query.ParamByName(QStringLiteral("CODE")).SetString(code);
    query.ParamByName(QStringLiteral("PAR")).SetString(code);
    ExecCommitted(query);
    return true;
}

// Children that KoefDeleteRow marked together with a folder stay deleted until each is restored by
// its own code. An unknown code changes nothing and raises no error here.
void KoefRestoreRow(TIBSQL &query, const QString &code)
{
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("update KOEFF set STATE = 0 where CODE = :CODE"));
    query.ParamByName(QStringLiteral("CODE")).SetString(code);
    ExecCommitted(query);
}

// Removes the rows physically, so KoefRestoreRow cannot bring them back afterwards.
void KoefPurgeDeleted(TIBSQL &query)
{
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("delete from KOEFF where STATE = 1 and KIND not in (100, 101)"));
    ExecCommitted(query);
}

void KoefMoveRows(TIBSQL &query, const QStringList &codes, const QString &parent)
{
    query.Close();
    TCloseQuery closer{query};
    // A folder moved into itself or below itself would hang from nothing
    // that the tree reaches: it and its coefficients would vanish. The
    // chain of folders above the target is walked up to the root (a cycle
    // already stored ends the walk too).
    query.SetSQL(QStringLiteral("select CODEPAR from KOEFF where CODE = :CODE"));
    QSet<QString> seen;
    // Moving A into C, where C lies under B and B under A, visits C, B and then A, which is among
    // the codes, and throws. The target itself is tested first, which covers a folder moved into
    // itself.
    for (QString folder = parent; !folder.isEmpty() && !seen.contains(folder);) {
        if (codes.contains(folder))
            throw EInvalid(
                Tr(QStringLiteral("Папку нельзя переместить в неё саму или в одну из её вложенных папок.")).toStdString());
        seen.insert(folder);
        query.ParamByName(QStringLiteral("CODE")).SetString(folder);
        query.ExecQuery();
        // A code without a row gives an empty text, which ends the walk in the same way as
        // reaching the top.
        folder = query.Eof() ? QString() : query.Fields(0).AsString().trimmed();
        query.Close();
    }
    query.SetSQL(QStringLiteral("update KOEFF set CODEPAR = :PAR where CODE = :CODE"));
    for (const QString &code : codes) {
        query.ParamByName(QStringLiteral("PAR")).SetString(parent);
        query.ParamByName(QStringLiteral("CODE")).SetString(code);
        query.ExecQuery();
        query.Close();
    }
    // One commit covers all the moves. If an update throws, this line is not reached and the moves
    // before it are left uncommitted in the caller's transaction.
    query.Transaction().CommitRetaining();
}

std::vector<TKoefFolderChoice> KoefUserFolderChoices(TIBSQL &query)
{
    // The root is put in before the query runs, so the list has an entry even when there are no
    // folders.
    std::vector<TKoefFolderChoice> choices{{KoeffRootCode, Tr(QStringLiteral("[Верхний уровень]"))}};
    query.Close();
    TCloseQuery closer{query};
    try {
        query.SetSQL(QStringLiteral("select CODE, OBOSNOV, KIND, STATE, INFO, CODEPAR, NUM, LISTSB from KOEFF "
                                    "where KIND = 1 and STATE = 0 order by NUM"));
        query.ExecQuery();
        while (!query.Eof()) {
            auto folder = CreateKoeffFromBase(query);
            choices.push_back({folder->Code, folder->get_NameI(0)});
            query.Next();
        }
    } catch (const std::exception &e) {
        // Callers get a plain std::runtime_error here, not the database exception type, so they
        // cannot catch it as EIBError.
        throw std::runtime_error((Tr(QStringLiteral("Ошибка при формировании списка папок!")) + QChar('\n') +
                                  DbMessage(e))
                                     .toStdString());
    }
    return choices;
}

void FilterKoefTree(std::vector<TKoefTabNode> &tree, const QString &filter)
{
    const QString text = filter.trimmed();
    if (text.isEmpty())
        return;
    double number = 0;
    // The text is parsed once for the whole tree. A text that reads as 2 keeps coefficients with 2
    // in a name as well as those whose formula equals 2.
    const bool isNumber = ConvertFloatStr2(text, number);
    Filter(tree, text.toUpper(), isNumber, number);
}

std::vector<TKoefIndexSet> LoadKoefIndexSets(TIBSQL &query)
{
    std::vector<TKoefIndexSet> sets;
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select CODE, OBOSNOV, KIND, STATE, INFO, CODEPAR, NUM, LISTSB, FL_CURRENT from KOEFF "
                                "where KIND = 201 and CODEPAR = :ROOT order by NUM"));
    query.ParamByName(QStringLiteral("ROOT")).SetString(KoeffRootCode);
    query.ExecQuery();
    while (!query.Eof()) {
        TKoefIndexSet set;
        set.Set = CreateKoeffFromBase(query);
        // FL_CURRENT is read from the row here and kept beside the coefficient; only the value 1
        // marks a set as current.
        set.Current = query.FieldByName(QStringLiteral("FL_CURRENT")).AsInteger() == 1;
        sets.push_back(std::move(set));
        query.Next();
    }
    return sets;
}

// Takes two passes. The first checks each row by itself and collects the folder codes; the second
// checks codes and parents against KOEFF. The folders must be complete before any parent is
// judged, since a coefficient may stand in the list ahead of its folder.
void CheckKoefTemplate(TIBSQL &query, const TCollKoefficent &list)
{
    const auto refuse = [](const QString &why) {
        throw EKoefTemplate(Tr(QStringLiteral("Шаблон пользовательских коэффициентов не загружен:")) + QChar('\n') +
                            why);
    };
    if (list.Count() > MaxKoefTemplateRows)
        refuse(Tr(QStringLiteral("слишком много строк")));
    std::set<QString> folders, codes;
    for (int i = 0; i < list.Count(); ++i) {
        const TKoefficent &k = *list.Item(i);
        if (k.BaseKind != 0 && k.BaseKind != 1)
            refuse(Tr(QStringLiteral("строка не является пользовательским коэффициентом")) + QStringLiteral(": ") +
                   k.get_NameI(0));
        // The insert comes last in the condition, so a code is recorded only after passing the
        // other tests; a failed insert means the code occurs twice in the list.
        if (k.Code.trimmed().isEmpty() || k.Code.size() > 38 || !codes.insert(k.Code).second)
            refuse(Tr(QStringLiteral("неверный код строки")) + QStringLiteral(": ") + k.get_NameI(0));
        if (k.BaseKind == 1)
            folders.insert(k.Code);
    }
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select KIND from KOEFF where CODE = :CODE"));
    // Returns -1 for a code that KOEFF does not hold. The query is closed after each run so that
    // the next code can be bound and executed.
    const auto kindOf = [&](const QString &code) {
        query.ParamByName(QStringLiteral("CODE")).SetString(code);
        query.ExecQuery();
        const int kind = query.Eof() ? -1 : query.Fields(0).AsInteger();
        query.Close();
        return kind;
    };
    for (int i = 0; i < list.Count(); ++i) {
        const TKoefficent &k = *list.Item(i);
        const int kind = kindOf(k.Code);
        // A free code or one held by a user coefficient or folder is accepted, which lets a
        // template be loaded again over its own rows.
        if (kind != -1 && kind != 0 && kind != 1)
            refuse(Tr(QStringLiteral("код занят строкой другого вида")) + QStringLiteral(": ") + k.Code);
        if (k.CodeParent == KoeffRootCode || folders.count(k.CodeParent))
            continue;
        // A missing parent gives -1 and is refused just like a parent that is not a folder.
        if (kindOf(k.CodeParent) != 1)
            refuse(Tr(QStringLiteral("неизвестная папка")) + QStringLiteral(": ") + k.CodeParent);
    }
}

int LoadKoefTemplateToBase(TIBSQL &query, const QString &fileName)
{
    TCollKoefficent list(QString{});
    try {
        TTemplateFile file;
        LoadTemplateFile(fileName, file);
        // Tested before the body is touched, because the body of another kind of template would be
        // misread as a coefficient list.
        if (file.Mask != tmplKoeffUsers)
            throw EKoefTemplate(Tr(QStringLiteral("Данный файл не является архивом пользовательских коэффициентов!")));
        // The count first: a damaged count must not drive the reader.
        const int64_t start = file.Body.Position();
        const int32_t count = file.Body.ReadValue<int32_t>();
        if (count < 0 || count > MaxKoefTemplateRows)
            throw EKoefTemplate(Tr(QStringLiteral("Шаблон пользовательских коэффициентов не загружен:")) +
                                QChar('\n') + Tr(QStringLiteral("слишком много строк")));
        // LoadFromStream reads the count itself, so the stream goes back to where the count
        // begins.
        file.Body.SetPosition(start);
        list.LoadFromStream(file.Body);
    } catch (const EKoefTemplate &) {
        // Passed on unchanged, so that the handler below does not wrap these messages in the
        // general reading error.
        throw;
    } catch (const std::exception &e) {
        throw EKoefTemplate(Tr(QStringLiteral("Ошибка чтения шаблона")) + QStringLiteral(": ") + fileName +
                            QChar('\n') + QString::fromUtf8(e.what()));
    }
    // Stands outside the try block: database errors during the check or the saving are not
    // reported as a file that cannot be read.
    CheckKoefTemplate(query, list);
    for (int i = 0; i < list.Count(); ++i)
        SaveKoeffToBase(query, *list.Item(i), true, false);
    return list.Count();
}

std::unique_ptr<TKoefficent> KoefFromClipboardBytes(const QByteArray &bytes)
{
    try {
        TMemoryStream stream(bytes);
        // The flag byte is read only to step over it; its value does not affect the result.
        stream.ReadValue<uint8_t>();
        if (stream.ReadValue<int32_t>() < 1)
            return nullptr;
        const int32_t size = stream.ReadValue<int32_t>();
        // Checked before the buffer is allocated: a stated size of 500 with 40 bytes left gives no
        // coefficient instead of a large allocation and a failed read.
        if (size <= 0 || size > stream.Remaining())
            return nullptr;
        QByteArray body(size, Qt::Uninitialized);
        stream.ReadBuffer(body.data(), size);
        // The coefficient is read from a stream of its own bytes only, so its reader cannot run on
        // into the next coefficient.
        TMemoryStream koefStream(body);
        auto koef = std::make_unique<TKoefficent>();
        koef->LoadFromStream(koefStream);
        return koef;
    } catch (const std::exception &) {
        // Damaged bytes count as no coefficient, so callers need to test for null but not to catch
        // a reading error.
        return nullptr;
    }
}
