/*
 * Shows the user's documents from the e-document service in a sortable, filterable grid, with the
 * current document's comments below it. The client's parsed objects are flattened into rows, the
 * models hold the rows, and sort proxies feed the grids, so a grid index must be mapped to the
 * source before it serves as a row number. A change of the current row loads that document's
 * comments. Comment loading on a row change, PDF viewing, downloading and closing wait on polling
 * timers while the client is busy. ShowVchasnoDocs sets the token and loads the list before the
 * window opens.
 */
#include "UfmVchasnoDocs.h"

#include "Translation.h"
#include "UConstStr.h"
#include "UVchasnoSvc.h"
#include "UVchasnoTables.h"
#include "UfmComment.h"
#include "UfmVchasnoDocParams.h"
#include "UtilWidgets.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A role of the program's own, through which the models hand out sort keys separately from the
// displayed text. The proxy reads only this role when it compares rows.
constexpr int VchasnoSortRole = Qt::UserRole + 7;
// The pause between two looks at whether the client has become free, shared by the three retry
// timers.
constexpr int VchasnoTimerMs = 1000;

// Orders the rows of a table by its marked columns, in marking order;
// unmarked, by the default column.
class TVchasnoSortProxy : public QSortFilterProxyModel {
public:
    TVchasnoSortProxy(TVchasnoSortedTable *table, int defaultColumn, QObject *parent)
        : QSortFilterProxyModel(parent), FDefault(defaultColumn)
    {
        setSourceModel(table);
        setFilterCaseSensitivity(Qt::CaseInsensitive);
        // Column -1 makes the filter search the display text of every column, including the Url
        // column that the grid hides. A row may therefore match on text the user does not see.
        setFilterKeyColumn(-1);
    }
    void Resort()
    {
        // The sort keys live in the source table, so the proxy does not notice when they change.
        // Sorting by column 0 ascending is the same request each time and would be skipped, hence
        // the invalidation first. The column and direction given here are nominal, since lessThan
        // takes both from the keys.
        invalidate();
        sort(0, Qt::AscendingOrder);
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        // The markers are the source table's; without a table, the default.
        const auto *table = dynamic_cast<const TVchasnoSortedTable *>(sourceModel());
        std::vector<std::pair<int, Qt::SortOrder>> keys;
        if (table)
            keys = table->SortState().Keys();
        if (keys.empty())
            keys.emplace_back(FDefault, Qt::AscendingOrder);
        // The first key on which the rows differ decides. With keys status ascending and amount
        // descending, two rows of equal status and amounts 50 and 20 reach the second key, where
        // Greater under a descending order returns true, so 50 comes first. Equal or incomparable
        // values pass on to the next key.
        for (const auto &[column, order] : keys) {
            const QVariant a = sourceModel()->index(left.row(), column).data(VchasnoSortRole);
            const QVariant b = sourceModel()->index(right.row(), column).data(VchasnoSortRole);
            const QPartialOrdering c = QVariant::compare(a, b);
            if (c == QPartialOrdering::Less)
                return order == Qt::AscendingOrder;
            if (c == QPartialOrdering::Greater)
                return order == Qt::DescendingOrder;
        }
        // Rows equal on all keys keep the order of the source table, which gives the sort a
        // definite result.
        return left.row() < right.row();
    }

private:
    int FDefault;
};

// The marker numbers are those of TVchasnoSortState::Marker: 1 adds an up arrow for ascending, 2 a
// down arrow for descending, and other values leave the title alone.
QString VchasnoMarked(const QString &title, int marker)
{
    if (marker == 1)
        return title + QStringLiteral(" \u25B2");
    if (marker == 2)
        return title + QStringLiteral(" \u25BC");
    return title;
}

// The two pictures of the link column.
QPixmap VchasnoLinkPixmap(bool link)
{
    QPixmap p(16, 16);
    // A new pixmap has undefined contents, so it is cleared before painting.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    // A link is drawn as two overlapping rings: the first spans x from 1.5 to 9.5 and the second
    // from 6.5 to 14.5, so they share 3 pixels. A document without a link gets a short grey dash.
    if (link) {
        painter.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 2));
        painter.drawEllipse(QRectF(1.5, 5.5, 8, 5));
        painter.drawEllipse(QRectF(6.5, 5.5, 8, 5));
    } else {
        painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1.5));
        painter.drawLine(QPointF(4, 8), QPointF(12, 8));
    }
    return p;
}

// QUrl keeps the scheme in lower case, so an address typed as HTTPS passes too. Other schemes,
// such as file, are refused.
bool VchasnoWebUrl(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http"));
}


// A read-only grid of whole rows, one selected at a time, each row two
// lines high.
QTableView *VchasnoGrid(QWidget *owner, const QString &name, QAbstractItemModel *model)
{
    auto *grid = new QTableView(owner);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(true);
    // Room for two text lines plus 6 pixels: a font 16 pixels high gives rows of 38.
    grid->verticalHeader()->setDefaultSectionSize(2 * grid->fontMetrics().height() + 6);
    grid->verticalHeader()->hide();
    return grid;
}

} // namespace

// ---------------------------------------------------------------------------
// Values of the rows.

QDateTime VchasnoDateTime(const QString &iso)
{
    // Accepts a full ISO date and time or text that merely starts with a date, and returns local
    // time. Empty or unreadable text gives a null value, which VchasnoDateText shows as an empty
    // cell.
    QString text = iso.trimmed();
    if (text.isEmpty())
        return {};
    // Fractions of a second beyond milliseconds go.
    static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
    // For example, 10:20:30.123456 becomes 10:20:30.123, while a fraction of three digits or fewer
    // does not match and stays as it is.
    text.replace(fraction, QStringLiteral("\\1"));
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    // When the whole text does not parse, its first ten characters are tried as a date alone, with
    // midnight as the time.
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return dt.isValid() ? dt.toLocalTime() : QDateTime();
}

QString VchasnoDateText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy    hh:mm")) : QString();
}

// Flattens a service document into the plain values that the grid shows, sorts and filters. The
// texts of status and category are resolved here for the given language, so showing them in
// another language means building the rows again.
TVchasnoDocRow VchasnoDocRow(const TVchasnoDoc &doc, int lang)
{
    TVchasnoDocRow r;
    r.Id = doc.id;
    r.Status = doc.status;
    r.StatusDispl = DocStatusText(doc.status, lang);
    r.Title = doc.title;
    r.Extention = doc.extension;
    r._Type = doc._type;
    r.Number = doc.number;
    r._Date = VchasnoDateTime(doc.date);
    bool ok = false;
    // The service's amount is text in hundredths: "12550" becomes 125.5. Text that is not a number
    // gives 0, which the grid shows as an empty cell.
    const double hundredths = doc.amount.trimmed().toDouble(&ok);
    r.Amount = ok ? hundredths / 100 : 0;
    r.FirstSignBy = doc.first_sign_by;
    r.SignsToFinish = doc.signatures_to_finish;
    r.DateCreated = VchasnoDateTime(doc.date_created);
    r.DateDelivered = VchasnoDateTime(doc.date_delivered);
    r.IsDelivered = doc.is_delivered ? 1 : 0;
    r.PreviewUrl = doc.preview_url;
    r.Url = doc.url;
    // This 0 or 1 selects the picture in the link column, serves as that column's sort key, and
    // decides whether a double click may open the address.
    r.UrlDispl = doc.url.isEmpty() ? 0 : 1;
    r.IsMultilateral = doc.is_multilateral ? 1 : 0;
    r.Category = doc.category;
    r.CategoryDispl = CategoryDocText(doc.category, lang);
    // Only the first recipient is shown. Without recipients the three fields stay at their
    // defaults, and value(0) gives an empty e-mail for a recipient with no addresses.
    if (!doc.recipients.empty()) {
        const TVchasnoRecipient &first = *doc.recipients.front();
        r.Edrpou = first.edrpou;
        r.Email = first.emails.value(0);
        r.RName = first._name;
    }
    r.Vendor = doc.vendor;
    r.VendorId = doc.vendor_id;
    return r;
}

TVchasnoCommentRow VchasnoCommentRow(const TVchasnoDocComment &comment)
{
    TVchasnoCommentRow r;
    r.DateCreated = VchasnoDateTime(comment.date_created);
    r.Text = comment.text;
    r._Type = comment._type;
    r.Email = comment.author.email;
    r.Edrpou = comment.author.edrpou;
    r.IsLegal = comment.author.is_legal ? 1 : 0;
    r.FirstName = comment.author.first_name;
    r.SecondName = comment.author.second_name;
    r.LastName = comment.author.last_name;
    // Simplifying removes the surplus spaces left by missing parts: with no second name the joined
    // text has two spaces in the middle and ends up with one.
    r.FIO = (r.FirstName + QLatin1Char(' ') + r.SecondName + QLatin1Char(' ') + r.LastName).simplified();
    return r;
}

// Repeated clicks take a column from unmarked to ascending, then descending, then unmarked again.
// A newly marked column replaces the others unless FMulti is set. With FMulti, clicks on 3, 1 and
// 3 leave 3 descending followed by 1 ascending, because a change of direction keeps the key's
// place. When the last key goes, the proxy returns to its default column.
void TVchasnoSortState::Click(int column)
{
    const auto it = std::find_if(FKeys.begin(), FKeys.end(), [column](const auto &k) { return k.first == column; });
    if (it == FKeys.end()) {
        if (!FMulti)
            FKeys.clear();
        FKeys.emplace_back(column, Qt::AscendingOrder);
    } else if (it->second == Qt::AscendingOrder) {
        it->second = Qt::DescendingOrder;
    } else {
        FKeys.erase(it);
    }
}

// Returns 1 for ascending, 2 for descending and 0 for a column that takes no part in the sort.
int TVchasnoSortState::Marker(int column) const
{
    for (const auto &[c, order] : FKeys)
        if (c == column)
            return order == Qt::AscendingOrder ? 1 : 2;
    return 0;
}

// Writes the keys as an ordering clause in marking order, such as "Title, Amount DESC". Names are
// picked by column number, so the list must follow the column order, and a column beyond its end
// gives an empty name.
QString TVchasnoSortState::OrderText(const QStringList &fieldNames) const
{
    QStringList parts;
    for (const auto &[c, order] : FKeys)
        parts << fieldNames.value(c) + (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    return parts.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------
// Tables.

QStringList TVchasnoDocsModel::FieldNames()
{
    // When this list is passed to OrderText, a name's position stands for its column number, so a
    // new column needs its name at the matching place.
    return {QStringLiteral("DateCreated"), QStringLiteral("Title"),       QStringLiteral("CategoryDispl"),
            QStringLiteral("Number"),      QStringLiteral("Amount"),      QStringLiteral("Email"),
            QStringLiteral("RName"),       QStringLiteral("Edrpou"),      QStringLiteral("StatusDispl"),
            QStringLiteral("Url"),         QStringLiteral("UrlDispl")};
}

QVariant TVchasnoDocsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TVchasnoDocRow &r = FRows[static_cast<size_t>(index.row())];
    const int c = index.column();
    // Dates, amounts and the link flag are returned as typed values, because their texts would
    // sort wrongly: "10" comes before "9" as text, and a day-first date would order by day. The
    // other columns use their displayed text in lower case, so case does not affect the order.
    if (role == VchasnoSortRole) {
        switch (c) {
        case colDate: return r.DateCreated;
        case colAmount: return r.Amount;
        case colUrlDispl: return r.UrlDispl;
        default: return data(index, Qt::DisplayRole).toString().toLower();
        }
    }
    if (role == Qt::DisplayRole) {
        switch (c) {
        case colDate: return VchasnoDateText(r.DateCreated);
        case colTitle: return r.Title;
        case colType: return r.CategoryDispl;
        case colNumber: return r.Number;
        // Zero is shown as an empty cell, since it also stands for an amount that could not be
        // read. Other values appear without trailing zeros, such as 125.5.
        case colAmount: return r.Amount == 0 ? QString() : QString::number(r.Amount, 'g', 15);
        case colEmail: return r.Email;
        case colRName: return r.RName;
        case colEdrpou: return r.Edrpou;
        case colStatus: return r.StatusDispl;
        // The column is hidden in the grid, but its text is still needed by the filter, which
        // searches all columns.
        case colUrl: return r.Url;
        default: return {};
        }
    }
    // The link column returns no display text, only this picture, and the address itself appears
    // as the tooltip.
    if (role == Qt::DecorationRole && c == colUrlDispl)
        return VchasnoLinkPixmap(r.UrlDispl == 1);
    if (role == Qt::ToolTipRole && c == colUrlDispl && r.UrlDispl == 1)
        return r.Url.trimmed();
    if (role == Qt::TextAlignmentRole && c == colAmount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TVchasnoDocsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Titles are looked up by section number, so their order must match the column numbers.
    static const char *const titles[colCount] = {"Дата",    "Документ", "Тип",    "Номер", "Сумма", "Контрагент",
                                                 "Компания", "ЕГРПОУ",   "Статус", "Url",   "Ссылка"};
    const QString title = section == colUrl ? QStringLiteral("Url") : Tr(QString::fromUtf8(titles[section]));
    // The sort arrow is part of the title text, so a change of the sort state shows only after
    // headerDataChanged is emitted, as ApplySort does.
    return VchasnoMarked(title, SortState().Marker(section));
}

QStringList TVchasnoCommentsModel::FieldNames()
{
    return {QStringLiteral("DateCreated"), QStringLiteral("FIO"), QStringLiteral("Text")};
}

QVariant TVchasnoCommentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TVchasnoCommentRow &r = FRows[static_cast<size_t>(index.row())];
    // The date is compared as a date and not as its day-first text. The other columns share the
    // display branch below and differ only in being lowered for sorting.
    if (role == VchasnoSortRole && index.column() == colDate)
        return r.DateCreated;
    if (role == Qt::DisplayRole || role == VchasnoSortRole) {
        QString text;
        switch (index.column()) {
        case colDate: text = VchasnoDateText(r.DateCreated); break;
        case colFio: text = r.FIO; break;
        default: text = r.Text; break;
        }
        return role == VchasnoSortRole ? QVariant(text.toLower()) : QVariant(text);
    }
    return {};
}

QVariant TVchasnoCommentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[colCount] = {"Дата", "Имя", "Комментарий"};
    return VchasnoMarked(Tr(QString::fromUtf8(titles[section])), SortState().Marker(section));
}

// ---------------------------------------------------------------------------
// The window.

bool PtInTitle(const QTableView *grid)
{
    // The mouse position is taken at the time of the call and compared with the cell area. The
    // result is true for a point anywhere outside that area, so scroll bars and other windows
    // count as well as the header.
    const QPoint at = grid->viewport()->mapFromGlobal(QCursor::pos());
    return !grid->viewport()->rect().contains(at);
}

// Builds the window, and the order matters in places: the proxies need their models, and the
// grid's selection model is connected only after VchasnoGrid has set the model, because setting a
// model creates a new selection model. The client is created with this window as owner of its save
// dialog. No request is made here; that is left to showEvent and the commands.
TfmVchasnoDocs::TfmVchasnoDocs(QWidget *owner) : QDialog(owner), FVchasnoSvc(CreateVchasnoSvc(this))
{
    setObjectName(QStringLiteral("fmVchasnoDocs"));
    setWindowTitle(Tr(QStringLiteral("Документы \"Вчасно\"")));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 640);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(new QLabel(Tr(QStringLiteral("Фильтр")) + QLatin1Char(' '), bar));
    edFilter = new QLineEdit(bar);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setPlaceholderText(Tr(QStringLiteral("Поиск...")));
    edFilter->setMaximumWidth(260);
    bar->addWidget(edFilter);
    btClearFilter = new QToolButton(bar);
    btClearFilter->setObjectName(QStringLiteral("btClearFilter"));
    btClearFilter->setText(Tr(QStringLiteral("Очистить")));
    btClearFilter->setEnabled(false);
    bar->addWidget(btClearFilter);
    bar->addSeparator();
    // Makes a toolbar action that calls the given member function. The inner lambda takes no
    // argument, so the checked flag of the triggered signal is dropped.
    const auto action = [this, bar](const char *name, const char *caption, void (TfmVchasnoDocs::*command)()) {
        QAction *a = bar->addAction(Tr(QString::fromUtf8(caption)));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
        return a;
    };
    action("actDelete", "Удалить", &TfmVchasnoDocs::DeleteDoc);
    action("actExit", "Выход", &TfmVchasnoDocs::Leave);
    bar->addSeparator();
    action("actRefresh", "Обновить", &TfmVchasnoDocs::Refresh);
    action("actPdfView", "Просмотр PDF", &TfmVchasnoDocs::PdfView);
    action("actArchive", "Загрузить", &TfmVchasnoDocs::Archive);

    FDocs = new TVchasnoDocsModel(this);
    FDocsProxy = new TVchasnoSortProxy(FDocs, TVchasnoDocsModel::colDate, this);
    grDocs = VchasnoGrid(this, QStringLiteral("grDocs"), FDocsProxy);
    // Without tracking, the viewport would report mouse moves only while a button is held, and the
    // eventFilter could not follow the pointer over the link column.
    grDocs->setMouseTracking(true);
    grDocs->setColumnHidden(TVchasnoDocsModel::colUrl, true);
    grDocs->horizontalHeader()->setSectionsClickable(true);
    grDocs->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // One width for each column, by column number. The 0 belongs to the hidden Url column, and a
    // new column needs an entry here because the loop runs to colCount.
    const int widths[] = {130, 220, 140, 80, 90, 160, 180, 90, 260, 0, 60};
    for (int c = 0; c < TVchasnoDocsModel::colCount; ++c)
        grDocs->setColumnWidth(c, widths[c]);
    // Two filters are needed because key presses arrive at the grid itself while mouse moves
    // arrive at its viewport.
    grDocs->installEventFilter(this);
    grDocs->viewport()->installEventFilter(this);

    FComments = new TVchasnoCommentsModel(this);
    FCommentsProxy = new TVchasnoSortProxy(FComments, TVchasnoCommentsModel::colDate, this);
    grComments = VchasnoGrid(this, QStringLiteral("grComments"), FCommentsProxy);
    grComments->setColumnWidth(TVchasnoCommentsModel::colDate, 130);
    grComments->setColumnWidth(TVchasnoCommentsModel::colFio, 220);
    grComments->horizontalHeader()->setStretchLastSection(true);

    auto *pcComments = new QTabWidget(this);
    pcComments->setObjectName(QStringLiteral("pcComments"));
    auto *tsComments = new QWidget(pcComments);
    tsComments->setObjectName(QStringLiteral("tsComments"));
    auto *commentBar = new QToolBar(tsComments);
    commentBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *add = commentBar->addAction(Tr(QStringLiteral("Добавить комментарий")));
    add->setObjectName(QStringLiteral("actAddComment"));
    connect(add, &QAction::triggered, this, [this] { AddComment(); });
    auto *commentsLayout = new QVBoxLayout(tsComments);
    commentsLayout->setContentsMargins(0, 0, 0, 0);
    commentsLayout->addWidget(commentBar);
    commentsLayout->addWidget(grComments, 1);
    pcComments->addTab(tsComments, Tr(QStringLiteral("Комментарии")));

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(grDocs);
    splitter->addWidget(pcComments);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer3 = new QTimer(this);
    // Each timer repeats every second and serves one postponed command: Timer1 the comments,
    // Timer2 the PDF view, Timer3 the download. Separate timers let several commands wait at once
    // without replacing each other.
    for (QTimer *t : {Timer1, Timer2, Timer3})
        t->setInterval(VchasnoTimerMs);
    connect(Timer1, &QTimer::timeout, this, [this] { TimerTick(Timer1, &TfmVchasnoDocs::LoadComments); });
    connect(Timer2, &QTimer::timeout, this, [this] { TimerTick(Timer2, &TfmVchasnoDocs::PdfView); });
    connect(Timer3, &QTimer::timeout, this, [this] { TimerTick(Timer3, &TfmVchasnoDocs::Archive); });

    // FRowHandler is lowered while code moves the current row itself, so that filling or
    // re-sorting the list does not load comments for each intermediate row.
    connect(grDocs->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (FRowHandler)
            RowChanged();
    });
    connect(grDocs->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { ClickDocTitle(c); });
    connect(grComments->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { ClickCommentTitle(c); });
    connect(grDocs->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &at) { ShowColumnsMenu(at); });
    connect(grDocs, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { OpenLinkAt(index); });
    connect(edFilter, &QLineEdit::textChanged, this, [this](const QString &text) { SetFilterText(text); });
    // Clearing the text emits textChanged, so the filter is reset by SetFilterText and needs no
    // code of its own here.
    connect(btClearFilter, &QToolButton::clicked, edFilter, &QLineEdit::clear);
}

TfmVchasnoDocs::~TfmVchasnoDocs()
{
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
}

bool TfmVchasnoDocs::Busy() const { return FVchasnoSvc->WorkInProgress(); }

// Maps the grid's current index through the proxy, since sorting and filtering make the visible
// row differ from the model's. The result is null without a current row. The pointer leads into
// the model's rows, so callers copy the id before they start work that may replace them.
const TVchasnoDocRow *TfmVchasnoDocs::CurrentDoc() const
{
    const QModelIndex current = grDocs->currentIndex();
    if (!current.isValid())
        return nullptr;
    const QModelIndex source = FDocsProxy->mapToSource(current);
    return source.isValid() ? &FDocs->Row(source.row()) : nullptr;
}

void TfmVchasnoDocs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list is normally loaded before the window opens, so a request is made here only when the
    // client holds no documents. An empty result leaves the grid as it is.
    if (FVchasnoSvc->ParsedDocs().empty()) {
        bool shown = false;
        FVchasnoSvc->GetDocs(shown);
    }
    if (!FVchasnoSvc->ParsedDocs().empty()) {
        FillList();
        ApplySort();
        MoveToTheTopOfApplication(this, true);
    }
    QApplication::restoreOverrideCursor();
    grDocs->setFocus();
}

// Replaces the rows and makes the first visible one current with the row handler off, so no
// comments are loaded here. The caller has to follow with ApplySort, which orders the rows and
// loads the comments.
void TfmVchasnoDocs::FillList()
{
    FRowHandler = false;
    std::vector<TVchasnoDocRow> rows;
    for (const auto &doc : FVchasnoSvc->ParsedDocs())
        rows.push_back(VchasnoDocRow(*doc, FLang));
    FDocs->SetRows(std::move(rows));
    if (FDocsProxy->rowCount() > 0)
        grDocs->setCurrentIndex(FDocsProxy->index(0, 0));
    FRowHandler = true;
}

void TfmVchasnoDocs::ApplySort()
{
    // The cast holds because the constructor creates this proxy as a TVchasnoSortProxy. Another
    // proxy class put in its place would break it.
    static_cast<TVchasnoSortProxy *>(FDocsProxy)->Resort();
    // Makes the header ask for its titles again, which moves the sort arrows.
    FDocs->headerDataChanged(Qt::Horizontal, 0, TVchasnoDocsModel::colCount - 1);
    if (!grDocs->currentIndex().isValid() && FDocsProxy->rowCount() > 0) {
        FRowHandler = false;
        grDocs->setCurrentIndex(FDocsProxy->index(0, 0));
        FRowHandler = true;
    }
    // Called directly because the current row may have been set with the handler off, in which
    // case the comments would still be those of another document.
    RowChanged();
}

void TfmVchasnoDocs::ApplyCommentSort()
{
    static_cast<TVchasnoSortProxy *>(FCommentsProxy)->Resort();
    FComments->headerDataChanged(Qt::Horizontal, 0, TVchasnoCommentsModel::colCount - 1);
}

void TfmVchasnoDocs::ClickDocTitle(int column)
{
    // The Url column is hidden from the user and takes no part in sorting by clicks.
    if (column == TVchasnoDocsModel::colUrl)
        return;
    FDocs->SortState().Click(column);
    ApplySort();
}

void TfmVchasnoDocs::ClickCommentTitle(int column)
{
    FComments->SortState().Click(column);
    ApplyCommentSort();
}

void TfmVchasnoDocs::RowChanged()
{
    // While a request is running the load is put off, and starting Timer1 again begins its second
    // anew, so quick moves through the list end in one load. During filtering the load is left to
    // SetFilterText, which does it once at the end.
    if (Busy())
        Timer1->start();
    else if (!FFiltering)
        LoadComments();
}

void TfmVchasnoDocs::SetFilterText(const QString &text)
{
    // Changing the filter can move the current row and so call RowChanged. The flag holds back
    // those loads until the filter has settled.
    FFiltering = true;
    if (!text.isEmpty()) {
        // A fixed string is matched literally, so characters such as a dot or an asterisk have no
        // special meaning in the search box.
        FDocsProxy->setFilterFixedString(text);
        btClearFilter->setEnabled(true);
    } else {
        FDocsProxy->setFilterFixedString(QString());
        btClearFilter->setEnabled(false);
    }
    // If the filter has left no current row, the first remaining one is taken, so the commands and
    // the comments have a document to work on.
    if (!grDocs->currentIndex().isValid() && FDocsProxy->rowCount() > 0) {
        FRowHandler = false;
        grDocs->setCurrentIndex(FDocsProxy->index(0, 0));
        FRowHandler = true;
    }
    if (Busy())
        Timer1->start();
    else
        LoadComments();
    FFiltering = false;
}

void TfmVchasnoDocs::LoadComments()
{
    // Cleared before the check for a document, so with no current row the comments grid becomes
    // empty instead of keeping those of the previous document.
    FVchasnoSvc->ClearDocComments();
    if (const TVchasnoDocRow *doc = CurrentDoc()) {
        const QString id = doc->Id;
        FVchasnoSvc->GetDocComments(id);
    }
    std::vector<TVchasnoCommentRow> rows;
    for (const auto &c : FVchasnoSvc->DocComments())
        rows.push_back(VchasnoCommentRow(*c));
    FComments->SetRows(std::move(rows));
    ApplyCommentSort();
    // The first row is chosen after sorting, so it is the top one as displayed. PostComment may
    // then move on to the new comment.
    if (FCommentsProxy->rowCount() > 0)
        grComments->setCurrentIndex(FCommentsProxy->index(0, 0));
}

void TfmVchasnoDocs::PostComment(const QString &text)
{
    const TVchasnoDocRow *doc = CurrentDoc();
    if (!doc || text.trimmed().isEmpty())
        return;
    const QString id = doc->Id;
    // A refused comment leaves the grid untouched. After success the list is fetched again, so the
    // grid shows the service's version of the comment.
    if (!FVchasnoSvc->SetDocComment(id, text.trimmed()))
        return;
    LoadComments();
    // Looks for the posted text in display order and makes the first match current. Case is
    // ignored, and when the same text occurs more than once the topmost row is taken.
    for (int r = 0; r < FCommentsProxy->rowCount(); ++r) {
        const QModelIndex source = FCommentsProxy->mapToSource(FCommentsProxy->index(r, 0));
        if (FComments->Row(source.row()).Text.compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
            grComments->setCurrentIndex(FCommentsProxy->index(r, 0));
            break;
        }
    }
}

void TfmVchasnoDocs::AddComment()
{
    // Checked before the dialog opens, so the user does not type a comment that has no document to
    // go to.
    if (!CurrentDoc())
        return;
    TfmComment dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        PostComment(dialog.Text());
}

void TfmVchasnoDocs::DeleteDoc()
{
    const TVchasnoDocRow *doc = CurrentDoc();
    if (!doc)
        return;
    // The id is copied because the message box and the reload come between reading the row and the
    // end of the work.
    const QString id = doc->Id;
    if (QVMessageBox(Tr(QStringLiteral("Удалить документ из системы \"Вчасно\"?")), ProgramName,
                     MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FVchasnoSvc->DeleteDoc(id);
    bool shown = false;
    // The list is fetched anew instead of removing one row locally. If that fails, the old rows
    // stay in the grid.
    const bool listed = FVchasnoSvc->GetDocs(shown);
    QApplication::restoreOverrideCursor();
    if (listed) {
        FillList();
        LoadComments();
        ApplySort();
    }
}

void TfmVchasnoDocs::Refresh()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!FDocsProxy->filterRegularExpression().pattern().isEmpty()) {
        // Signals are blocked so that clearing the box does not run SetFilterText, which would
        // load comments for a list about to be replaced. For that reason the proxy's filter and
        // the button are reset by hand.
        const QSignalBlocker quiet(edFilter);
        FDocsProxy->setFilterFixedString(QString());
        edFilter->clear();
        btClearFilter->setEnabled(false);
    }
    bool shown = false;
    const bool listed = FVchasnoSvc->GetDocs(shown);
    QApplication::restoreOverrideCursor();
    // A failed request keeps the previous rows, though the filter has been cleared by then.
    if (listed) {
        FillList();
        ApplySort();
    }
    grDocs->setFocus();
}

// Gives the current document's id for a command that must not overlap a running request. An empty
// result means either that the retry timer was started or that there is no current document, and
// the caller simply returns in both cases.
std::optional<QString> TfmVchasnoDocs::DocIdWhenIdle(QTimer *retry)
{
    if (Busy()) {
        retry->start();
        return std::nullopt;
    }
    const TVchasnoDocRow *doc = CurrentDoc();
    if (!doc)
        return std::nullopt;
    return doc->Id;
}

void TfmVchasnoDocs::PdfView()
{
    // After a wait the id is read again, so the document opened is the one current when the client
    // becomes free, not necessarily the one current at the click.
    const std::optional<QString> id = DocIdWhenIdle(Timer2);
    if (!id)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString file = FVchasnoSvc->GetDocPdfView(*id);
    QApplication::restoreOverrideCursor();
    // An empty path means there is no file to open. An unbound slot skips the opening as well.
    if (!file.isEmpty())
        if (const auto &open = VchasnoSlots().OpenFile)
            open(file);
}

void TfmVchasnoDocs::Archive()
{
    // Uses a timer of its own, so a waiting download and a waiting PDF view do not cancel each
    // other.
    const std::optional<QString> id = DocIdWhenIdle(Timer3);
    if (!id)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FVchasnoSvc->GetDocArchive(*id);
    QApplication::restoreOverrideCursor();
}

void TfmVchasnoDocs::TimerTick(QTimer *timer, void (TfmVchasnoDocs::*command)())
{
    // Still busy: the timer keeps running and looks again after the next interval.
    if (Busy())
        return;
    // Stopped before the command runs, because the command may start this same timer again if the
    // client is busy, and a later stop would cancel that retry.
    timer->stop();
    // A requested close takes precedence over the postponed command, whichever of the three timers
    // ticks first.
    if (FClose) {
        reject();
        return;
    }
    (this->*command)();
}

void TfmVchasnoDocs::Leave()
{
    // Set before the attempt to close, so if a request holds the window open, the next idle tick
    // finishes the closing.
    FClose = true;
    reject();
}

void TfmVchasnoDocs::reject()
{
    // A request of the window's client is under way: the first tick after
    // it closes the window.
    if (Busy()) {
        FClose = true;
        Timer1->start();
        return;
    }
    QDialog::reject();
}

void TfmVchasnoDocs::closeEvent(QCloseEvent *event)
{
    if (Busy()) {
        FClose = true;
        Timer1->start();
        // Ignoring the event keeps the window and its client alive until the running request has
        // ended. Timer1 then closes the window through TimerTick.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfmVchasnoDocs::OpenLinkAt(const QModelIndex &viewIndex)
{
    // A double click opens the address only in the link column; elsewhere it does nothing.
    if (!viewIndex.isValid() || viewIndex.column() != TVchasnoDocsModel::colUrlDispl)
        return;
    // The index comes from the grid and has to be mapped, otherwise a sorted or filtered list
    // would open another document's address.
    const TVchasnoDocRow &row = FDocs->Row(FDocsProxy->mapToSource(viewIndex).row());
    if (row.UrlDispl != 1)
        return;
    // Only a web address leaves the program.
    const QUrl url(row.Url.trimmed());
    if (VchasnoWebUrl(url))
        if (const auto &open = VchasnoSlots().OpenUrl)
            open(url);
}

bool TfmVchasnoDocs::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the Delete key, so the grid does not act on it.
    if (watched == grDocs && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        return true;
    if (watched == grDocs->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Only records whether the pointer is over the link column and lets the event go on. To
        // the right of the last column columnAt gives -1, which counts as not being over it.
        FIsUrlPosition = grDocs->columnAt(at.x()) == TVchasnoDocsModel::colUrlDispl;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmVchasnoDocs::ShowColumnsMenu(const QPoint &at)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmColumns"));
    QAction *title = menu.addAction(Tr(QStringLiteral("Видимость столбцов")));
    title->setEnabled(false);
    menu.addSeparator();
    for (int c = 0; c < TVchasnoDocsModel::colCount; ++c) {
        // The date, title and status columns are left out, so the user cannot hide them from this
        // menu, and the Url column is left out so that it cannot be shown.
        if (c == TVchasnoDocsModel::colUrl || c == TVchasnoDocsModel::colDate || c == TVchasnoDocsModel::colTitle ||
            c == TVchasnoDocsModel::colStatus)
            continue;
        QString caption = FDocs->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        caption.replace(QLatin1Char('|'), QStringLiteral(" - "));
        QAction *item = menu.addAction(caption);
        item->setCheckable(true);
        item->setChecked(!grDocs->isColumnHidden(c));
        connect(item, &QAction::triggered, this, [this, c] {
            // Counts the columns visible at the moment of the click. Hiding is refused when only
            // one is left, since a grid without columns would also have no header from which to
            // open this menu.
            int visible = 0;
            for (int k = 0; k < TVchasnoDocsModel::colCount; ++k)
                visible += grDocs->isColumnHidden(k) ? 0 : 1;
            if (!grDocs->isColumnHidden(c) && visible <= 1)
                return;
            grDocs->setColumnHidden(c, !grDocs->isColumnHidden(c));
        });
    }
    // The position arrives in the header's coordinates and the menu needs screen coordinates. The
    // call returns when the menu closes, so the local menu lives long enough.
    menu.exec(grDocs->horizontalHeader()->mapToGlobal(at));
}

void ShowVchasnoDocs(QWidget *owner)
{
    TfmVchasnoDocs window(owner);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The token must be set before the first request. Loading the list before the window opens
    // lets showEvent use it without asking the service again.
    window.VchasnoSvc().SetToken(UserVchasnoToken());
    bool shown = false;
    const bool listed = window.VchasnoSvc().GetDocs(shown);
    QApplication::restoreOverrideCursor();
    // There are three outcomes: a filled list opens the window, an empty one gives only a notice,
    // and a failure is reported here unless the client has already shown its own message.
    if (listed) {
        if (window.VchasnoSvc().ParsedDocs().empty())
            QVMessageBox(Tr(QStringLiteral("Список документов пустой")), ProgramName, MB_ICONINFORMATION);
        else
            window.exec();
    } else if (!shown) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при получении списка документов")), ProgramName, MB_ICONINFORMATION);
    }
}
