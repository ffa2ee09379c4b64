/*
 * Holds three modal pickers for an estimate. TfmCategorySMR shows two tables or a ДСТУ page
 * depending on the method, and Store writes the choice straight into the caller's TCategorySMR, so
 * SetTypeDSTU must run before LoadCategory, as CategorySMRDlg does. TfmSelectSMRTable lists the
 * tables of a method, and TfmSelectSmetaCategory lists ready calculations as radio buttons. These
 * two close with done(1) for a confirmed choice and done(2) for the cancel button, and their
 * wrapper functions change the caller's variable after a confirmed choice alone.
 */
#include "UfmCategorySMR.h"

#include "UClassCategorySMR.h"
#include "UClassSmetaDocument.h"
#include "UConstStr.h"
#include "USMRTables.h"
#include "USmetaCreateLists.h"
#include "Translation.h"
#include "fmQVMessageBoxU.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// The values serve both as tab indexes of pcTables and as the TableType stored in the category, so
// the order of the addTab calls and these numbers must agree.
enum TCategoryPage { cpObjects = 0, cpChar = 1, cpDSTU = 2 };

constexpr int RoleCategory = Qt::UserRole;
constexpr int RoleNum = Qt::UserRole + 1;

QHBoxLayout *ButtonBar(QVBoxLayout *main)
{
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    main->addLayout(bar);
    return bar;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, QHBoxLayout *bar)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    bar->addWidget(button);
    return button;
}

} // namespace

QString TfmCategorySMR::DocFolder;

// Methods 4 and 5 share one page and the other numbers get the second one. DocFolder is looked at
// in each call, so a folder set later takes effect the next time the page is loaded.
QString TfmCategorySMR::DocFileName(int typeDSTU)
{
    const QString folder =
        DocFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Doc") : DocFolder;
    return QDir(folder).filePath(typeDSTU == 4 || typeDSTU == 5 ? QStringLiteral("Таб_1.html")
                                                                : QStringLiteral("Dod_M.html"));
}

TfmCategorySMR::TfmCategorySMR(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmCategorySMR"));
    setWindowTitle(Tr(QStringLiteral("Классы последствий объектов проектирования")));
    auto *main = new QVBoxLayout(this);
    auto *header = new QLabel(Tr(QStringLiteral("Таблицы определения классов последствий объектов")), this);
    header->setObjectName(QStringLiteral("lbHeader"));
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    main->addWidget(header);

    pcTables = new QTabWidget(this);
    pcTables->setObjectName(QStringLiteral("pcTables"));
    main->addWidget(pcTables, 1);

    tvObjects = new QTreeWidget(pcTables);
    tvObjects->setObjectName(QStringLiteral("tvObjects"));
    tvObjects->setHeaderLabels({Tr(QStringLiteral("№")), Tr(QStringLiteral("Наименование")),
                                Tr(QStringLiteral("Категория"))});
    tvObjects->setWordWrap(true);
    tvObjects->setColumnWidth(0, 110);
    tvObjects->setColumnWidth(1, 520);
    // The last item seen at each of the three levels. Rows must come parent first, with Level 0 to
    // 2: for levels 0, 1, 2, 2, 1 both level 2 rows hang under the first level 1 row, and the last
    // row goes back under the level 0 row.
    std::vector<QTreeWidgetItem *> parents(3, nullptr);
    for (const TCategorySMRRow &row : CategorySMRObjectRows()) {
        QTreeWidgetItem *parent = row.Level > 0 ? parents[row.Level - 1] : nullptr;
        // A row with category 0 shows an empty cell; Store later refuses such a row as a choice.
        const QStringList cells{row.Num, row.Name, row.Category > 0 ? QString::number(row.Category) : QString()};
        auto *item = parent ? new QTreeWidgetItem(parent, cells) : new QTreeWidgetItem(tvObjects, cells);
        item->setData(0, RoleCategory, row.Category);
        item->setData(0, RoleNum, row.Num);
        item->setToolTip(1, row.Name);
        parents[row.Level] = item;
    }
    tvObjects->expandAll();
    pcTables->addTab(tvObjects, Tr(QStringLiteral("По типу объектов")));

    tvChar = new QTreeWidget(pcTables);
    tvChar->setObjectName(QStringLiteral("tvChar"));
    tvChar->setRootIsDecorated(false);
    tvChar->setWordWrap(true);
    tvChar->setHeaderLabels({Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Категория"))});
    tvChar->setColumnWidth(0, 560);
    for (const TCategorySMRRow &row : CategorySMRCharRows()) {
        auto *item = new QTreeWidgetItem(tvChar, {row.Name, QString::number(row.Category)});
        item->setData(0, RoleCategory, row.Category);
    }
    pcTables->addTab(tvChar, Tr(QStringLiteral("По архитектурной и технической характеристики")));

    hvDSTU = new QTextBrowser(pcTables);
    hvDSTU->setObjectName(QStringLiteral("hvDSTU"));
    // The page's links choose a number; the view follows none of them.
    hvDSTU->setOpenLinks(false);
    hvDSTU->setOpenExternalLinks(false);
    connect(hvDSTU, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) { LinkChosen(link); });
    pcTables->addTab(hvDSTU, Tr(QStringLiteral("ДСТУ 8855:2019 (таблица 1)")));
    // Connected after the tabs were added, because adding the first tab already changes the
    // current index, and btnApply, which the handler uses, is created further down.
    connect(pcTables, &QTabWidget::currentChanged, this, [this](int page) {
        btnApply->setVisible(page != cpDSTU);
        if (page == cpDSTU)
            LoadDstuPage();
    });

    QHBoxLayout *bar = ButtonBar(main);
    btnApply = Button(this, "btnApply", Tr(QStringLiteral("Применить")), bar);
    btnCancel = Button(this, "btnCancel", Tr(QStringLiteral("Отмена")), bar);
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyChoice(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 560);
}

void TfmCategorySMR::SetTypeDSTU(int typeDSTU)
{
    if (typeDSTU < 0 || typeDSTU > 5)
        return;
    // Set before the tabs change, since switching to the ДСТУ tab runs LoadDstuPage at once and
    // that picks its file by FTypeDSTU.
    FTypeDSTU = typeDSTU;
    const bool dbn = typeDSTU == 0;
    pcTables->setTabVisible(cpObjects, dbn);
    pcTables->setTabVisible(cpChar, dbn);
    pcTables->setTabVisible(cpDSTU, !dbn);
    pcTables->setCurrentIndex(dbn ? cpObjects : cpDSTU);
    // Repeated here because currentChanged is not emitted when the index stays the same, for
    // example when method 0 is set on a new dialog whose first tab is already active.
    btnApply->setVisible(dbn);
}

// Methods 1 to 5 force table type 2 whatever the category holds; method 0 keeps the category's own
// type, or 0 while no category is loaded.
int TfmCategorySMR::EffectiveTableType() const
{
    if (FTypeDSTU >= 1 && FTypeDSTU <= 5)
        return 2;
    return FCat ? FCat->TableType : 0;
}

// Methods 4 and 5 force variant 1; methods 0 to 3 pass on the variant already held by the
// category.
int TfmCategorySMR::EffectiveTypeRascheta() const
{
    if (FTypeDSTU == 4 || FTypeDSTU == 5)
        return 1;
    return FCat ? FCat->TypeRascheta : 0;
}

void TfmCategorySMR::LoadCategory(TCategorySMR *category)
{
    FCat = category;
    if (!FCat)
        return;
    const int page = EffectiveTableType();
    // A page that the method hides is not activated. With method 0 and a stored type of 2, the
    // ДСТУ tab is hidden, so the objects page stays active and no row is focused here.
    if (page >= cpObjects && page <= cpDSTU && pcTables->isTabVisible(page))
        pcTables->setCurrentIndex(page);
    if (page == cpObjects) {
        // The first row of the number and category (two rows share a
        // number), else the first of the number, else the first row.
        QTreeWidgetItem *byNum = nullptr;
        QTreeWidgetItem *both = nullptr;
        for (QTreeWidgetItemIterator it(tvObjects); *it && !both; ++it) {
            if ((*it)->data(0, RoleNum).toString() != FCat->Num)
                continue;
            if (!byNum)
                byNum = *it;
            if ((*it)->data(0, RoleCategory).toInt() == FCat->FCategory)
                both = *it;
        }
        QTreeWidgetItem *focus = both ? both : byNum ? byNum : tvObjects->topLevelItem(0);
        tvObjects->setCurrentItem(focus);
        tvObjects->scrollToItem(focus);
    } else if (page == cpChar) {
        QTreeWidgetItem *focus = tvChar->topLevelItem(0);
        for (int i = 0; i < tvChar->topLevelItemCount(); ++i)
            if (tvChar->topLevelItem(i)->data(0, RoleCategory).toInt() == FCat->FCategory) {
                focus = tvChar->topLevelItem(i);
                break;
            }
        tvChar->setCurrentItem(focus);
    }
}

void TfmCategorySMR::LoadDstuPage()
{
    if (FTypeDSTU == 4 || FTypeDSTU == 5)
        pcTables->setTabText(cpDSTU, Tr(QStringLiteral("ДСТУ 8855:2019 (таблица 1)")));
    // The page is read anew at each call. When it cannot be opened, the message with the file name
    // takes its place in the view, and the dialog stays open.
    QFile file(DocFileName(FTypeDSTU));
    if (file.open(QIODevice::ReadOnly))
        hvDSTU->setHtml(QString::fromUtf8(file.readAll()));
    else
        hvDSTU->setPlainText(Tr(QStringLiteral("Не найден файл ")) + file.fileName());
}

void TfmCategorySMR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FApply = false;
    const int page = pcTables->currentIndex();
    btnApply->setVisible(page != cpDSTU);
    if (page == cpDSTU)
        LoadDstuPage();
    if (QWidget *view = pcTables->currentWidget())
        view->setFocus();
}

// The active tab decides which table the result comes from; dstuNumber counts on the ДСТУ page
// alone. The category stays untouched when false is returned, because the checks come before the
// first assignment.
bool TfmCategorySMR::Store(int dstuNumber)
{
    if (!FCat)
        return false;
    const int page = pcTables->currentIndex();
    if (page == cpObjects) {
        QTreeWidgetItem *row = tvObjects->currentItem();
        const int value = row ? row->data(0, RoleCategory).toInt() : 0;
        if (value <= 0) {
            QVMessageBox(Tr(QStringLiteral("Не выбрана категория сложности!")), ProgramName, MB_ICONERROR);
            return false;
        }
        FCat->TypeRascheta = EffectiveTypeRascheta();
        FCat->SetCategory(value);
        FCat->Num = row->data(0, RoleNum).toString();
        FCat->TableType = 0;
        return true;
    }
    if (page == cpChar) {
        QTreeWidgetItem *row = tvChar->currentItem();
        if (!row) {
            QVMessageBox(Tr(QStringLiteral("Ошибка при выборе категории сложности!")), ProgramName, MB_ICONERROR);
            return false;
        }
        FCat->TypeRascheta = EffectiveTypeRascheta();
        FCat->SetCategory(row->data(0, RoleCategory).toInt());
        // The number "0" goes with the characteristic table, whose rows have none; LoadCategory
        // finds such a choice by its category.
        FCat->Num = QStringLiteral("0");
        FCat->TableType = 1;
        return true;
    }
    FCat->TypeRascheta = EffectiveTypeRascheta();
    FCat->SetCategory(dstuNumber);
    // Num is read back from the category, so this has to follow SetCategory.
    FCat->Num = FCat->get_Category();
    FCat->TableType = 2;
    return true;
}

// The 0 is a filler, as the button is hidden on the ДСТУ page. A refused choice closes the dialog
// as well, with Apply false.
void TfmCategorySMR::ApplyChoice()
{
    FApply = Store(0);
    if (FApply)
        accept();
    else
        reject();
}

void TfmCategorySMR::LinkChosen(const QUrl &link)
{
    // Only a whole number is a choice; any other target stores nothing.
    bool ok = false;
    // A target of "3" stores 3 and closes the dialog, while "#note" is no number and leaves the
    // page open.
    const int number = link.toString().trimmed().toInt(&ok);
    if (!ok)
        return;
    FApply = Store(number);
    if (FApply)
        accept();
    else
        reject();
}

bool CategorySMRDlg(QWidget *owner, int typeDSTU, TCategorySMR &category)
{
    TfmCategorySMR form(owner);
    form.SetTypeDSTU(typeDSTU);
    form.LoadCategory(&category);
    form.exec();
    return form.Apply();
}

// ---------------------------------------------------------------------------
// The table chooser

TfmSelectSMRTable::TfmSelectSMRTable(QWidget *owner, int index, int typeDSTU, int lang) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmSelectSMRTable"));
    setWindowTitle(Tr(QStringLiteral("Выбор таблицы усредненных показателей")));
    auto *main = new QVBoxLayout(this);
    lbTables = new QTreeWidget(this);
    lbTables->setObjectName(QStringLiteral("lbTables"));
    lbTables->setRootIsDecorated(false);
    lbTables->setWordWrap(true);
    lbTables->setHeaderHidden(true);
    lbTables->setUniformRowHeights(false);
    main->addWidget(lbTables, 1);
    const int count = SMRTableCount(typeDSTU);
    for (int i = 0; i < count; ++i) {
        // Row i stands for table i; a table that is not found still gets an empty row, so the row
        // numbers and the table indexes stay equal.
        const TSMRTable *table = SMRTables().Find(typeDSTU, i);
        // The second name is used when lang is 1 and the method is not 0; method 0 with lang 1
        // still takes Name[0].
        const QString name = table ? table->Name[typeDSTU != 0 && lang == 1 ? 1 : 0] : QString();
        auto *item = new QTreeWidgetItem(lbTables, {name});
        item->setData(0, Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The mark shows which table was given at opening. SelectedIndex goes by the current row
        // and not by the marks.
        item->setCheckState(0, i == index ? Qt::Checked : Qt::Unchecked);
        item->setBackground(0, i % 2 == 0 ? QColor(245, 245, 245) : QColor(Qt::white));
    }
    if (QTreeWidgetItem *current = lbTables->topLevelItem(index)) {
        lbTables->setCurrentItem(current);
        lbTables->scrollToItem(current);
    }
    connect(lbTables, &QTreeWidget::itemDoubleClicked, this, [this] { done(1); });
    QHBoxLayout *bar = ButtonBar(main);
    QPushButton *apply = Button(this, "btnApply", Tr(QStringLiteral("Применить")), bar);
    QPushButton *cancel = Button(this, "btnCancel", Tr(QStringLiteral("Отмена")), bar);
    connect(apply, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    resize(620, 140);
    // The window grows until every row fits.
    int rows = 0;
    for (int i = 0; i < lbTables->topLevelItemCount(); ++i)
        rows += lbTables->sizeHintForRow(i) > 0 ? lbTables->sizeHintForRow(i) : 40;
    // With rows adding up to 200, a header hint of 25 and a button hint of 30, wanted is 295 and
    // the window grows from 140 to 295. It is not made smaller when the rows need less.
    const int wanted = rows + lbTables->header()->sizeHint().height() + apply->sizeHint().height() + 40;
    if (wanted > height())
        resize(width(), wanted);
}

int TfmSelectSMRTable::SelectedIndex() const
{
    QTreeWidgetItem *current = lbTables->currentItem();
    return current ? current->data(0, Qt::UserRole).toInt() : -1;
}

int SelectSMRTableDlg(QWidget *owner, int &index, int typeDSTU, int lang)
{
    TfmSelectSMRTable form(owner, index, typeDSTU, lang);
    const int result = form.exec();
    if (result == 1) {
        const int chosen = form.SelectedIndex();
        if (chosen >= 0)
            index = chosen;
        return 1;
    }
    return 2;
}

// ---------------------------------------------------------------------------
// The chooser of consequence-class calculations

TfmSelectSmetaCategory::TfmSelectSmetaCategory(QWidget *owner, const std::vector<TSmetaDocument *> &list)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("fmSelectSmetaCategory"));
    setWindowTitle(Tr(QStringLiteral("Выбор расчета класса последствий объектов проектирования")));
    auto *main = new QVBoxLayout(this);
    auto *items = new QWidget(this);
    items->setObjectName(QStringLiteral("rgCalcs"));
    auto *column = new QVBoxLayout(items);
    std::vector<QRadioButton *> radios;
    for (std::size_t i = 0; i < list.size(); ++i) {
        TSmetaDocument *calc = list[i];
        auto *radio = new QRadioButton(calc->get_NameStrojka() + QStringLiteral(" ( ") +
                                           Tr(QStringLiteral("класс последствий - CC")) +
                                           QString::number(calc->GetClassResult()) + QStringLiteral(" )"),
                                       items);
        radio->setObjectName(QStringLiteral("rbCalc%1").arg(i));
        // The radio buttons share the parent items, which makes them exclude one another; the
        // first calculation is preselected, so confirming without a click takes it.
        radio->setChecked(i == 0);
        column->addWidget(radio);
        radios.push_back(radio);
    }
    main->addWidget(items, 1);
    QHBoxLayout *bar = ButtonBar(main);
    QPushButton *apply = Button(this, "btnApply", Tr(QStringLiteral("Применить")), bar);
    QPushButton *cancel = Button(this, "btnCancel", Tr(QStringLiteral("Отмена")), bar);
    // radios is captured by value because the local vector is gone once the constructor returns.
    // FIndex stays -1 unless this button is pressed.
    connect(apply, &QPushButton::clicked, this, [this, radios] {
        for (std::size_t i = 0; i < radios.size(); ++i)
            if (radios[i]->isChecked())
                FIndex = int(i);
        done(1);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    // The size is settled first because width() places the window: a pointer at x 800 and a width
    // of 400 put the left edge at 600.
    adjustSize();
    // Centred on the pointer, with its top there.
    const QPoint at = QCursor::pos();
    move(at.x() - width() / 2, at.y());
}

int SelectSmetaCategoryDlg(QWidget *owner, const std::vector<TSmetaDocument *> &list, TSmetaDocument *,
                           int &position)
{
    TfmSelectSmetaCategory form(owner, list);
    const int result = form.exec();
    const int index = form.SelectedIndex();
    // position receives a class, not a place in the list: picking the second calculation, of class
    // 3, stores 3 and not 1.
    if (result == 1 && index >= 0 && index < int(list.size()))
        position = list[index]->GetClassResult();
    return result;
}
