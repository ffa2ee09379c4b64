/*
 * Runs a modal dialog that edits one cost line, either as a value (absolute, percentage or
 * formula) or as a calculation with parameters. The dialog works on its own copy of the whole
 * list, because a formula is checked and a name is changed against the other lines. FDopZat points
 * at the edited line inside that copy; LoadDopZat fills the widgets from it, and the field
 * handlers write into it as the user leaves a field. FLoading marks the time when code, not the
 * user, changes the widgets. ApplyClick collects what the handlers may have missed and checks it
 * before accepting, and then CreateDopZatratiOVOSDlg carries the line back to the caller's list.
 */
#include "UfmDopzatratiEdit.h"

#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UConstStr.h"
#include "UDopzatratiEditRules.h"
#include "UDopzatDialogControls.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"
#include "UfmDopZatHint.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The values are page indexes of pcPages, so they must follow the order in which BuildLayout adds
// the two pages.
enum TPage { pgValue = 0, pgRaschet = 1 };
// Column numbers of tlParams. pcCount gives the column count, so a new column goes before it and
// needs a header label at the same position.
enum TParamColumn { pcCalc = 0, pcPrint, pcVar, pcName, pcValue, pcCount };
// Open types of the variable list: the formula, the percentage's variable,
// the kind suffixes of a variable.
enum TListOpen { loFormula = 1, loPercent = 2, loSuffix = 3 };
// These two roles sit on the pcVar cell of a parameter row and lead back to its TItemParam: the
// first is true for list v1 and false for v2, the second is the index in that list.
constexpr int EditRoleInput = Qt::UserRole;
constexpr int RoleIndex = Qt::UserRole + 1;

// Both masks ask for at least two and at most five decimals.
const QString kMaskValue = QStringLiteral("0.00###");
const QString kMaskDefVal = QStringLiteral("#0.00###");

// The comparison is exact, case included. LoadDopZat uses the result to lock the name field of a
// line whose name is in dzConst.
bool IsDzConst(const QString &var)
{
    for (const TDzConst &c : dzConst)
        if (c.Name == var)
            return true;
    return false;
}

// The characters that end a word of a formula.
bool IsWordBreak(QChar c)
{
    // The underscore is not a break, so TOTAL_ESTIMATE counts as one word, while the point is one
    // and splits a name from what follows it.
    return c.isSpace() || QStringLiteral("()*+,-./;=").contains(c);
}

// The flags are drawn as text, not as Qt check boxes, so a click does not toggle them by itself;
// ParamClicked does that and redraws the mark.
QString CheckMark(bool on)
{
    return on ? QStringLiteral("✓") : QString();
}

} // namespace

// In edit mode cdzNameVar must name a line of collDopZat, otherwise the constructor throws; in add
// mode the name is not used.
TfmDopzatratiEdit::TfmDopzatratiEdit(QWidget *owner, TWinTypeOpen mode, const TCollDopZatrati &collDopZat,
                                     const QString &cdzNameVar)
    : QDialog(owner), FCollDopZatTest(std::make_unique<TCollDopZatrati>()),
      FDopZatOrig(std::make_unique<TDopZatrati>()), FOpenType(mode)
{
    setObjectName(QStringLiteral("fmDopzatratiEdit"));
    FLang = GetLanguageCodeForLangInterface() == 1 ? 1 : 0;
    FCollDopZatTest->Assign(collDopZat);
    if (mode == oAdd) {
        setWindowTitle(Tr(QStringLiteral("Добавление затраты")));
        auto line = std::make_unique<TDopZatrati>();
        line->fl_Autosum = true;
        // The name is asked for before the line joins the list, so the unnamed line is not there
        // when the next name is worked out.
        line->SetNameVar(FCollDopZatTest->GetNextVarName());
        // The raw pointer is taken before the move, which leaves the unique_ptr empty. The list
        // owns the line from then on, and FDopZat only refers to it.
        FDopZat = line.get();
        FCollDopZatTest->Add(std::move(line));
    } else {
        setWindowTitle(Tr(QStringLiteral("Редактирование затраты")));
        FDopZat = FCollDopZatTest->GetItem(FCollDopZatTest->GetIndexByNameVar(cdzNameVar));
        if (!FDopZat)
            throw EPIRExceptions(Tr(QStringLiteral("Ошибка передачи переменной в окно редактирования параметров")) +
                                 QChar('\n') + Tr(QStringLiteral("Неовозможно выполнинить данную операцию")));
        // Keeps the line as it was on opening; ApplyClick compares the names to find out whether
        // the variable was renamed.
        FDopZatOrig->Assign(*FDopZat);
    }
    OnError = [this](const QString &text) { QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR); };
    // The widgets must exist before LoadDopZat fills them.
    BuildLayout();
    // The callback reads CurVar when a choice is made, not now, so it is no problem that FHint is
    // still being assigned here.
    FHint = new TfmDopZatHint(this, [this](int openType) { VarChosen(openType, FHint->CurVar); });
    LoadDopZat();
}

TfmDopzatratiEdit::~TfmDopzatratiEdit() = default;

void TfmDopzatratiEdit::BuildLayout()
{
    setMinimumSize(652, 453);
    auto *root = new QVBoxLayout(this);

    auto *top = new QFormLayout;
    edVarName = NamedLineEdit(this, "edVarName");
    edNameRu = NamedLineEdit(this, "edNameRu");
    edNameUa = NamedLineEdit(this, "edNameUa");
    top->addRow(Tr(QStringLiteral("Имя переменной")), edVarName);
    top->addRow(Tr(QStringLiteral("Наименование (рус.)")), edNameRu);
    top->addRow(Tr(QStringLiteral("Наименование (укр.)")), edNameUa);
    root->addLayout(top);
    // The filter lets eventFilter pass each typed character of the name through DzVarNameTypedChar
    // before it reaches the field.
    edVarName->installEventFilter(this);
    connect(edVarName, &QLineEdit::editingFinished, this, [this] { VarNameExit(); });
    connect(edNameRu, &QLineEdit::editingFinished, this, [this] { FDopZat->Name[0] = edNameRu->text(); });
    connect(edNameUa, &QLineEdit::editingFinished, this, [this] { FDopZat->Name[1] = edNameUa->text(); });

    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    root->addWidget(pcPages, 1);

    // The value page.
    auto *value = new QWidget(pcPages);
    value->setObjectName(QStringLiteral("tsValue"));
    auto *vl = new QVBoxLayout(value);
    auto *group = new QButtonGroup(this);
    rbAbsolute = new QRadioButton(Tr(QStringLiteral("Абсолютное значение")), value);
    rbAbsolute->setObjectName(QStringLiteral("rbAbsolute"));
    rbPercent = new QRadioButton(Tr(QStringLiteral("Процент от переменной")), value);
    rbPercent->setObjectName(QStringLiteral("rbPercent"));
    rbFormula = new QRadioButton(Tr(QStringLiteral("Формула")), value);
    rbFormula->setObjectName(QStringLiteral("rbFormula"));
    // The button ids are the TypeWizard values: SetWizard stores the id as it comes, and
    // LoadDopZat picks the button by the same numbers.
    group->addButton(rbAbsolute, 0);
    group->addButton(rbPercent, 1);
    group->addButton(rbFormula, 2);
    // idClicked reports clicks of the user and not setChecked, so loading a line does not run
    // SetWizard and does not move the focus.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { SetWizard(id); });

    pnAbsolute = new QWidget(value);
    auto *al = new QHBoxLayout(pnAbsolute);
    edValue = NamedLineEdit(pnAbsolute, "edValue");
    al->addWidget(new QLabel(Tr(QStringLiteral("Значение переменной")), pnAbsolute));
    al->addWidget(edValue, 1);
    vl->addWidget(rbAbsolute);
    vl->addWidget(pnAbsolute);

    pnPercent = new QWidget(value);
    auto *pl = new QGridLayout(pnPercent);
    edCurVar = NamedLineEdit(pnPercent, "edCurVar");
    edCurVar->setReadOnly(true);
    edPercentVar = NamedLineEdit(pnPercent, "edPercentVar");
    // The variable comes from the list opened by the button beside the field; VarChosen puts it
    // here.
    edPercentVar->setReadOnly(true);
    auto *percentVarButton = new QToolButton(pnPercent);
    percentVarButton->setObjectName(QStringLiteral("btnPercentVar"));
    percentVarButton->setText(QStringLiteral("…"));
    connect(percentVarButton, &QToolButton::clicked, this, [this] { ShowVarList(true); });
    edPercent = NamedLineEdit(pnPercent, "edPercent");
    pl->addWidget(new QLabel(Tr(QStringLiteral("Текущая переменная")), pnPercent), 0, 0);
    pl->addWidget(new QLabel(Tr(QStringLiteral("Переменная от которой взять процент")), pnPercent), 0, 2);
    pl->addWidget(new QLabel(Tr(QStringLiteral("Процент")), pnPercent), 0, 5);
    pl->addWidget(edCurVar, 1, 0);
    pl->addWidget(new QLabel(QStringLiteral("="), pnPercent), 1, 1);
    pl->addWidget(edPercentVar, 1, 2);
    pl->addWidget(percentVarButton, 1, 3);
    pl->addWidget(new QLabel(QStringLiteral("x"), pnPercent), 1, 4);
    pl->addWidget(edPercent, 1, 5);
    vl->addWidget(rbPercent);
    vl->addWidget(pnPercent);

    pnFormula = new QWidget(value);
    auto *fl = new QGridLayout(pnFormula);
    edDefVal = NamedLineEdit(pnFormula, "edDefVal");
    meFormula = new QPlainTextEdit(pnFormula);
    meFormula->setObjectName(QStringLiteral("meFormula"));
    meFormula->installEventFilter(this);
    lbValid = new QLabel(QStringLiteral("✓"), pnFormula);
    lbValid->setObjectName(QStringLiteral("lbValid"));
    lbValid->setStyleSheet(QStringLiteral("color: green; font-weight: bold"));
    fl->addWidget(new QLabel(Tr(QStringLiteral("Значение по умолчанию")), pnFormula), 0, 0);
    fl->addWidget(edDefVal, 0, 1);
    fl->addWidget(lbValid, 0, 2);
    fl->addWidget(meFormula, 1, 0, 1, 3);
    vl->addWidget(rbFormula);
    vl->addWidget(pnFormula, 1);
    // textEdited fires for typing but not for setText. Each text that converts goes to the line at
    // once; one that does not, such as a half-typed number, leaves the last good default in place.
    connect(edDefVal, &QLineEdit::textEdited, this, [this](const QString &text) {
        double v = 0;
        if (ConvertFloatStr3(text, v))
            FDopZat->SetDefVal(v);
    });
    // Reloading shows the default in its mask and renews what depends on it: the value field when
    // Value is 0, and the suggested formula when the line has none.
    connect(edDefVal, &QLineEdit::editingFinished, this, [this] { LoadDopZat(); });

    auto *autosumRow = new QHBoxLayout;
    chAutosum = new QCheckBox(Tr(QStringLiteral("Автосумма (в переменной TOTAL_ESTIMATE)")), value);
    chAutosum->setObjectName(QStringLiteral("chAutosum"));
    edAutosum = NamedLineEdit(value, "edAutosum");
    edAutosum->setReadOnly(true);
    autosumRow->addWidget(chAutosum);
    autosumRow->addWidget(edAutosum, 1);
    vl->addLayout(autosumRow);
    connect(chAutosum, &QCheckBox::toggled, this, [this](bool on) {
        // toggled also fires when LoadDopZat calls setChecked, and that must not write back to the
        // line.
        if (FLoading)
            return;
        FDopZat->fl_Autosum = on;
        RefreshAutosum();
    });
    pcPages->addWidget(value);

    // The calculation page.
    auto *raschet = new QWidget(pcPages);
    raschet->setObjectName(QStringLiteral("tsRaschet"));
    auto *rl = new QVBoxLayout(raschet);
    auto *rtop = new QHBoxLayout;
    edNumber = NamedLineEdit(raschet, "edNumber");
    edNumber->setMaximumWidth(80);
    edNamePrn = NamedLineEdit(raschet, "edNamePrn");
    btnPrnLang = new QToolButton(raschet);
    btnPrnLang->setObjectName(QStringLiteral("btnPrnLang"));
    btnPrnLang->setText(QStringLiteral("(рус)"));
    btnPrnLang->setPopupMode(QToolButton::InstantPopup);
    auto *langMenu = new QMenu(btnPrnLang);
    auto chooseLang = [this](int lang) {
        // One field serves both languages, so its text is stored under the old language before
        // FPrnLang changes; in the other order it would overwrite the name in the new language.
        FDopZat->NameForPrint[FPrnLang] = edNamePrn->text();
        FPrnLang = lang;
        btnPrnLang->setText(lang == 1 ? QStringLiteral("(укр)") : QStringLiteral("(рус)"));
        edNamePrn->setText(FDopZat->NameForPrint[lang]);
    };
    // The actions hold chooseLang by value, since the local variable is gone by the time the menu
    // is used.
    langMenu->addAction(Tr(QStringLiteral("по русски")), this, [chooseLang] { chooseLang(0); });
    langMenu->addAction(Tr(QStringLiteral("по украински")), this, [chooseLang] { chooseLang(1); });
    btnPrnLang->setMenu(langMenu);
    rtop->addWidget(new QLabel(QStringLiteral("№"), raschet));
    rtop->addWidget(edNumber);
    rtop->addWidget(new QLabel(Tr(QStringLiteral("Имя для печати")), raschet));
    rtop->addWidget(edNamePrn, 1);
    rtop->addWidget(btnPrnLang);
    rl->addLayout(rtop);
    connect(edNumber, &QLineEdit::editingFinished, this, [this] { FDopZat->NumberPrn = edNumber->text(); });
    connect(edNamePrn, &QLineEdit::editingFinished, this,
            [this] { FDopZat->NameForPrint[FPrnLang] = edNamePrn->text(); });
    tlParams = new QTreeWidget(raschet);
    tlParams->setObjectName(QStringLiteral("tlParams"));
    tlParams->setColumnCount(pcCount);
    tlParams->setHeaderLabels({Tr(QStringLiteral("Расч.")), Tr(QStringLiteral("Печ.")), Tr(QStringLiteral("Шифр")),
                               Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Значение"))});
    tlParams->setColumnWidth(pcCalc, 40);
    tlParams->setColumnWidth(pcPrint, 40);
    tlParams->setColumnWidth(pcVar, 120);
    tlParams->setColumnWidth(pcName, 260);
    tlParams->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // itemChanged also fires for each setText and setData of the code, so FLoading has to be set
    // wherever rows are filled or redrawn.
    connect(tlParams, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int column) {
        if (!FLoading)
            ParamChanged(row, column);
    });
    connect(tlParams, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *row, int column) { ParamClicked(row, column); });
    rl->addWidget(tlParams, 1);
    pcPages->addWidget(raschet);

    const TApplyCancel buttons = AddApplyCancel(this, root, [this] { ApplyClick(); });
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;
}

// Brings the whole dialog in line with FDopZat. It runs on opening, after a rename and after the
// default value was edited, and it overwrites what the fields hold.
void TfmDopzatratiEdit::LoadDopZat()
{
    FLoading = true;
    TDopZatrati &d = *FDopZat;
    edVarName->setText(d.NameVar());
    edVarName->setEnabled(!IsDzConst(d.NameVar()));
    edNameRu->setText(d.Name[0]);
    edNameUa->setText(d.Name[1]);
    chAutosum->setChecked(d.fl_Autosum);
    edNamePrn->setText(d.NameForPrint[FPrnLang]);
    // TypeZ 0 is a plain value line; another type shows the calculation page, and the value fields
    // are then left unfilled.
    if (d.TypeZ == 0) {
        pcPages->setCurrentIndex(pgValue);
        // A zero Value counts as not set: with Value 0 and a default of 5 the field shows 5, with
        // Value 7 it shows 7.
        const double value = d.Value != 0 ? d.Value : d.GetDefVal();
        edValue->setText(FormatFloat(kMaskValue, value));
        edCurVar->setText(d.NameVar());
        QString other;
        double percent = 0;
        // The percentage fields are filled only when the line can be read as a percentage of
        // another variable; otherwise they keep their content.
        if (d.GetProcentString(other, percent)) {
            edPercentVar->setText(other);
            edPercent->setText(FormatFloat(QStringLiteral("#0.###"), percent));
        }
        edDefVal->setText(FormatFloat(kMaskDefVal, d.GetDefVal()));
        // A line without a formula gets a suggestion, its name, an equals sign and the default
        // value. This is only shown here and not yet stored in the line.
        const QString formula = d.Formula().isEmpty()
                                    ? d.NameVar() + QChar('=') + FormatFloat(kMaskDefVal, d.GetDefVal())
                                    : d.Formula();
        meFormula->setPlainText(formula);
        // A TypeWizard outside 0 to 2, say -1 or 3, is shown as a formula. The line keeps its own
        // number until the user clicks a button.
        const int type = d.TypeWizard >= 0 && d.TypeWizard <= 2 ? d.TypeWizard : 2;
        (type == 0 ? rbAbsolute : type == 1 ? rbPercent : rbFormula)->setChecked(true);
        pnAbsolute->setEnabled(type == 0);
        pnPercent->setEnabled(type == 1);
        pnFormula->setEnabled(type == 2);
        // CheckSpell returns the error text, so an empty result turns the tick on.
        lbValid->setVisible(FCollDopZatTest->CheckSpell(d.NameVar(), QString()).isEmpty());
    } else {
        pcPages->setCurrentIndex(pgRaschet);
        edNumber->setText(d.NumberPrn);
        LoadParams();
    }
    RefreshAutosum();
    FLoading = false;
}

void TfmDopzatratiEdit::LoadParams()
{
    // LoadDopZat calls this with FLoading already set, so the earlier state is put back at the
    // end; a plain false would end the caller's protection too soon.
    const bool was = FLoading;
    FLoading = true;
    tlParams->clear();
    const QColor groupColor = palette().color(QPalette::Button);
    auto addGroup = [&](const QString &caption, const TParamList &list, bool inputs) {
        // An empty list gets no heading at all.
        if (list.Count() == 0)
            return;
        auto *group = new QTreeWidgetItem(tlParams);
        group->setText(pcVar, caption);
        // A heading can be neither selected nor edited. It has no parent item, and by that the two
        // handlers below tell it from a parameter row.
        group->setFlags(Qt::ItemIsEnabled);
        for (int c = 0; c < pcCount; ++c)
            group->setBackground(c, groupColor);
        for (int i = 0; i < list.Count(); ++i) {
            const TItemParam &p = *list.Item(i);
            auto *row = new QTreeWidgetItem(group);
            row->setText(pcCalc, CheckMark(p.GetIsCalc()));
            row->setText(pcPrint, CheckMark(p.IsPrint));
            row->setText(pcVar, p.VarName());
            row->setText(pcName, p.Name[0]);
            row->setText(pcValue, p.Formula());
            row->setData(pcVar, EditRoleInput, inputs);
            row->setData(pcVar, RoleIndex, i);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        }
    };
    addGroup(Tr(QStringLiteral("Исходные данные")), FDopZat->v1, true);
    addGroup(Tr(QStringLiteral("Расчет")), FDopZat->v2, false);
    tlParams->expandAll();
    FLoading = was;
}

void TfmDopzatratiEdit::ParamClicked(QTreeWidgetItem *row, int column)
{
    if (!row || !row->parent() || (column != pcCalc && column != pcPrint))
        return;
    TParamList &list = row->data(pcVar, EditRoleInput).toBool() ? FDopZat->v1 : FDopZat->v2;
    TItemParam *p = list.Item(row->data(pcVar, RoleIndex).toInt());
    if (!p)
        return;
    // The setText below fires itemChanged, and the flag keeps that from being taken for an edit of
    // the user.
    FLoading = true;
    if (column == pcPrint) {
        p->IsPrint = !p->IsPrint;
        row->setText(pcPrint, CheckMark(p->IsPrint));
    } else {
        p->SetIsCalc(!p->GetIsCalc());
        row->setText(pcCalc, CheckMark(p->GetIsCalc()));
    }
    FLoading = false;
}

void TfmDopzatratiEdit::ParamChanged(QTreeWidgetItem *row, int column)
{
    if (!row || !row->parent() || column != pcValue)
        return;
    TParamList &list = row->data(pcVar, EditRoleInput).toBool() ? FDopZat->v1 : FDopZat->v2;
    TItemParam *p = list.Item(row->data(pcVar, RoleIndex).toInt());
    if (!p)
        return;
    // The formula is stored before the check because CheckSpell gets only names and reads the text
    // from the list. A refused formula stays in the working copy while its cell is opened again.
    p->SetFormula(row->text(pcValue));
    const QString error = FCollDopZatTest->CheckSpell(FDopZat->NameVar(), p->VarName());
    if (!error.isEmpty()) {
        Error(Tr(error));
        tlParams->setCurrentItem(row, pcValue);
        tlParams->editItem(row, pcValue);
    }
}

// Stores the choice and enables the matching panel only. The formula of the line does not change
// until ApplyClick builds it from that panel.
void TfmDopzatratiEdit::SetWizard(int type)
{
    FDopZat->TypeWizard = type;
    pnAbsolute->setEnabled(type == 0);
    pnPercent->setEnabled(type == 1);
    pnFormula->setEnabled(type == 2);
    if (type == 2)
        meFormula->setFocus();
}

void TfmDopzatratiEdit::RefreshAutosum()
{
    edAutosum->setText(FDopZat->fl_Autosum ? QStringLiteral("TOTAL_ESTIMATE = TOTAL_ESTIMATE + ") + FDopZat->NameVar()
                                           : QString());
}

void TfmDopzatratiEdit::Error(const QString &text)
{
    if (OnError)
        OnError(text);
}

// Takes over the typed name when the field is left, or from ApplyClick. A refused name leaves the
// line as it was and returns the user to the field with the text selected.
void TfmDopzatratiEdit::VarNameExit()
{
    const QString name = edVarName->text().trimmed().toUpper();
    const TDzVarNameCheck check = CheckDzVarName(*FCollDopZatTest, *FDopZat, name, FOpenType == oAdd);
    // The name was trimmed and put in capitals first, so a change of case or outer spaces alone is
    // no rename and brings no message.
    if (check == dvnUnchanged || name == FDopZat->NameVar())
        return;
    if (check != dvnAccepted) {
        Error(DzVarNameMessage(check));
        edVarName->setFocus();
        edVarName->selectAll();
        return;
    }
    // The rename gets the whole list and not just the line, since formulas of other lines may use
    // the name.
    RenameDzLine(*FCollDopZatTest, *FDopZat, name, FOpenType == oAdd);
    // The name also appears in the percentage panel, the formula and the autosum text, so the
    // fields are loaded again.
    LoadDopZat();
}

void TfmDopzatratiEdit::FormulaExit()
{
    // Stored first, because the check reads the formula from the list; the text stays in the
    // working copy even when an error is shown.
    FDopZat->SetFormula(meFormula->toPlainText());
    const QString error = FCollDopZatTest->CheckSpell(FDopZat->NameVar(), QString());
    lbValid->setVisible(error.isEmpty());
    if (!error.isEmpty())
        Error(Tr(error));
}

void TfmDopzatratiEdit::ApplyClick()
{
    // Applying by key does not take the focus from the name field, so its editingFinished may not
    // have run yet.
    if (edVarName->hasFocus())
        VarNameExit();
    if (edVarName->text().trimmed().isEmpty()) {
        Error(Tr(QStringLiteral("Ошибка! Не введено имя переменной.")));
        return;
    }
    if (edVarName->text().trimmed().toUpper() != FDopZat->NameVar())
        return; // the name was refused; its field has the focus
    // For the same reason the names are read from their fields again.
    FDopZat->Name[0] = edNameRu->text();
    FDopZat->Name[1] = edNameUa->text();
    if (FDopZat->TypeZ != 0) {
        FDopZat->NumberPrn = edNumber->text();
        FDopZat->NameForPrint[FPrnLang] = edNamePrn->text();
    }
    // An added line has no earlier name to compare with, so the rename flag is set in edit mode
    // only.
    if (FOpenType == oEdit)
        Ffl_RenameVar = FDopZat->NameVar() != FDopZatOrig->NameVar();
    if (FDopZat->TypeZ == 0) {
        if (rbAbsolute->isChecked() || rbPercent->isChecked()) {
            double value = 0;
            QString formula;
            if (rbAbsolute->isChecked()) {
                if (!ConvertFloatStr3(edValue->text(), value)) {
                    Error(Tr(QStringLiteral("Ошибка при вводе значения:")) + QChar(' ') + edValue->text());
                    return;
                }
                formula = DzAbsoluteFormula(FDopZat->NameVar(), value);
            } else {
                // The check stops at an empty variable first, so the percentage is not converted
                // in that case; the message quotes the percentage text in both cases.
                if (edPercentVar->text().isEmpty() || !ConvertFloatStr3(edPercent->text(), value)) {
                    Error(Tr(QStringLiteral("Ошибка при вводе значения:")) + QChar(' ') + edPercent->text());
                    return;
                }
                formula = DzPercentFormula(FDopZat->NameVar(), edPercentVar->text(), value);
            }
            // The new formula must be in the line for CheckSpell to see it, so the old one is kept
            // and put back if the check fails, and the dialog stays open.
            const QString old = FDopZat->Formula();
            FDopZat->SetFormula(formula);
            const QString error = FCollDopZatTest->CheckSpell(FDopZat->NameVar(), QString());
            if (!error.isEmpty()) {
                FDopZat->SetFormula(old);
                Error(Tr(error));
                return;
            }
        } else if (meFormula->toPlainText() != FDopZat->Formula()) {
            // Reached when the editor differs from the line, for example when the formula
            // suggested by LoadDopZat was left untouched: the line's formula is still empty, and
            // this stores the suggestion.
            FormulaExit();
        }
    }
    // Set after the checks that can return early, so a caller who finds Apply() false must leave
    // its own list alone.
    FApply = true;
    accept();
}

// The popup serves several purposes; FOpenType, set before it is shown, comes back to VarChosen
// and decides where the chosen name goes.
void TfmDopzatratiEdit::ShowVarList(bool percent)
{
    QStringList lines;
    FCollDopZatTest->GetListVars(FDopZat->NameVar(), &lines, false, FLang);
    FHint->LoadVars(lines);
    FHint->FOpenType = percent ? loPercent : loFormula;
    // Under the percentage field, or below the text cursor. There the height cancels out: with a
    // cursor top of 40 and a height of 16 the bottom is 55, and 55 + 20 - 16 = 59, which is 19
    // pixels below the top.
    const QPoint at = percent ? edPercentVar->mapToGlobal(QPoint(0, edPercentVar->height()))
                              : meFormula->viewport()->mapToGlobal(meFormula->cursorRect().bottomLeft() +
                                                                   QPoint(0, 20 - meFormula->cursorRect().height()));
    FHint->move(at);
    FHint->show();
}

void TfmDopzatratiEdit::VarChosen(int openType, const QString &var)
{
    if (var.isEmpty())
        return;
    // Only the percentage has a field of its own; a variable for the formula and a suffix are both
    // inserted at the text cursor, replacing a selection if there is one.
    if (openType == loPercent) {
        edPercentVar->setText(var);
        edPercent->setFocus();
        return;
    }
    meFormula->insertPlainText(var);
    meFormula->setFocus();
}

// Returns true when the key is dealt with and must not reach the editor, false to let the editor
// handle it.
bool TfmDopzatratiEdit::FormulaKey(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Insert)) {
        ShowVarList(false);
        return true;
    }
    const QString text = event->text();
    if (text == QStringLiteral(".")) {
        // A word naming a line (or the total) lists that line's kind
        // suffixes instead of taking the point.
        QTextCursor cursor = meFormula->textCursor();
        // Only the current line up to the cursor is searched, so a word does not reach back over a
        // line break.
        const QString before = cursor.block().text().left(cursor.positionInBlock());
        int start = before.size();
        // With "K1*ab" before the cursor, start goes from 5 to 4 to 3 and stops at the asterisk,
        // so the word is "ab", looked up as "AB".
        while (start > 0 && !IsWordBreak(before.at(start - 1)))
            --start;
        const QString word = before.mid(start).toUpper();
        // Digits alone are a number: after "12" the point is passed on to the editor as a decimal
        // point.
        const bool hasLetter = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter() || c == '_'; });
        const TDopZatrati *line = FCollDopZatTest->GetItem(FCollDopZatTest->GetIndexByNameVar(word));
        if (hasLetter && (word == dzTotalVar || line)) {
            QStringList lines;
            // The loop starts at 1, so kind 0 is not offered. A line supplies its own names for
            // the kinds, the total takes the common ones from dzNameSuf, and blank names are
            // skipped.
            for (int k = 1; k < VidZatratCount; ++k) {
                const QString suffix = line ? line->getDopZat(TVidZatrat(k)).NameVar : dzNameSuf[k];
                if (!suffix.trimmed().isEmpty())
                    lines << suffix + QStringLiteral(" = ") + dzHintSuf[k];
            }
            FHint->LoadVars(lines);
            FHint->FOpenType = loSuffix;
            FHint->move(meFormula->viewport()->mapToGlobal(meFormula->cursorRect().bottomLeft()));
            FHint->show();
            return true;
        }
        return false;
    }
    // A small letter is inserted as a capital in place of the typed one. Capitals, digits and
    // signs go through unchanged, and so does pasted text.
    if (!text.isEmpty() && text.at(0).isLetter() && text != text.toUpper()) {
        meFormula->insertPlainText(text.toUpper());
        return true;
    }
    return false;
}

bool TfmDopzatratiEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == meFormula && event->type() == QEvent::KeyPress && FormulaKey(static_cast<QKeyEvent *>(event)))
        return true;
    // Opening the variable list takes the focus from the editor. The visibility test keeps that
    // from checking a half-written formula and showing an error over the list.
    if (watched == meFormula && event->type() == QEvent::FocusOut && !FLoading && FHint && !FHint->isVisible())
        FormulaExit();
    if (watched == edVarName && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Backspace, arrows and Ctrl shortcuts give no printable text or carry the modifier, so
        // the field handles them as usual.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            // The rule is told whether the field is still empty, so it can treat a first character
            // differently. A null result means the character is dropped, and the key is consumed
            // either way.
            const QChar c = DzVarNameTypedChar(text.at(0), edVarName->text().isEmpty());
            if (!c.isNull())
                edVarName->insert(QString(c));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmDopzatratiEdit::keyPressEvent(QKeyEvent *event)
{
    // The keys for applying and cancelling are tried first; QDialog gets only what they do not
    // use.
    if (!ApplyCancelKey(this, event, [this] { ApplyClick(); }))
        QDialog::keyPressEvent(event);
}

// Edits the line cdzNameVar of collDopZat and returns true when the user applied. An unknown name
// ends in the exception of the dialog's constructor, before a window is shown.
bool CreateDopZatratiOVOSDlg(QWidget *owner, TCollDopZatrati &collDopZat, const QString &cdzNameVar,
                             const QString &caption)
{
    TfmDopzatratiEdit dialog(owner, oEdit, collDopZat, cdzNameVar);
    dialog.setWindowTitle(Tr(caption));
    dialog.exec();
    if (!dialog.Apply())
        return false;
    // The caller's list still knows the line by its old name, so that name finds the target even
    // when the edited line carries a new one.
    WriteBackDzLine(collDopZat, cdzNameVar, *dialog.DopZat());
    return true;
}
