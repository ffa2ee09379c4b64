/*
 * Offers averaged construction costs by sphere and price date and returns the chosen one. The
 * choices depend on each other in a chain: the sphere decides the dates in LoadDates, and sphere
 * and date together decide the rows in LoadRows. FFilling silences the change handlers while the
 * code itself fills the controls, so one user action reloads the grid once. ApplyClick copies the
 * focused row into the result members, and fmSMRSquareCostDlg reads them after exec while the form
 * still exists.
 */
#include "UfmSMRSquareCost.h"

#include "IBSQL.h"
#include "Translation.h"
#include "Util.h"
#include "URunShowingError.h"
#include "UdmData.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Column numbers of the grid, used for the cells as well as for the header.
enum { dxSmrCost_City = 0, dxSmrCost_Summa = 1 };

// A grid row with the item it shows; the item is freed with its row.
class TGridRow : public QTreeWidgetItem {
public:
    // A type of its own lets ItemOf recognise these rows before it casts. UserType is 1000, so the
    // value is 1033, within the range Qt leaves to applications.
    static constexpr int RowType = QTreeWidgetItem::UserType + 33;
    explicit TGridRow(QTreeWidget *grid) : QTreeWidgetItem(grid, RowType) {}
    TGridItem Item;
};

// Shared by the date list and the returned price date, so the caller gets the date in the form the
// user saw.
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

// The message goes out as UTF-8, so a handler has to read what() with fromUtf8.
void TExceptionsLog::OnException(const QString &message) { throw std::runtime_error(message.toStdString()); }

TfmSMRSquareCost::TfmSMRSquareCost(QWidget *owner, int tableType, int unitNum, int lang) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmSMRSquareCost"));
    // Must be set before LoadRows runs below, because the row names are picked by language.
    FLang = lang;

    auto *sphere = new QGroupBox(this);
    sphere->setObjectName(QStringLiteral("rgSphere"));
    rgSphere = new QButtonGroup(this);
    auto *sphereLayout = new QVBoxLayout(sphere);
    for (int i = 0; i < 3; ++i) {
        rbSphere[i] = new QRadioButton(sphere);
        rbSphere[i]->setObjectName(QStringLiteral("rgSphereItem%1").arg(i));
        // The button id equals the table type, which is why GetTableType can return checkedId
        // directly.
        rgSphere->addButton(rbSphere[i], i);
        sphereLayout->addWidget(rbSphere[i]);
    }
    auto *dateLabel = new QLabel(this);
    dateLabel->setObjectName(QStringLiteral("lblDate"));
    cbDate = new QComboBox(this);
    cbDate->setObjectName(QStringLiteral("cbDate"));
    auto *dateLine = new QHBoxLayout;
    dateLine->addWidget(dateLabel);
    dateLine->addWidget(cbDate, 1);

    dxSmrCost = new QTreeWidget(this);
    dxSmrCost->setObjectName(QStringLiteral("dxSmrCost"));
    dxSmrCost->setColumnCount(2);
    dxSmrCost->setRootIsDecorated(false);
    dxSmrCost->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxSmrCost->setAllColumnsShowFocus(true);
    dxSmrCost->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxSmrCost->header()->setStretchLastSection(false);
    dxSmrCost->header()->setSectionResizeMode(dxSmrCost_City, QHeaderView::Stretch);
    dxSmrCost->header()->resizeSection(dxSmrCost_Summa, 110);

    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnApply = new QPushButton(this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    for (QPushButton *b : {btnCancel, btnApply})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sphere);
    layout->addLayout(dateLine);
    layout->addWidget(dxSmrCost, 1);
    layout->addLayout(buttons);
    resize(480, 520);

    // Filled with the events of the sphere and the date held back.
    FFilling = true;
    rbSphere[2]->setEnabled(tableType == 2);
    // A type outside 0 to 2 checks no button, and GetTableType then raises from LoadDates, so the
    // constructor fails and no dialog appears.
    if (tableType >= 0 && tableType < 3)
        rbSphere[tableType]->setChecked(true);
    LoadDates();
    LoadRows(unitNum);
    FFilling = false;

    // Switching the sphere emits this twice, once for the button going off and once for the one
    // coming on. Only the second is handled, so the data is loaded once.
    QObject::connect(rgSphere, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !FFilling)
            RunShowingError([this] { SphereChanged(); });
    });
    // Clearing and refilling the dates also changes the index. With FFilling set during LoadDates,
    // those changes do not start queries of their own.
    QObject::connect(cbDate, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            RunShowingError([this] { DateChanged(); });
    });
    QObject::connect(dxSmrCost, &QTreeWidget::itemDoubleClicked, this, [this] { ApplyClick(); });
    QObject::connect(btnApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    FormCreate();
    dateLabel->setText(Tr(QStringLiteral("Дата уровня цен")));
    sphere->setTitle(Tr(QStringLiteral("Сфера строительства")));
}

TfmSMRSquareCost::~TfmSMRSquareCost() = default;

void TfmSMRSquareCost::FormCreate()
{
    setWindowTitle(Tr(QStringLiteral("Выбор усредненной стоимости жилья")));
    rbSphere[0]->setText(Tr(QStringLiteral("Жилые здания")));
    rbSphere[1]->setText(Tr(QStringLiteral("Объекты социального назначения")));
    rbSphere[2]->setText(Tr(QStringLiteral("Жилые здания (прогнозные)")));
    dxSmrCost->setHeaderLabels({Tr(QStringLiteral("Область")), Tr(QStringLiteral("Сумма"))});
    dxSmrCost->headerItem()->setTextAlignment(dxSmrCost_Summa, Qt::AlignRight | Qt::AlignVCenter);
    btnCancel->setText(Tr(QStringLiteral("Отмена")));
    btnApply->setText(Tr(QStringLiteral("Применить")));
}

// checkedId is -1 when no button is checked, which the range test catches along with other ids.
int TfmSMRSquareCost::GetTableType() const
{
    const int type = rgSphere->checkedId();
    if (type < 0 || type > 2)
        TExceptionsLog::OnException(Tr(QStringLiteral("Ошибка при выборе типа таблиц")));
    return type;
}

// The type is tested before the static_cast, so a null or foreign row gives nullptr. The pointer
// is valid only as long as its row, that is until LoadRows next clears the grid.
const TGridItem *TfmSMRSquareCost::ItemOf(QTreeWidgetItem *row) const
{
    return row && row->type() == TGridRow::RowType ? &static_cast<TGridRow *>(row)->Item : nullptr;
}

// A row number has a meaning for the caller in sphere 1 only: with row number 5 focused the result
// is 5 there and -1 in spheres 0 and 2. An empty grid also gives -1. An error on the way is
// replaced by this method's own message.
int TfmSMRSquareCost::GetSelectedNum() const
{
    try {
        if (GetTableType() != 1)
            return -1;
        const TGridItem *item = ItemOf(dxSmrCost->currentItem());
        return item ? item->num : -1;
    } catch (const std::exception &) {
        TExceptionsLog::OnException(Tr(QStringLiteral("Ошибка при выборе наименования стоимости")));
    }
}

void TfmSMRSquareCost::LoadDates()
{
    // The earlier state is put back at the end, so a call from the constructor, which has already
    // set the flag, does not switch the handlers on too early.
    const bool filling = FFilling;
    FFilling = true;
    cbDate->clear();
    const int type = GetTableType();
    if (!dmData)
        throw std::runtime_error("no data module");
    std::unique_ptr<TIBSQL> q = dmData->IBSQL_dbNdiCreate();
    // Declared after q and therefore destroyed before it, so the query object still exists when
    // this guard ends.
    TCloseQuery close{*q};
    q->SetSQL(QStringLiteral("select ID, DATE_ from SMR_DATES where TABLETYPE_ID = :TABLETYPE_ID order by DATE_"));
    q->ParamByName(QStringLiteral("TABLETYPE_ID")).SetInteger(type);
    // Each entry carries the ID of its date, which LoadRows uses as the key for the costs.
    for (q->ExecQuery(); !q->Eof(); q->Next())
        cbDate->addItem(q->FieldByName(QStringLiteral("DATE_")).AsDate().toString(DateFormat),
                        q->FieldByName(QStringLiteral("ID")).AsInteger());
    // Dates are read in ascending order, so the last is the newest. With none, count() - 1 is -1,
    // which means no selection, and LoadRows and ApplyClick test for exactly that.
    cbDate->setCurrentIndex(cbDate->count() - 1);
    FFilling = filling;
}

// Fills the grid for the current sphere and date and focuses the row numbered unitNum. The
// handlers pass -1 because a number from the previous table need not fit the new one.
void TfmSMRSquareCost::LoadRows(int unitNum)
{
    dxSmrCost->clear();
    // A sphere without price dates has no rows to offer.
    if (cbDate->currentIndex() < 0)
        return;
    const int type = GetTableType();
    std::unique_ptr<TIBSQL> q = dmData->IBSQL_dbNdiCreate();
    TCloseQuery close{*q};
    q->SetSQL(QStringLiteral("select C.ID, C.NUM, C.CITY, C.CITY_UA, C.SUMMA, D.DATE_, D.NAME, D.NAME_UA "
                             "from SMR_COSTBUILD C join SMR_DATES D on D.ID = C.ID_DATE "
                             "where C.ID_DATE = :ID_DATE and C.TABLETYPE_ID = :TABLETYPE_ID order by C.NUM"));
    q->ParamByName(QStringLiteral("ID_DATE")).SetInteger(cbDate->currentData().toInt());
    q->ParamByName(QStringLiteral("TABLETYPE_ID")).SetInteger(type);
    QTreeWidgetItem *focus = nullptr;
    for (q->ExecQuery(); !q->Eof(); q->Next()) {
        // The constructor appends the row to the grid, which owns it from then on.
        auto *row = new TGridRow(dxSmrCost);
        TGridItem *item = &row->Item;
        item->id = q->FieldByName(QStringLiteral("ID")).AsInteger();
        item->num = q->FieldByName(QStringLiteral("NUM")).AsInteger();
        if (FLang == 0)
            item->name = q->FieldByName(QStringLiteral("CITY")).AsString().trimmed();
        else if (FLang == 1)
            item->name = q->FieldByName(QStringLiteral("CITY_UA")).AsString().trimmed();
        item->cost = q->FieldByName(QStringLiteral("SUMMA")).AsDouble();
        item->date_id = q->FieldByName(QStringLiteral("DATE_")).AsDate();
        item->LetterRU = q->FieldByName(QStringLiteral("NAME")).AsString().trimmed();
        item->LetterUA = q->FieldByName(QStringLiteral("NAME_UA")).AsString().trimmed();
        row->setText(dxSmrCost_City, item->name);
        row->setText(dxSmrCost_Summa, FormatFloat(QStringLiteral("#0.00"), item->cost));
        row->setTextAlignment(dxSmrCost_Summa, Qt::AlignRight | Qt::AlignVCenter);
        // The first row with the number wins if several carry it.
        if (!focus && item->num == unitNum)
            focus = row;
    }
    // topLevelItem gives null for an empty grid, hence the second test before focusing.
    if (!focus)
        focus = dxSmrCost->topLevelItem(0);
    if (focus)
        dxSmrCost->setCurrentItem(focus);
}

void TfmSMRSquareCost::DateChanged() { LoadRows(-1); }

// The order matters: LoadRows filters by the date selected in cbDate, which must already belong to
// the new sphere.
void TfmSMRSquareCost::SphereChanged()
{
    LoadDates();
    LoadRows(-1);
}

void TfmSMRSquareCost::ApplyClick()
{
    // Nothing to choose from: the sphere has no price dates.
    if (cbDate->currentIndex() < 0) {
        reject();
        return;
    }
    QTreeWidgetItem *row = dxSmrCost->currentItem();
    const TGridItem *item = ItemOf(row);
    if (item) {
        // The cost is read back from the displayed text, not from item->cost, so the caller
        // receives the two-decimal amount on screen: 15234.567 comes back as 15234.57. If the text
        // does not convert, the dialog stays open with no result stored.
        double cost = 0;
        if (!ConvertFloatStr2(row->text(dxSmrCost_Summa), cost))
            return;
        FCost = cost;
        DateLetter = item->date_id.toString(DateFormat);
        FLetter[0] = item->LetterRU;
        FLetter[1] = item->LetterUA;
    } else {
        // A date without rows can still be applied; the result is then a zero cost with empty
        // texts.
        FCost = 0;
        DateLetter.clear();
        FLetter[0].clear();
        FLetter[1].clear();
    }
    // Set only here, so closing the window in another way leaves Apply() false.
    FApply = true;
    accept();
}

// After a cancel, tableType, unitNum and cost keep the caller's values, although the three texts
// are already empty.
bool fmSMRSquareCostDlg(QWidget *owner, int &tableType, int &unitNum, double &cost, QString &priceDate,
                        QString &letterRu, QString &letterUa, int lang)
{
    priceDate.clear();
    letterRu.clear();
    letterUa.clear();
    TfmSMRSquareCost form(owner, tableType, unitNum, lang);
    form.exec();
    if (!form.Apply())
        return false;
    cost = form.Cost();
    tableType = form.GetTableType();
    unitNum = form.GetSelectedNum();
    priceDate = form.PriceDate();
    letterRu = form.GetLetter(0);
    letterUa = form.GetLetter(1);
    return true;
}
