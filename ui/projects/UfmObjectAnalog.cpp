/*
 * Shows the analogue objects of a database in an editable grid and, in pick mode, hands one of
 * them back to the caller. FList holds the data and the grid is its picture: grid row i is list
 * row i, and data column c sits in grid column c + 1. An edited cell goes through CellEdited and
 * ParseCell into FList, and the row is then redrawn from the list. The commands change FList first
 * and then call Reload. FFilling is raised while code fills cells, so that the redrawing is not
 * taken for typing.
 */
#include "UfmObjectAnalog.h"

#include "IBDatabase.h"
#include "UClassLogFile.h"
#include "UConstStr.h"
#include "UFailureText.h"
#include "UdmData.h"
#include "Translation.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The grid exposes the closing of its open editor.
class TAnalogGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // Writes (post) or drops the open editor's text.
    void EndEdit(bool post)
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        QWidget *editor = QApplication::focusWidget();
        // The focus may be on a widget outside the grid; an editor is a descendant of the
        // viewport, so other widgets are left alone.
        if (!editor || !viewport()->isAncestorOf(editor))
            return;
        // The commit changes the cell at once, so CellEdited has run and FList has the value
        // before the editor closes.
        if (post)
            commitData(editor);
        closeEditor(editor, post ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    }
};

QString CategoryText(const QVariant &v)
{
    if (!v.isValid())
        return QString();
    switch (v.toInt()) {
    case 1:
        return Tr(QStringLiteral("непроизводственный"));
    case 2:
        return Tr(QStringLiteral("производственный"));
    default:
        return QString();
    }
}

QString CellText(int column, const QVariant &v)
{
    // Without this check a null cost would show as zero and a null complexity as CC0 instead of a
    // blank cell.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (column) {
    case oaCategory:
        return CategoryText(v);
    case oaCategoryComplexity:
        return QStringLiteral("CC%1").arg(v.toInt());
    case oaExpertDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case oaCostSMR:
    case oaCostOborud:
        return FormatFloat(QStringLiteral("#,##0.00"), v.toDouble());
    default:
        return v.toString();
    }
}

// The value a typed text stands for; an invalid value for a text that
// cannot be one (the cell then keeps its old value).
QVariant ParseCell(int column, const QString &typed, bool &ok)
{
    const QString text = typed.trimmed();
    ok = true;
    // Blank text clears the cell: the value is invalid but ok stays true. Callers must test ok,
    // not the value, to tell clearing from a refused text.
    if (text.isEmpty())
        return QVariant();
    switch (column) {
    case oaCategory:
        // Takes the code or the caption as CellText shows it, in any letter case, so a shown text
        // reads back to the same code.
        if (text == QLatin1String("1") || text.compare(CategoryText(1), Qt::CaseInsensitive) == 0)
            return 1;
        if (text == QLatin1String("2") || text.compare(CategoryText(2), Qt::CaseInsensitive) == 0)
            return 2;
        break;
    case oaCategoryComplexity: {
        QString digits = text;
        // The prefix is accepted in Latin or in look-alike Cyrillic letters, and may be absent:
        // "cc3" and "3" both give 3. "CC7" parses as a number but is out of range, so it falls
        // through to the refusal below.
        if (digits.startsWith(QLatin1String("CC"), Qt::CaseInsensitive) ||
            digits.startsWith(QStringLiteral("СС"), Qt::CaseInsensitive))
            digits = digits.mid(2);
        const int value = digits.toInt(&ok);
        if (ok && value >= 1 && value <= 5)
            return value;
        break;
    }
    case oaExpertDate: {
        // A date that is not in the calendar, such as 31.02.2024, is refused too.
        const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        if (date.isValid())
            return date;
        break;
    }
    case oaCostSMR:
    case oaCostOborud: {
        double value = 0;
        QString plain = text;
        // Group separators go first, plain and no-break spaces alike: "1 234" is converted as
        // "1234".
        plain.remove(QLatin1Char(' ')).remove(QChar(0xA0));
        if (ConvertFloatStr2(plain, value))
            return value;
        break;
    }
    default:
        return text;
    }
    // Reached by the breaks above. It also overrides the true that toInt leaves for a number out
    // of range.
    ok = false;
    return QVariant();
}

QPushButton *AddButton(QWidget *parent, QHBoxLayout *bar, const char *name, const char *caption)
{
    auto *button = new QPushButton(Tr(QString::fromUtf8(caption)), parent);
    button->setObjectName(QLatin1String(name));
    // Otherwise Enter in the dialog could press a button, for example while a cell is being
    // edited.
    button->setAutoDefault(false);
    bar->addWidget(button);
    return button;
}

} // namespace

TfmObjectAnalog::TfmObjectAnalog(QWidget *owner, TIBDatabase &db, bool pickMode, int currentId)
    : TGuardedDialog(owner), FDb(db), FPickMode(pickMode)
{
    setObjectName(QStringLiteral("fmObjectAnalog"));
    setWindowTitle(Tr(QStringLiteral("Объекты-аналоги")));
    auto *main = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    main->addLayout(tools);
    QPushButton *add = AddButton(this, tools, "btnAdd", "Добавить");
    QPushButton *del = AddButton(this, tools, "btnDelete", "Удалить");
    btnSave = AddButton(this, tools, "btnSave", "Сохранить");
    QPushButton *cancelEdit = AddButton(this, tools, "btnCancelEdit", "Отменить");
    tools->addStretch(1);
    QPushButton *exit = AddButton(this, tools, "btnExit", "Выход");
    connect(add, &QPushButton::clicked, this, [this] { Add(); });
    connect(del, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancelEdit, &QPushButton::clicked, this, [this] { CancelEdit(); });
    connect(exit, &QPushButton::clicked, this, [this] { Exit(); });

    grid = new TAnalogGrid(this);
    grid->setObjectName(QStringLiteral("grObjects"));
    // The extra column 0 is hidden and holds FL, which shifts the data columns by one.
    grid->setColumnCount(oaColumnCount + 1);
    QStringList titles{QStringLiteral("FL")};
    for (int c = 0; c < oaColumnCount; ++c)
        titles << Tr(TObjectAnalogList::ColumnTitle(c));
    grid->setHorizontalHeaderLabels(titles);
    grid->setColumnHidden(0, true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(pickMode ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
    main->addWidget(grid, 1);
    // The shift is undone here; the hidden column arrives as -1, which CellEdited ignores.
    connect(grid, &QTableWidget::cellChanged, this, [this](int row, int column) { CellEdited(row, column - 1); });

    auto *status = new QHBoxLayout;
    lbCount = new QLabel(this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    status->addWidget(lbCount);
    status->addStretch(1);
    main->addLayout(status);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnBottom"));
    auto *bar = new QHBoxLayout(bottom);
    bar->addStretch(1);
    QPushButton *apply = AddButton(bottom, bar, "btnApply", "Применить");
    QPushButton *cancel = AddButton(bottom, bar, "btnCancel", "Отмена");
    connect(apply, &QPushButton::clicked, this, [this] { Choose(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    main->addWidget(bottom);
    bottom->setVisible(pickMode);
    exit->setVisible(!pickMode);

    // The question about changes posts the open editor first, so text still being typed counts as
    // a change.
    CloseGuard().SetRules({[this] {
                               PostEdit();
                               return FList.Modified();
                           },
                           [this] { return Save(); }, [this] { Drop(); },
                           Tr(QStringLiteral("Сохранить изменения объектов-аналогов ?"))});

    // Not caught here, unlike in Drop: a failed load leaves the constructor and no window is
    // shown.
    FList.Load(FDb);
    Reload(FList.IndexOfId(currentId));
    resize(980, 480);
}

// Replaces the row's items, which the grid owns and deletes, so item pointers taken earlier become
// invalid. Call it with FFilling set, because setItem fires cellChanged.
void TfmObjectAnalog::FillRow(int row)
{
    const TObjectAnalogRow &r = FList.Row(row);
    grid->setItem(row, 0, new QTableWidgetItem(r.FL));
    for (int c = 0; c < oaColumnCount; ++c)
        grid->setItem(row, c + 1, new QTableWidgetItem(CellText(c, r.Value[c])));
}

// Redraws the grid from FList without reading the database. A negative focusRow means the first
// row; with an empty list no cell is made current. Column 1 gets the focus since column 0 is
// hidden.
void TfmObjectAnalog::Reload(int focusRow)
{
    FFilling = true;
    grid->setRowCount(FList.Count());
    for (int i = 0; i < FList.Count(); ++i)
        FillRow(i);
    FFilling = false;
    if (focusRow < 0 && FList.Count() > 0)
        focusRow = 0;
    if (focusRow >= 0 && focusRow < FList.Count())
        grid->setCurrentCell(focusRow, 1);
    UpdateState();
}

void TfmObjectAnalog::UpdateState()
{
    lbCount->setText(Tr(QStringLiteral("Количество:")) + QLatin1Char(' ') + QString::number(FList.Count()));
    btnSave->setEnabled(FList.Modified());
}

void TfmObjectAnalog::CellEdited(int row, int column)
{
    if (FFilling || column < 0 || column >= oaColumnCount)
        return;
    QTableWidgetItem *item = grid->item(row, column + 1);
    bool ok = false;
    const QVariant value = ParseCell(column, item ? item->text() : QString(), ok);
    if (ok)
        FList.SetValue(row, column, value);
    // The row is redrawn for a refused text as well, which brings the old value back; an accepted
    // "cc3" turns into "CC3".
    FFilling = true;
    FillRow(row);
    FFilling = false;
    UpdateState();
}

// The cast holds because the constructor creates the grid as a TAnalogGrid.
void TfmObjectAnalog::PostEdit() { static_cast<TAnalogGrid *>(grid)->EndEdit(true); }

void TfmObjectAnalog::CancelEdit() { static_cast<TAnalogGrid *>(grid)->EndEdit(false); }

void TfmObjectAnalog::Add()
{
    // Typed text must reach its row before Reload replaces the items.
    PostEdit();
    Reload(FList.Append());
}

void TfmObjectAnalog::DeleteCurrent()
{
    const int row = grid->currentRow();
    if (row < 0 || row >= FList.Count())
        return;
    // Text still open in an editor is discarded, not posted, ahead of the deletion.
    CancelEdit();
    try {
        FList.Delete(FDb, row);
    } catch (const std::exception &e) {
        QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_ICONERROR);
    }
    // Keeps the focus at the same place: deleting row 2 of three gives min(2, 1) = 1. Emptying the
    // list gives -1, and nothing is focused.
    Reload(std::min(row, FList.Count() - 1));
}

void TfmObjectAnalog::Drop()
{
    // Tells Choose that the guard dropped the changes during its call.
    FDropped = true;
    const int row = grid->currentRow();
    try {
        FList.Load(FDb);
    } catch (const std::exception &e) {
        QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_ICONERROR);
    }
    // Added rows may have vanished with the load, so the old position is cut to the new last row.
    Reload(std::min(row, FList.Count() - 1));
}

bool TfmObjectAnalog::Save()
{
    PostEdit();
    const int row = grid->currentRow();
    bool saved = true;
    try {
        FList.Save(FDb);
    } catch (const std::exception &e) {
        const QString text = FailureText(Tr(QStringLiteral("Изменения не сохранены.")), CommandFailureText(e));
        if (LogFile)
            LogFile->Write(QStringLiteral("Объекты-аналоги: ") + text);
        QVMessageBox(text, ProgramName, MB_ICONERROR);
        saved = false;
    }
    // Runs after a failure too; the false result then tells the guard that the changes were not
    // stored.
    Reload(row);
    return saved;
}

void TfmObjectAnalog::Exit() { done(2); }

void TfmObjectAnalog::Choose()
{
    // Unsaved rows are saved (or dropped) as the closing asks, before the
    // choice: a row that is not stored has no id to hand back. Dropped rows
    // leave the list as stored, for the user to choose from again.
    FDropped = false;
    if (!CloseGuard().MayLeave() || FDropped)
        return;
    const int row = grid->currentRow();
    // With no current row, as in an empty list, the window closes with 2, meaning nothing was
    // chosen.
    if (row < 0 || row >= FList.Count()) {
        done(2);
        return;
    }
    const TObjectAnalogRow &r = FList.Row(row);
    // A row without a positive id, or with FL filled, cannot be picked; the window stays open.
    if (r.Id <= 0 || !r.FL.isEmpty())
        return;
    FChosenId = r.Id;
    // A blank cost is handed back as 0. The three results are set before done(1), as
    // ObjectAnalogDLG reads them once exec returns.
    FChosenSMR = r.Value[oaCostSMR].toDouble();
    FChosenOborud = r.Value[oaCostOborud].toDouble();
    done(1);
}

// The incoming id selects the starting row; text that is not a number counts as 0. Unless the
// result is 1, id and both costs keep the caller's values.
int ObjectAnalogDLG(QWidget *owner, TIBDatabase &db, QString &id, double &costSMR, double &costOborud, bool pickMode)
{
    TfmObjectAnalog form(owner, db, pickMode, id.toInt());
    const int result = form.exec();
    if (result == 1) {
        id = QString::number(form.ChosenId());
        costSMR = form.ChosenSMR();
        costOborud = form.ChosenOborud();
    }
    return result;
}

int ObjectAnalogDLG(QWidget *owner, QString &id, double &costSMR, double &costOborud, bool pickMode)
{
    // Throws before any window is built, so the caller has to be ready for the exception.
    if (!dmData || !dmData->DBProj.Connected())
        throw std::runtime_error("the projects database is not connected");
    return ObjectAnalogDLG(owner, dmData->DBProj, id, costSMR, costOborud, pickMode);
}
