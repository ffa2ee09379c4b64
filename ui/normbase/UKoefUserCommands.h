#pragma once

// What the coefficients window changes in KOEFF: the user's coefficients and
// folders (delete one level, restore one row, purge, move), the tree filter,
// the index sets and the templates of user coefficients. No widgets here;
// every value travels as a bound parameter and each write is committed at
// once with a commit that keeps the transaction open.

#include "UKoefTabLoader.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class TIBSQL;
class TCollKoefficent;

// Row kinds the window never deletes.
inline bool KoefKindIsProtected(int kind) { return kind == 100 || kind == 101; }

// "Удалить": STATE := 1 for the row and the live rows directly under it
// (one level). Rows of KIND 100/101 are kept. False, with nothing changed,
// for a missing row, a row already deleted or one of KIND 100/101.
bool KoefDeleteRow(TIBSQL &query, const QString &code);
// "Отменить": STATE := 0 for the row alone.
void KoefRestoreRow(TIBSQL &query, const QString &code);
// "Отчистить": every deleted row goes, except rows of KIND 100/101.
void KoefPurgeDeleted(TIBSQL &query);
// "Переместить": CODEPAR := parent for each code; codes stay. A target
// that is one of the moved rows or lies below one of them is refused
// (EInvalid) before anything is written.
void KoefMoveRows(TIBSQL &query, const QStringList &codes, const QString &parent);

struct TKoefFolderChoice {
    QString Code;
    QString Name;
};
// The live user folders by NUM, Russian names, after "[Верхний уровень]"
// (the user root). A failed read raises "Ошибка при формировании списка
// папок!" with the database message.
std::vector<TKoefFolderChoice> KoefUserFolderChoices(TIBSQL &query);

// The name filter: a coefficient (not a folder, KIND not 200) stays when the
// upper-cased text occurs in its Russian or Ukrainian name, or when the
// text and its formula both read as the same number. Folders left without
// children are removed. An empty text keeps the tree as it is.
void FilterKoefTree(std::vector<TKoefTabNode> &tree, const QString &filter);

// An index set (KIND 201 under the user root) and its FL_CURRENT mark.
struct TKoefIndexSet {
    std::unique_ptr<TKoefficent> Set;
    bool Current = false;
};
// The index sets by NUM; database errors pass to the caller.
std::vector<TKoefIndexSet> LoadKoefIndexSets(TIBSQL &query);

// Templates of user coefficients (".tmpl", mask 1025).
class EKoefTemplate : public std::runtime_error {
public:
    explicit EKoefTemplate(const QString &message) : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};
// The most rows a template may carry.
inline constexpr int MaxKoefTemplateRows = 100000;
// Checks the whole list before anything is written: only KIND 0/1 rows with
// a code, no code that KOEFF holds for a row of another kind, a parent that
// is the user root, a folder of the list or a user folder of KOEFF.
// EKoefTemplate names the first fault.
void CheckKoefTemplate(TIBSQL &query, const TCollKoefficent &list);
// Reads the file (another mask: "Данный файл не является архивом
// пользовательских коэффициентов!"), checks it whole and writes each row in
// list order: rows of the same code and parent are rewritten in place,
// others inserted. Returns the count written. Faults before the first write
// raise EKoefTemplate; a database failure raises EKoeffLoadDB after the
// rows before it were written.
int LoadKoefTemplateToBase(TIBSQL &query, const QString &fileName);

// The coefficient of the program's clipboard format: a flag byte, a 32-bit
// count, then per coefficient a 32-bit size and its stream. The first one;
// none when the bytes hold none or are damaged.
std::unique_ptr<TKoefficent> KoefFromClipboardBytes(const QByteArray &bytes);
