#pragma once
// The publisher's builder of update packages ("Создание обновления"): the
// package's header, the SQL statements for the normative and the projects
// databases, the books whose rates, corrections and technical parts go
// into it, single rates and corrections; "Создать" builds the five data
// sections through the archive dialog and writes the package's two files,
// unsigned (the publisher signs them with the signing tool). A package can
// be loaded back into the window. It works on the normative database of the
// data module (dmData).

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class TBorvinaUpdate;
class TIBDatabase;

// The book of a node of the book trees ("П1. name" → "00П1"); empty when
// the text holds no "." or its code is not a basis code.
QString UpgradeBookOfNode(const QString &nodeText);
// The statements of a script read as lines: the lines joined without line
// breaks, split at every ";" (an empty piece between two ";" stays, a
// trailing one is dropped), each piece trimmed with its runs of blanks made
// one.
QStringList SplitSqlScript(const QStringList &lines);

class TfmUpgrageMake : public QDialog {
public:
    // On the normative database given (the data module's when none).
    explicit TfmUpgrageMake(QWidget *owner, TIBDatabase *db = nullptr);

    // The three trees from LISTBOOK and BOOK.
    void LoadBaseTree(QTreeWidget *tree);
    void btnClearClick();
    void btnCreateClick();
    void btnLoadClick();
    // The ticked books of a tree.
    QStringList GetBooksList(QTreeWidget *tree) const;

    // The list the editing commands act on: the SQL list of the page shown,
    // the rates or the corrections list; none on the pages with trees.
    QListWidget *CurrentList() const;
    void actSQLAddExecute();
    void actSQLDelExecute();
    void actSQLUpExecute();
    void actSQLDownExecute();
    // The SQL list shown as a script (each statement ended by ";" in the
    // file only), and a script read into it (added, or replacing it).
    void SaveSqlScript(const QString &fileName);
    void LoadSqlScript(const QString &fileName, bool replace);
    // The rates or the corrections as lines of a text file.
    void SaveLinesList(QListWidget *list, const QString &fileName);
    void LoadLinesList(QListWidget *list, const QString &fileName);

    // The file choosers (tests give their own): empty when cancelled.
    std::function<QString(QWidget *owner, const QString &filter)> AskOpenFile;
    std::function<QString(QWidget *owner, const QString &filter)> AskSaveFile;

    // The fixed files of the maintenance tools: settings of the publisher's
    // workstation (section [UpgradeTools] of the workstation's defaults
    // file), by default in the documents folder.
    struct TToolFiles {
        QString VidRab;     // "Виды работ": kinds of work to load
        QString P72;        // "П72": the workbook read
        QString PoprCsv;    // "Поправки": the list written
        QString IzkCsv;     // "Изыскательские": the list written
        QString ConstrEl;   // "Обновить конструктивы": elements to load
        QString VidRabList; // "Список видов работ": the list read
        QString VidRabBook; // "Виды работ из Excel": the workbook read
        QString VidRabNew;  // the kinds of work the two add, written
    } ToolFiles;
    // The tools, as their buttons run them: each ends with its message, or
    // shows the item it failed on.
    void RunTool(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildLayout();
    QWidget *BuildSqlPage();
    QWidget *BuildBooksPage();
    QWidget *BuildToolsRow();
    void Log(const QString &line);
    void SetStatus(const QString &text);
    void MoveCurrent(int delta);

    TIBDatabase *FDb;
    bool FShown = false;

public:
    QLineEdit *e_Name = nullptr;
    QDateEdit *dtp_Date = nullptr;
    QLineEdit *e_Guid = nullptr;
    QPlainTextEdit *mem_Discr = nullptr;
    QLineEdit *e_ver = nullptr;
    QLineEdit *e_file = nullptr;
    QTabWidget *pcMain = nullptr;
    QTabWidget *pcSql = nullptr;
    QTabWidget *pcBooks = nullptr;
    QTabWidget *pcPopr = nullptr;
    QListWidget *lbox_SQL = nullptr;
    QListWidget *lbox_SQLProj = nullptr;
    QTreeWidget *cht_Base = nullptr;
    QTreeWidget *cht_popr = nullptr;
    QListWidget *lbox_popr = nullptr;
    QTreeWidget *cht_tech = nullptr;
    QListWidget *lbox_rasc = nullptr;
    QCheckBox *chbox_koef = nullptr;
    QPlainTextEdit *MMLog = nullptr;
    QLabel *lb_stat = nullptr;
};

// The main window's "Создание обновления".
void ShowUpgrageMake(QWidget *owner);
