/*
 * Holds two modal dialogs that edit a calculation document. TfmSmetaAuto shows the document's
 * variables as a coloured tree and works on Smeta while it is open: some choices are written at
 * once, the text fields only in Confirm. That is why FOrigSmeta is set up before any edit and
 * reject calls its Restore. TfmSmetaCategoryCreate writes nothing until its input passes the check
 * in Apply. Both wrapper functions return 1 for a confirmed dialog and 2 for a cancelled one.
 */
#include "UfmSmetaAuto.h"
#include "UtilWidgets.h"

#include "Calculator.h"
#include "Translation.h"
#include "UClassPrint.h"
#include "UClassSmetaAuto.h"
#include "UConstStr.h"
#include "UPodpisiDlg.h"
#include "UProjectSeam.h"
#include "Util.h"
#include "VarItemDCU.h"
#include "fmKoefSelectU.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// The printed-document kind of the audit (signatures).
constexpr int PrintKindAuto = 12;
// Holds the variable's index in the calculator list; the role after it holds the variable's level.
constexpr int RoleVar = Qt::UserRole;

QColor RowColour(TKindVarItem kind, bool hasChildren)
{
    // Having children outweighs the kind, so a formula with rows under it gets the group colour.
    if (hasChildren)
        return QColor(175, 210, 235);
    switch (kind) {
    case kvConst: return QColor(255, 255, 225);
    case kvFormula: return QColor(228, 236, 247);
    case kvKoef: return QColor(181, 195, 221);
    default: return QColor(Qt::white);
    }
}

} // namespace

// FOrigSmeta is built from the document here, ahead of the show event and of every handler that
// changes it.
TfmSmetaAuto::TfmSmetaAuto(QWidget *owner, TSmetaDocumentAuto &smeta, const QString &caption)
    : QDialog(owner), Smeta(smeta), FOrigSmeta(smeta), FLang(smeta.LangPrn)
{
    setObjectName(QStringLiteral("fmSmetaAuto"));
    setWindowTitle(caption);
    BuildUi();
}

void TfmSmetaAuto::BuildUi()
{
    auto *main = new QHBoxLayout(this);
    auto *left = Named(new QWidget(this), "pnLeft");
    auto *form = new QVBoxLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(new QLabel(Tr(QStringLiteral("Номер расчета")), left));
    edNum = Named(new QLineEdit(left), "edNum");
    form->addWidget(edNum);
    form->addWidget(new QLabel(Tr(QStringLiteral("Наименование расчета")), left));
    mmName = Named(new QPlainTextEdit(left), "mmName");
    mmName->setFixedHeight(70);
    form->addWidget(mmName);
    auto *lbPodryad = new QLabel(Tr(QStringLiteral("Наименование организации - исполнителя работ")), left);
    lbPodryad->setWordWrap(true);
    form->addWidget(lbPodryad);
    {
        auto *row = new QHBoxLayout;
        edPodryad = Named(new QLineEdit(left), "edPodryad");
        edPodryad->setReadOnly(true);
        auto *add = Named(new QToolButton(left), "btnOrgAdd");
        add->setText(QStringLiteral("+"));
        add->setToolTip(Tr(QStringLiteral("Добавить организацию")));
        auto *remove = Named(new QToolButton(left), "btnOrgDel");
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(Tr(QStringLiteral("Удалить организацию")));
        connect(add, &QToolButton::clicked, this, [this] { ChooseOrganisation(); });
        connect(remove, &QToolButton::clicked, this, [this] { RemoveOrganisation(); });
        row->addWidget(edPodryad, 1);
        row->addWidget(add);
        row->addWidget(remove);
        form->addLayout(row);
    }
    auto *lbInclude = new QLabel(Tr(QStringLiteral(" Учитывать стоимость расчета в сводной смете")), left);
    lbInclude->setWordWrap(true);
    form->addWidget(lbInclude);
    cbInclude = Named(new QComboBox(left), "cbInclude");
    // activated comes only from the user's choice, so filling the box in showEvent does not write
    // to the document.
    connect(cbInclude, &QComboBox::activated, this, [this](int row) { IncludeChosen(row); });
    form->addWidget(cbInclude);
    form->addStretch(1);
    auto *buttons = Named(new QWidget(left), "pnButtons");
    auto *b = new QGridLayout(buttons);
    b->setContentsMargins(0, 0, 0, 0);
    btnPrint = Named(new QPushButton(Tr(QStringLiteral("Печать")), buttons), "btnPrint");
    btnSigns = Named(new QPushButton(Tr(QStringLiteral("Подписи")), buttons), "btnSigns");
    btnCancel = Named(new QPushButton(Tr(QStringLiteral("Отмена (ESC)")), buttons), "btnCancel");
    btnApply = Named(new QPushButton(Tr(QStringLiteral("Применить (F2)")), buttons), "btnApply");
    b->addWidget(btnPrint, 0, 0);
    b->addWidget(btnSigns, 0, 1);
    b->addWidget(btnCancel, 1, 0);
    b->addWidget(btnApply, 1, 1);
    // Without this, Enter in the number field could press one of the buttons.
    for (QPushButton *button : {btnPrint, btnSigns, btnCancel, btnApply})
        button->setAutoDefault(false);
    form->addWidget(buttons);
    connect(btnPrint, &QPushButton::clicked, this, [this] { Confirm(true); });
    connect(btnApply, &QPushButton::clicked, this, [this] { Confirm(false); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnSigns, &QPushButton::clicked, this, [this] { EditSigns(); });
    // The shortcuts go through click(), so they do nothing while the button is disabled and
    // otherwise take the button's own path.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this, [this] { btnPrint->click(); });
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { btnApply->click(); });
    left->setFixedWidth(300);
    main->addWidget(left);

    auto *right = new QVBoxLayout;
    lbHeading = Named(new QLabel(windowTitle(), this), "lbHeading");
    lbHeading->setWordWrap(true);
    lbHeading->setStyleSheet(QStringLiteral("font-weight: bold"));
    right->addWidget(lbHeading);
    tvVars = Named(new QTreeWidget(this), "tvVars");
    tvVars->setHeaderLabels({Tr(QStringLiteral("Название переменной")), Tr(QStringLiteral("Наименование")),
                             Tr(QStringLiteral("Формула расчета")), Tr(QStringLiteral("Значение"))});
    tvVars->setWordWrap(true);
    tvVars->setUniformRowHeights(false);
    tvVars->setColumnWidth(colName, 110);
    tvVars->setColumnWidth(colDiscript, 280);
    tvVars->setColumnWidth(colScript, 200);
    tvVars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvVars->setTextElideMode(Qt::ElideNone);
    tvVars->header()->setSectionResizeMode(colDiscript, QHeaderView::Stretch);
    connect(tvVars, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) { CellClicked(item, column); });
    right->addWidget(tvVars, 1);
    main->addLayout(right, 1);
    resize(1100, 460);
}

void TfmSmetaAuto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edNum->setText(Smeta.Num);
    mmName->setPlainText(Smeta.NameStrojka);
    edPodryad->setText(Smeta.NamePodryad);
    // The id is kept apart from the document so that RemoveOrganisation can clear it without
    // touching Smeta before Confirm.
    FIdPodryad = Smeta.GetIdPodryad();
    cbInclude->clear();
    // The item data, not the row, is what IncludeChosen writes to the document.
    cbInclude->addItem(Tr(QStringLiteral("Нет")), 0);
    cbInclude->addItem(Tr(QStringLiteral("Да")), 1);
    // Any stored value other than 1 is shown as "Нет".
    cbInclude->setCurrentIndex(Smeta.GetIncludeIn1P() == 1 ? 1 : 0);
    lbHeading->setText(windowTitle());
    LoadTree();
}

void TfmSmetaAuto::LoadTree()
{
    tvVars->clear();
    TCollCalculatorDCPokaz *list = Smeta.dzIziskLive.get();
    if (!list)
        return;
    // Values are shown only for a calculated document; otherwise the column stays blank rather
    // than showing numbers that are not results.
    const bool calculated = Smeta.GetIsCalculate();
    QTreeWidgetItem *last = nullptr;
    int lastLevel = 0;
    // From the last variable to the first: each is placed against the row
    // placed just before it, by comparing levels.
    for (int i = list->GetCount() - 1; i >= 0; --i) {
        auto *var = dynamic_cast<TVarItemDC *>(list->GetItemVar(i));
        if (!var || !var->GetVisible())
            continue;
        const int level = var->GetLevel();
        QString value;
        // Up to 15 significant digits without trailing zeros: 1250.50 appears as 1250.5.
        if (calculated && var->GetKind() != KvString)
            value = QString::number(var->GetValue(), 'g', 15);
        const QStringList cells{var->GetVarName(), var->GetDiscript(FLang), var->GetScript(), value};
        auto *item = new QTreeWidgetItem(cells);
        // The list index is stored because rows do not match it: the list is walked backwards and
        // hidden variables are skipped. It holds only as long as the list is unchanged, so a
        // recalculation is followed by LoadTree.
        item->setData(colName, RoleVar, i);
        item->setData(colName, RoleVar + 1, level);
        if (!last) {
            tvVars->addTopLevelItem(item);
        } else {
            QTreeWidgetItem *against = last;
            int againstLevel = lastLevel;
            // Climbs until a row of the same or a lower level is found. After rows of levels 0 and
            // 2, a row of level 1 climbs from 2 to 0 and becomes a child of the level 0 row,
            // beside the level 2 one.
            while (against && level < againstLevel) {
                against = against->parent();
                againstLevel = against ? against->data(colName, RoleVar + 1).toInt() : 0;
            }
            // Even the top row has a higher level than this one. If the first row placed has level
            // 1 and the next level 0, the new row goes to the top of the tree.
            if (!against) {
                tvVars->insertTopLevelItem(0, item);
            } else if (level == againstLevel) {
                // Same level means a sibling, appended after those already there. List levels 1,
                // 1, 0 are read from the end: the 0 becomes the parent and both 1s its children,
                // the later one first.
                if (QTreeWidgetItem *parent = against->parent())
                    parent->addChild(item);
                else
                    tvVars->addTopLevelItem(item);
            } else {
                against->addChild(item);
            }
        }
        last = item;
        lastLevel = level;
    }
    // Colours by kind once the rows know their children.
    std::vector<QTreeWidgetItem *> rows;
    for (int i = 0; i < tvVars->topLevelItemCount(); ++i)
        rows.push_back(tvVars->topLevelItem(i));
    // Walks the tree with a stack instead of recursion; the order of visits does not matter, as
    // each row is coloured on its own.
    while (!rows.empty()) {
        QTreeWidgetItem *row = rows.back();
        rows.pop_back();
        auto *var = dynamic_cast<TVarItemDC *>(list->GetItemVar(row->data(colName, RoleVar).toInt()));
        // A row whose variable cannot be found is treated as kvVar, which RowColour paints white
        // unless it has children.
        const QColor colour = RowColour(var ? var->GetKind() : kvVar, row->childCount() > 0);
        for (int c = 0; c < 4; ++c)
            row->setBackground(c, colour);
        for (int c = 0; c < row->childCount(); ++c)
            rows.push_back(row->child(c));
    }
    tvVars->expandAll();
}

void TfmSmetaAuto::CellClicked(QTreeWidgetItem *item, int column)
{
    if (!item || column != colValue)
        return;
    TCollCalculatorDCPokaz *list = Smeta.dzIziskLive.get();
    auto *var = list ? dynamic_cast<TVarItemDC *>(list->GetItemVar(item->data(colName, RoleVar).toInt())) : nullptr;
    // Only the value cell of the kvVar variable named "ВП" reacts, and only when the document
    // belongs to a project, since the chooser needs one.
    if (!var || var->GetKind() != kvVar || var->GetVarName() != QStringLiteral("ВП") || !Smeta.Project)
        return;
    // The chooser starts from the stored selection and the present value; both are written back
    // only if it returns 1.
    QString selection = Smeta.GetSmetaSelectListGuid();
    QString formula;
    double value = var->GetValue();
    int32_t index = 0;
    // The item's rectangle is in viewport coordinates, so the viewport does the conversion to
    // screen coordinates.
    const QPoint at = tvVars->viewport()->mapToGlobal(tvVars->visualItemRect(item).topRight());
    if (fmSelectSmetaDlg(this, at, Smeta.Project, selection, formula, value, index, 1.0) == 1)
        VPChosen(value, selection);
}

void TfmSmetaAuto::VPChosen(double value, const QString &selection)
{
    TCollCalculatorDCPokaz *list = Smeta.dzIziskLive.get();
    // Sets every variable that matches, without stopping at the first; with no list the loop does
    // not run.
    for (int i = 0; list && i < list->GetCount(); ++i) {
        auto *var = dynamic_cast<TVarItemDC *>(list->GetItemVar(i));
        if (var && var->GetKind() == kvVar && var->GetVarName() == QStringLiteral("ВП"))
            var->SetValue(value);
    }
    // Value and selection are both stored before the calculation, and the tree is reloaded after
    // it to show the new results.
    Smeta.SetSmetaSelectListGuid(selection);
    Parametr prm;
    Smeta.CalcDocument(prm);
    LoadTree();
}

void TfmSmetaAuto::ChooseOrganisation()
{
    const auto &choose = ProjectSeam().ChooseOrganisation;
    int id = -1;
    QString name = Smeta.NamePodryad;
    // The hook may be unset, in which case the button does nothing. The id and name are taken over
    // only when it reports a choice.
    if (choose && choose(this, Smeta.GetIdPodryad(), id, name))
        OrganisationChosen(id, name);
}

void TfmSmetaAuto::OrganisationChosen(int id, const QString &fullName)
{
    // Written to the document at once and also to the field and FIdPodryad, because Confirm writes
    // those two back and would otherwise undo the choice.
    Smeta.SetIdPodryad(id);
    Smeta.NamePodryad = fullName;
    edPodryad->setText(fullName);
    FIdPodryad = id;
}

void TfmSmetaAuto::RemoveOrganisation()
{
    // Unlike a choice, a removal changes only the dialog; the document receives the empty name and
    // -1 in Confirm.
    edPodryad->clear();
    FIdPodryad = -1;
}

void TfmSmetaAuto::IncludeChosen(int row)
{
    if (row >= 0)
        Smeta.SetIncludeIn1P(cbInclude->itemData(row).toInt());
}

void TfmSmetaAuto::EditSigns()
{
    TPrintDoc *print = Smeta.getCurrentPrintOpt();
    // Documents without print options or without signatures have nothing to edit here.
    if (!print || !print->Podpis)
        return;
    bool modified = false;
    PodpisiDlg(this, *print->Podpis, modified, FLang, PrintKindAuto);
}

void TfmSmetaAuto::Confirm(bool print)
{
    // The typed number and name reach the document only here, for printing as well as for
    // applying; bPrint is the sole difference between the two buttons.
    Smeta.Num = edNum->text();
    Smeta.NameStrojka = mmName->toPlainText();
    Smeta.NamePodryad = edPodryad->text();
    Smeta.SetIdPodryad(FIdPodryad);
    bPrint = print;
    done(1);
}

void TfmSmetaAuto::reject()
{
    // QDialog calls this for Escape and for closing the window too, so each way of cancelling
    // takes back the changes already written. It ends through done(2) because the base reject
    // would give 0.
    FOrigSmeta.Restore();
    done(2);
}

int fmSmetaAutoDlg(QWidget *owner, TSmetaDocumentAuto &smeta, bool &print, const QString &caption)
{
    TfmSmetaAuto form(owner, smeta, caption);
    const int result = form.exec();
    // print keeps the caller's value when the dialog was cancelled.
    if (result == 1)
        print = form.bPrint;
    return result;
}

// ---------------------------------------------------------------------------
// The consequence-class calculation

TfmSmetaCategoryCreate::TfmSmetaCategoryCreate(QWidget *owner, TSmetaDocument &smeta)
    : QDialog(owner), FSmetaCategory(smeta)
{
    setObjectName(QStringLiteral("fmSmetaCategoryCreate"));
    setWindowTitle(Tr(QStringLiteral("Создание расчета КП и КС (ДСТУ-Н Б В.1.2-16:2013)")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edNum = Named(new QLineEdit(smeta.Num, this), "edNum");
    edName = Named(new QLineEdit(smeta.Name, this), "edName");
    form->addRow(Tr(QStringLiteral("Номер расчета")), edNum);
    form->addRow(Tr(QStringLiteral("Наименование расчета")), edName);
    layout->addLayout(form);
    chbLaw = Named(new QCheckBox(Tr(QStringLiteral("Расчет с учетом ЗУ от 17.01.2017 №1817-VIII")), this), "chbLaw");
    layout->addWidget(chbLaw);
    auto *buttons = new QHBoxLayout;
    btnApply = Named(new QPushButton(Tr(QStringLiteral("Применить (F2)")), this), "btnApply");
    btnCancel = Named(new QPushButton(Tr(QStringLiteral("Отмена (ESC)")), this), "btnCancel");
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] {
        btnApply->setFocus();
        btnApply->click();
    });
    resize(520, 160);
}

void TfmSmetaCategoryCreate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Type 2 follows another standard, so the law option does not apply and the title changes. The
    // type is read at show time, not in the constructor.
    if (FSmetaCategory.GetTypeRascheta() == 2) {
        chbLaw->hide();
        setWindowTitle(Tr(QStringLiteral("Создание расчета КП (ДСТУ 8855:2019)")));
    } else {
        chbLaw->setChecked(true);
    }
    edNum->setFocus();
}

void TfmSmetaCategoryCreate::Apply()
{
    const QString name = edName->text();
    // A name of blanks alone counts as empty. The dialog stays open with the focus on the field,
    // and nothing has been written yet.
    if (name.trimmed().isEmpty()) {
        QVMessageBox(Tr(QStringLiteral("Введите имя сметы!")), ProgramName, MB_OK | MB_ICONINFORMATION);
        edName->setFocus();
        return;
    }
    FSmetaCategory.Num = edNum->text();
    FSmetaCategory.Name = name;
    // Name keeps the text as typed, NameStrojka loses the outer blanks: " A " is stored as " A "
    // and as "A".
    FSmetaCategory.NameStrojka = name.trimmed();
    // The checkbox chooses between types 0 and 1 only; type 2 must survive, since its checkbox is
    // hidden and says nothing.
    if (FSmetaCategory.GetTypeRascheta() < 2)
        FSmetaCategory.SetTypeRascheta(chbLaw->isChecked() ? 1 : 0);
    done(1);
}

int FmSmetaCategoryDlg(QWidget *owner, TSmetaDocument &smeta)
{
    TfmSmetaCategoryCreate form(owner, smeta);
    // Escape and closing the window end QDialog with 0, which is returned as 2 just like the
    // cancel button.
    return form.exec() == 1 ? 1 : 2;
}
