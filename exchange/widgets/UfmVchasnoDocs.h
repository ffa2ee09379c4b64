#pragma once
// "Документы "Вчасно"": the documents that the e-document service holds for
// the user's token, sortable and filterable, with their state,
// counterparty and link, the comments of the current document, and the
// commands to refresh the list, delete a document, add a comment, view a
// document's printable PDF and download its signed archive.
//
// Requests run while the window keeps serving clicks and timers: a row
// change, "Просмотр PDF" and "Загрузить" that arrive during a request wait
// for the first tick of their one-second timer after it; so does closing.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class QTimer;
class QToolButton;
class TVchasnoSvc;
class TVchasnoDoc;
class TVchasnoDocComment;

// A date-time of the service (ISO 8601) in local time; invalid when empty.
QDateTime VchasnoDateTime(const QString &iso);
// "dd.mm.yyyy    hh:nn"; empty for an invalid one.
QString VchasnoDateText(const QDateTime &dt);

// The sort markers of a grid: clicking a column cycles none, ascending,
// descending; single keeps one marked column at a time.
class TVchasnoSortState {
public:
    explicit TVchasnoSortState(bool multi) : FMulti(multi) {}
    void Click(int column);
    // 0 none, 1 ascending, 2 descending.
    int Marker(int column) const;
    const std::vector<std::pair<int, Qt::SortOrder>> &Keys() const { return FKeys; }
    // The order as field names: "Title, Amount DESC".
    QString OrderText(const QStringList &fieldNames) const;

private:
    bool FMulti;
    std::vector<std::pair<int, Qt::SortOrder>> FKeys;
};

struct TVchasnoDocRow {
    QString Id;
    int Status = 0;
    QString StatusDispl;
    QString Title;
    QString Extention;
    QString _Type;
    QString Number;
    QDateTime _Date;
    double Amount = 0;
    QString FirstSignBy;
    int SignsToFinish = 0;
    QDateTime DateCreated;
    QDateTime DateDelivered;
    int IsDelivered = 0;
    QString PreviewUrl;
    QString Url;
    int UrlDispl = 0;
    int IsMultilateral = 0;
    int Category = 0;
    QString CategoryDispl;
    QString Edrpou;
    QString Email;
    QString RName;
    QString Vendor;
    QString VendorId;
};
TVchasnoDocRow VchasnoDocRow(const TVchasnoDoc &doc, int lang);

struct TVchasnoCommentRow {
    QDateTime DateCreated;
    QString Text;
    QString _Type;
    QString Email;
    QString Edrpou;
    int IsLegal = 0;
    QString FirstName;
    QString SecondName;
    QString LastName;
    QString FIO;
};
TVchasnoCommentRow VchasnoCommentRow(const TVchasnoDocComment &comment);

// The grids' tables. Columns of the documents: "Дата", "Документ", "Тип",
// "Номер", "Сумма", "Контрагент", "Компания", "ЕГРПОУ", "Статус", the
// hidden address, "Ссылка". Of the comments: "Дата", "Имя", "Комментарий".
// A table with the sort markers of its columns: the table keeps them, so its
// header and the view that sorts by them never read markers already gone.
class TVchasnoSortedTable : public QAbstractTableModel {
public:
    TVchasnoSortedTable(bool multiSort, QObject *parent) : QAbstractTableModel(parent), FSort(multiSort) {}
    TVchasnoSortState &SortState() { return FSort; }
    const TVchasnoSortState &SortState() const { return FSort; }

private:
    TVchasnoSortState FSort;
};

// A read-only table of rows of one kind, replaced as a whole.
template <class TRow>
class TVchasnoRowsModel : public TVchasnoSortedTable {
public:
    TVchasnoRowsModel(int columns, bool multiSort, QObject *parent)
        : TVchasnoSortedTable(multiSort, parent), FColumns(columns)
    {
    }
    void SetRows(std::vector<TRow> rows)
    {
        beginResetModel();
        FRows = std::move(rows);
        endResetModel();
    }
    const TRow &Row(int row) const { return FRows[static_cast<size_t>(row)]; }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(FRows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : FColumns; }

protected:
    std::vector<TRow> FRows;

private:
    int FColumns;
};

class TVchasnoDocsModel : public TVchasnoRowsModel<TVchasnoDocRow> {
public:
    enum Column { colDate, colTitle, colType, colNumber, colAmount, colEmail, colRName, colEdrpou, colStatus, colUrl,
                  colUrlDispl, colCount };
    // One column sorts at a time.
    explicit TVchasnoDocsModel(QObject *parent = nullptr) : TVchasnoRowsModel(colCount, false, parent) {}
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    static QStringList FieldNames();
};

class TVchasnoCommentsModel : public TVchasnoRowsModel<TVchasnoCommentRow> {
public:
    enum Column { colDate, colFio, colText, colCount };
    // Columns sort one within another.
    explicit TVchasnoCommentsModel(QObject *parent = nullptr) : TVchasnoRowsModel(colCount, true, parent) {}
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    static QStringList FieldNames();
};

class TfmVchasnoDocs : public QDialog {
public:
    explicit TfmVchasnoDocs(QWidget *owner);
    ~TfmVchasnoDocs() override;

    TVchasnoSvc &VchasnoSvc() { return *FVchasnoSvc; }
    // The grids' views and tables.
    QTableView *DocsGrid() const { return grDocs; }
    QTableView *CommentsGrid() const { return grComments; }
    TVchasnoDocsModel &Docs() { return *FDocs; }
    TVchasnoCommentsModel &Comments() { return *FComments; }
    QSortFilterProxyModel &DocsView() { return *FDocsProxy; }
    QSortFilterProxyModel &CommentsView() { return *FCommentsProxy; }
    TVchasnoSortState &DocsSort() { return FDocs->SortState(); }
    TVchasnoSortState &CommentsSort() { return FComments->SortState(); }
    // The document of the current row; none without one.
    const TVchasnoDocRow *CurrentDoc() const;

    // The commands.
    void FillList();
    void ApplySort();
    void ApplyCommentSort();
    void ClickDocTitle(int column);
    void ClickCommentTitle(int column);
    void SetFilterText(const QString &text);
    void LoadComments();
    // Posts the comment (the comment dialog's text).
    void PostComment(const QString &text);
    void AddComment();
    void DeleteDoc();
    void Refresh();
    void PdfView();
    void Archive();
    void Leave();
    void OpenLinkAt(const QModelIndex &viewIndex);

    bool FIsUrlPosition = false;
    bool FShowDeleted = false;
    bool FClose = false;
    bool FFiltering = false;
    int FLang = 0;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RowChanged();
    void TimerTick(QTimer *timer, void (TfmVchasnoDocs::*command)());
    void ShowColumnsMenu(const QPoint &at);
    bool Busy() const;
    // The focused document's id for a command on it; while the window is
    // busy the command is retried by its timer, and without a focused
    // document there is nothing to do: no id then.
    std::optional<QString> DocIdWhenIdle(QTimer *retry);

    std::unique_ptr<TVchasnoSvc> FVchasnoSvc;
    TVchasnoDocsModel *FDocs = nullptr;
    TVchasnoCommentsModel *FComments = nullptr;
    QSortFilterProxyModel *FDocsProxy = nullptr;
    QSortFilterProxyModel *FCommentsProxy = nullptr;
    QTableView *grDocs = nullptr;
    QTableView *grComments = nullptr;
    QLineEdit *edFilter = nullptr;
    QToolButton *btClearFilter = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;
    bool FRowHandler = true;
};

// Whether the mouse cursor is outside the grid's data area.
bool PtInTitle(const QTableView *grid);

// Opens the documents window after the list was read (owner: the main
// window).
void ShowVchasnoDocs(QWidget *owner);
