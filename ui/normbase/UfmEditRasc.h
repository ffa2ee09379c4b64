#pragma once
// The rate editor of the editing mode: a standard rate shown as a grid of
// named parameters, each with its value before editing and its new value.
// The form edits its own copy of the rate and reads or writes no table;
// the caller stores the record it returns.

#include "UNormBaseEditing.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class TCollProcentRasc;
class TfrVidProektRabot;
class TIBRascenka;
class TIBRascenkaUa;

// The number of the rate's parameters and their names in number order.
inline constexpr int EditRascParamCount = 26;
QString EditRascParamName(int no);
// The numeric parameters: bounds, A, B, stage coefficients, labour.
bool EditRascParamNumeric(int no);
// The order of the grid's rows by parameter number.
const QList<int> &EditRascRowOrder();

// The value of a parameter as the grid shows it: the basis code in short
// form, numbers in "#0.00###", kinds by their Russian names, the kind of
// rate as an integer.
QString RascParamText(const TIBRascenka &rasc, int no);
// Writes a typed value into the record by the parameter's rule. A value
// that fails its rule leaves the field unchanged; its error text
// (untranslated) is returned, else an empty text.
QString WriteRascParam(TIBRascenka &rasc, int no, const QString &text);

// The file of the visible parameters: "Editor_listofparams.txt" in the
// user's configuration folder; one number per line, ascending.
QString EditorParamsFileName();
// The numbers in the file; a missing file gives none, an unreadable one
// none and `error` set.
QList<int> LoadVisibleParams(const QString &fileName, QString *error);
// Writes the numbers, one a line, replacing the file whole; false when it
// cannot, the earlier file kept and `error` (when given) naming the file
// and the system's reason.
bool SaveVisibleParams(const QString &fileName, const QList<int> &params, QString *error = nullptr);

// The names a kind parameter (10 kinds of costs, 11 kinds of survey, 19
// survey types) is chosen from, in Russian as the grid shows them; none for
// another parameter.
QStringList EditRascChoiceNames(int no);

// The kinds of works of a rate as text lines: Russian name, Ukrainian name
// and the values of the stages 0, 1 and 2, separated by ";".
QString VidRabCsvText(const TCollProcentRasc &proc);
// The same into a file in the Windows code page, replaced whole; raises
// std::runtime_error (ECodecError for a text the code page cannot hold)
// when it cannot be written.
void SaveVidRabCsv(const TCollProcentRasc &proc, const QString &fileName);

// The editor of an ordinary rate, modal on the rate: the record is replaced
// by the edited one unless the form was cancelled. The slot the editing
// commands call (RunRascEditor) is bound to it; inspection rates and rates
// of the non-standard equipment book go to their own editors.
TEditClose ShowEditRasc(QWidget *owner, TIBRascenkaParent &record, TRascKind kind);

class TfmEditRasc : public QDialog {
public:
    // The result of the form.
    enum { apNone = 0, apEdit = 1, apAdd = 2, apEditNext = 4 };

    explicit TfmEditRasc(QWidget *owner);
    ~TfmEditRasc() override;

    // The rate to edit: copied into the form's own record.
    void SetRascIn(TIBRascenka &rasc);
    TIBRascenka &RascOut();
    int Apply = apNone;

    // The numbers of the parameters shown, ascending.
    const QList<int> &VisibleParams() const { return FVisible; }
    // Fills the grid from the record.
    void LoadRasc();
    // Writes every grid row into the record; the last error is shown and
    // false returned when a value failed its rule.
    bool SaveRasc();
    // The ticked parameters become the visible ones, the grid is rebuilt
    // keeping typed values, the list is stored.
    void Filter();
    // "Вставить виды работ": the kinds of works copied in the program's
    // clipboard replace the rate's, after a question when it has some.
    void PasteVidRab();
    // "Виды работ в файл (.csv)".
    void VidRabToFile();

    // The file chosen for "Виды работ в файл (.csv)"; empty when cancelled.
    static std::function<QString(QWidget *owner, const QString &filter)> ChooseCsvFile;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void FillGrid(const QHash<int, QString> &typed);
    void SaveAndClose(int apply);
    void SwapAB();
    bool HandleKey(QKeyEvent *event);
    void FocusNextRow();
    int RowParam(int row) const;
    QTableWidgetItem *NewValueItem() const;
    void ShowEditTab();
    void SaveMemo();
    void FocusEditTab();
    void LoadSostav();
    bool EditorKey(QKeyEvent *event);

    std::unique_ptr<TIBRascenkaUa> FRascIn;
    QList<int> FVisible;
    bool FEditing = false;
    QTabWidget *pcMain = nullptr;
    QTableWidget *dxRasc = nullptr;
    QStackedWidget *pcEdit = nullptr;
    QPlainTextEdit *mmValue = nullptr;
    QLabel *lbChoice = nullptr;
    QComboBox *cbChoice = nullptr;
    TfrVidProektRabot *frVidProektRabot1 = nullptr;
    QTreeWidget *vtSostav = nullptr;
    QLabel *lbSostavEmpty = nullptr;
    QListWidget *rgParamList = nullptr;
    QCheckBox *cbHotKeys = nullptr;
    QLabel *lbKeys = nullptr;
};
