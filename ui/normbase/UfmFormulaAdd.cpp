/*
 * Edits a formula together with the variables of the caller's TCollCalculator, working directly on
 * that list. FindVarsInFormula parses the text into the list and refills the grid, then
 * CalcFormula runs the list and shows the result; grid edits go through NewText straight into the
 * variables and recalculate. Modal use takes a snapshot of the list first, and done puts it back
 * unless Apply was set. Callers read Formula and FRes after an accepted run.
 */
#include "UfmFormulaAdd.h"

#include "ClassCalculatorU.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "UCellEditDelegate.h"
#include "UClassTypeAndConst.h"
#include "UConstStr.h"
#include "URunShowingError.h"
#include "Util.h"
#include "UfmFormulaDlg.h"
#include "UfmSMRSquareCost.h"
#include "fmKoefSelectU.h"
#include "fmQVMessageBoxU.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// Item data role under which each grid row keeps the pointer to its variable.
constexpr int VarRole = Qt::UserRole + 32;

// Used when the caller's list names no result variable of its own.
const QString DefaultResultVar = QStringLiteral("Res");

// The keys of "." and "," whatever the keyboard layout: on the Russian
// layout they carry "Ю" and "Б".
constexpr int KeyCyrillicYu = 0x042E;
constexpr int KeyCyrillicBe = 0x0411;

// The default names of the price indices by table type and language.
QString IndexDefaultName(int tableType, int lang)
{
    // The numbers are the ones the index menu actions pass to AddIndex; any other type gets an
    // empty name.
    switch (tableType) {
    case 3: return GetLangString(lang, QStringLiteral("Индекс СМР"), QStringLiteral("Індекс БМР"));
    case 4:
        return GetLangString(lang, QStringLiteral("Индекс цен производителей"),
                             QStringLiteral("Індекс цін виробників"));
    case 5:
        return GetLangString(lang, QStringLiteral("Индекс потребительских цен"),
                             QStringLiteral("Iндекс споживчих цін"));
    default: return QString();
    }
}

} // namespace

// The caller's list as it was: its variables in order with what the editor
// may change in them, so that a cancelled modal editor gives the list back
// with the same variable objects.
struct TfmFormulaAdd::TListState {
    // Item is a plain pointer and the snapshot owns nothing, so the variables must stay alive
    // until Restore has run.
    struct TVar {
        IVarItem *Item;
        QString Name;
        QString Script;
        double Value;
        bool HasDiscript;
        QString Discript[2];
    };
    std::vector<TVar> Vars;
    QString ResultVar;
    int DigCount = 0;

    explicit TListState(TCollCalculator &list) : ResultVar(list.ResultVar), DigCount(list.FDigCount)
    {
        for (int i = 0; i < list.GetCount(); ++i) {
            IVarItem *v = list.GetItemVar(i);
            if (!v)
                continue;
            TVar kept{v, v->GetVarName(), v->GetScript(), v->GetValue(), false, {}};
            // Descriptions exist only on TVarItem; for another kind of IVarItem the flag stays
            // false and Restore leaves its descriptions alone.
            if (const auto *plain = dynamic_cast<const TVarItem *>(v)) {
                kept.HasDiscript = true;
                kept.Discript[0] = plain->GetDiscript(0);
                kept.Discript[1] = plain->GetDiscript(1);
            }
            Vars.push_back(kept);
        }
    }

    // Variables the editor added stay owned by the list but leave it.
    void Restore(TCollCalculator &list) const
    {
        // The list is emptied first and refilled in the saved order, so variables removed, added
        // or moved by the editor all end up as before. AddRef puts back the existing objects
        // instead of copies, which keeps pointers held by the caller meaningful.
        list.Clear();
        for (const TVar &kept : Vars) {
            kept.Item->SetVarName(kept.Name);
            kept.Item->SetScript(kept.Script);
            kept.Item->SetValue(kept.Value);
            if (auto *plain = dynamic_cast<TVarItem *>(kept.Item); plain && kept.HasDiscript) {
                plain->SetDiscript(0, kept.Discript[0]);
                plain->SetDiscript(1, kept.Discript[1]);
            }
            list.AddRef(kept.Item);
        }
        list.ResultVar = ResultVar;
        list.FDigCount = DigCount;
    }
};

// Builds the three-column variable grid inside `box`. An edit does not have to change the row by
// itself: the delegate hands the index and text to `edited`, which gets the row item and decides
// what to accept. The delegate is also returned through the reference so that the form can commit
// an open editor later.
TEditTree *NewVarsGrid(QGroupBox *box, QObject *form, const TCellEditDelegate::TCanEdit &canEdit,
                       const TVarsEdited &edited, TCellEditDelegate *&delegate)
{
    auto *tree = new TEditTree(box);
    tree->setObjectName(QStringLiteral("tvVars"));
    tree->setColumnCount(3);
    tree->setRootIsDecorated(false);
    tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    tree->header()->setStretchLastSection(false);
    tree->header()->resizeSection(TfmFormulaAdd::tvVars_Name, 90);
    tree->header()->setSectionResizeMode(TfmFormulaAdd::tvVars_Descr, QHeaderView::Stretch);
    tree->header()->resizeSection(TfmFormulaAdd::tvVars_Value, 120);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(tree);
    delegate = new TCellEditDelegate(
        form, canEdit,
        [tree, edited](const QModelIndex &index, const QString &text) {
            edited(tree->itemFromIndex(index), index.column(), text);
        },
        false);
    tree->setItemDelegate(delegate);
    return tree;
}

TfmFormulaAdd::TfmFormulaAdd(QWidget *owner, TCollCalculator *coll, const QString &formula, bool restoreOnCancel)
    : QDialog(owner), FCollCalculator(coll)
{
    // The snapshot has to come before everything else here, because the FindVarsInFormula call at
    // the end of this constructor already changes the caller's list.
    if (restoreOnCancel && coll)
        FKept = std::make_unique<TListState>(*coll);
    setObjectName(QStringLiteral("fmFormulaAdd"));
    ProgramName = ::ProgramName;

    edFormula = new QLineEdit(this);
    edFormula->setObjectName(QStringLiteral("edFormula"));
    edFormula->installEventFilter(this);
    btnFormVars = new QPushButton(this);
    btnFormVars->setObjectName(QStringLiteral("btnFormVars"));
    btnRestore = new QPushButton(this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setEnabled(false);
    btnLang = new QToolButton(this);
    btnLang->setObjectName(QStringLiteral("btnLang"));
    btnCost = new QToolButton(this);
    btnCost->setObjectName(QStringLiteral("btnCost"));
    btnCost->setPopupMode(QToolButton::InstantPopup);
    pmCost = new QMenu(btnCost);
    pmCost->setObjectName(QStringLiteral("pmCost"));
    btnCost->setMenu(pmCost);
    // FormCreate sets the captions by position in the menu, so the order in which these four
    // actions are added must match the order there.
    QAction *actCost = pmCost->addAction(QString());
    actCost->setObjectName(QStringLiteral("actCost"));
    QAction *actIndexSMR = pmCost->addAction(QString());
    actIndexSMR->setObjectName(QStringLiteral("actIndexSMR"));
    QAction *actIndexProd = pmCost->addAction(QString());
    actIndexProd->setObjectName(QStringLiteral("actIndexProd"));
    QAction *actIndexCons = pmCost->addAction(QString());
    actIndexCons->setObjectName(QStringLiteral("actIndexCons"));

    gbVars = new QGroupBox(this);
    gbVars->setObjectName(QStringLiteral("gbVars"));
    tvVars = NewVarsGrid(
        gbVars, this, [](const QModelIndex &) { return true; },
        [this](QTreeWidgetItem *row, int column, const QString &text) { NewText(row, column, text); }, FDelegate);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblValue = new QLabel(this);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    lblValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnApply = new QPushButton(this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // QDialog makes its push buttons auto-default, and Enter would then click one of them. With
    // this off, Enter in the formula field only recalculates, as FormulaKey arranges.
    for (QPushButton *b : {btnFormVars, btnRestore, btnApply, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *tools = new QHBoxLayout;
    tools->addWidget(btnFormVars);
    tools->addWidget(btnRestore);
    tools->addStretch();
    tools->addWidget(btnCost);
    tools->addWidget(btnLang);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblStatus);
    bottom->addWidget(lblValue, 1);
    bottom->addWidget(btnApply);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edFormula);
    layout->addLayout(tools);
    layout->addWidget(gbVars, 1);
    layout->addLayout(bottom);
    resize(640, 420);

    // Calculation follows only a successful parse; otherwise the list might not correspond to the
    // text in the field.
    QObject::connect(btnFormVars, &QPushButton::clicked, this, [this] {
        if (FindVarsInFormula())
            CalcFormula(true);
    });
    QObject::connect(btnRestore, &QPushButton::clicked, this, [this] { RestoreFormula(); });
    // setText clears the modified flag while typing sets it, so the button is enabled by the
    // user's own changes and disabled when the program replaces the text.
    QObject::connect(edFormula, &QLineEdit::textChanged, this,
                     [this] { btnRestore->setEnabled(edFormula->isModified()); });
    QObject::connect(btnLang, &QToolButton::clicked, this, [this] { SetLanguage(FLang == 1 ? 0 : 1); });
    QObject::connect(btnApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    QObject::connect(actCost, &QAction::triggered, this, [this] { RunShowingError([this] { AddCost(); }); });
    QObject::connect(actIndexSMR, &QAction::triggered, this, [this] { RunShowingError([this] { AddIndex(3); }); });
    QObject::connect(actIndexProd, &QAction::triggered, this, [this] { RunShowingError([this] { AddIndex(4); }); });
    QObject::connect(actIndexCons, &QAction::triggered, this, [this] { RunShowingError([this] { AddIndex(5); }); });

    FormCreate();
    SetLanguage(0);
    ResultVar = coll && !coll->ResultVar.isEmpty() ? coll->ResultVar : DefaultResultVar;
    // Formula receives the converted text, not the raw argument, so this is what RestoreFormula
    // brings back. ResultVar must be set before this call, which takes it as a parameter.
    TCalculator::ChangeFuncDeprRus(formula, Formula, ResultVar);
    edFormula->setText(Formula);
    FindVarsInFormula();
    // Runs without messages: a formula that cannot be calculated yet opens with an empty result
    // instead of an error box.
    CalcFormula(false);
}

TfmFormulaAdd::~TfmFormulaAdd() = default;

void TfmFormulaAdd::FormCreate()
{
    setWindowTitle(Tr(QStringLiteral("Редактирование формулы")));
    btnFormVars->setText(Tr(QStringLiteral("Сформировать переменные")));
    btnRestore->setText(Tr(QStringLiteral("Восстановить исходную формулу")));
    btnCost->setText(Tr(QStringLiteral("Выбрать")));
    const QList<QAction *> actions = pmCost->actions();
    actions[0]->setText(Tr(QStringLiteral("Выбрать стоимость")));
    actions[1]->setText(Tr(QStringLiteral("Выбрать индекс СМР")));
    actions[2]->setText(Tr(QStringLiteral("Выбрать индекс производителя")));
    actions[3]->setText(Tr(QStringLiteral("Выбор индекса потребительских цен")));
    gbVars->setTitle(Tr(QStringLiteral("Переменные")));
    tvVars->setHeaderLabels(
        {Tr(QStringLiteral("Шифр")), Tr(QStringLiteral("Описание")), Tr(QStringLiteral("Значение"))});
    lblStatus->setText(Tr(QStringLiteral("Результат: ")));
    btnApply->setText(Tr(QStringLiteral("Применить (F2)")));
    btnCancel->setText(Tr(QStringLiteral("Отмена (ESC)")));
}

void TfmFormulaAdd::SetCostMenuVisible(bool visible) { btnCost->setVisible(visible); }

void TfmFormulaAdd::SetLanguage(int lang)
{
    // Any value other than 1 falls back to 0, so FLang can serve directly as the index of a
    // description.
    FLang = lang == 1 ? 1 : 0;
    btnLang->setText(FLang == 1 ? QStringLiteral("UA") : QStringLiteral("RU"));
    PaintNames();
}

IVarItem *TfmFormulaAdd::VarOf(QTreeWidgetItem *row) const
{
    if (!row || !FCollCalculator)
        return nullptr;
    // LoadVars stored the pointer as IVarItem* turned into void*, so it must be cast back to
    // exactly that type. IndexOf then checks the address against the list before anyone uses the
    // object.
    auto *v = static_cast<IVarItem *>(row->data(tvVars_Name, VarRole).value<void *>());
    // Only a variable that is still in the list.
    return v && FCollCalculator->IndexOf(v) >= 0 ? v : nullptr;
}

QString TfmFormulaAdd::DescriptionOf(IVarItem *var, int lang) const
{
    const auto *plain = dynamic_cast<const TVarItem *>(var);
    return plain ? plain->GetDiscript(lang) : QString();
}

// Converts the text, parses it into the list and refills the grid. Returns false without a list or
// when the parse fails; the grid and ResultVar then stay as they were, though the field may
// already show the converted text. No message is shown here.
bool TfmFormulaAdd::FindVarsInFormula()
{
    if (!FCollCalculator)
        return false;
    ResultVar = FCollCalculator->ResultVar.isEmpty() ? DefaultResultVar : FCollCalculator->ResultVar;
    QString text;
    if (TCalculator::ChangeFuncDeprRus(edFormula->text(), text, ResultVar))
        edFormula->setText(text);
    FCollCalculator->FDigCount = DigCountNotSet;
    QString script, error;
    // A local copy is passed because the parser may change the name; the member takes it over only
    // on success.
    QString resultVar = ResultVar;
    if (!TCalculator::GetVariableList(text, FCollCalculator, true, true, script, resultVar, error))
        return false;
    ResultVar = resultVar;
    edFormula->setText(script);
    LoadVars();
    return true;
}

// Runs the whole list and shows the value of the result variable. FRes changes only on success, so
// after a failed run it still holds the last good value. With `withMessages` false a failure just
// clears the value label.
bool TfmFormulaAdd::CalcFormula(bool withMessages)
{
    if (!FCollCalculator)
        return false;
    QString error, position;
    const bool done = TCalculator::Run(FCollCalculator, error, position);
    lblStatus->setText(Tr(QStringLiteral("Результат: ")));
    double value = 0;
    // The list is told which variable is the result even if the run failed, as long as a variable
    // of that name exists.
    if (IVarItem *result = FCollCalculator->GetVarByName(ResultVar)) {
        FCollCalculator->ResultVar = ResultVar;
        value = result->GetValue();
    }
    if (!done) {
        lblValue->clear();
        if (withMessages) {
            QVMessageBox(FormulaErrorMessage(edFormula->text(), error), ProgramName, MB_OK | MB_ICONERROR);
            // The run's position counts in the whole program; the caret
            // goes to the same place in the formula.
            edFormula->setFocus();
            const int offset = TCalculator::ErrorOffsetInScript(FCollCalculator, ResultVar, position);
            // The offset counts in the script that was run. If the field has been edited since,
            // the same offset would mark an unrelated character, so the selection is made only
            // when both texts are equal.
            if (offset >= 0 && edFormula->text() == FCollCalculator->GetVarByName(ResultVar)->GetScript())
                edFormula->setSelection(offset, 1);
        }
        return false;
    }
    FRes = value;
    // Shows up to ten decimals and drops trailing zeros: 0.5 stays 0.5, and one third becomes
    // 0.3333333333. FRes keeps the unrounded value.
    lblValue->setText(FormatFloat(QStringLiteral("##0.##########"), value));
    return true;
}

void TfmFormulaAdd::LoadVars()
{
    // While the flag is up NewText ignores edits, so filling the cells cannot write back into the
    // variables or start a calculation.
    FFilling = true;
    tvVars->clear();
    for (int i = 0; FCollCalculator && i < FCollCalculator->GetCount(); ++i) {
        IVarItem *v = FCollCalculator->GetItemVar(i);
        // The result variable holds the formula itself, which is edited in the field above, so it
        // gets no row.
        if (!v || IsSameVarName(v->GetVarName(), ResultVar))
            continue;
        auto *row = new QTreeWidgetItem(tvVars);
        row->setData(tvVars_Name, VarRole, QVariant::fromValue(static_cast<void *>(v)));
        row->setText(tvVars_Name, v->GetVarName());
        row->setText(tvVars_Value, FloatToStr(v->GetValue()));
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
    // Has to follow the filling of the rows, since the red mark is decided from the text of the
    // value cell.
    PaintNames();
    FFilling = false;
}

void TfmFormulaAdd::PaintNames()
{
    if (!tvVars)
        return;
    for (int i = 0; i < tvVars->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tvVars->topLevelItem(i);
        IVarItem *v = VarOf(row);
        if (!v)
            continue;
        row->setText(tvVars_Descr, DescriptionOf(v, FLang));
        // A variable without a value stands out.
        const bool blank = row->text(tvVars_Value).trimmed().isEmpty();
        row->setForeground(tvVars_Name, blank ? QBrush(Qt::red) : QBrush());
    }
}

// Takes an edited cell into its variable and, if the column is known, recalculates quietly and
// repaints. The row's text is set only for accepted input, so a refused entry leaves both cell and
// variable unchanged.
void TfmFormulaAdd::NewText(QTreeWidgetItem *row, int column, const QString &text)
{
    IVarItem *v = VarOf(row);
    if (FFilling || !v)
        return;
    switch (column) {
    case tvVars_Name: {
        const QString name = text.trimmed();
        // A blank name is ignored, because the variable is looked up by its name.
        if (!name.isEmpty()) {
            v->SetVarName(name);
            row->setText(tvVars_Name, name);
        }
        break;
    }
    case tvVars_Descr:
        if (auto *plain = dynamic_cast<TVarItem *>(v)) {
            plain->SetDiscript(FLang, text);
            row->setText(tvVars_Descr, text);
        }
        break;
    case tvVars_Value: {
        double value = 0;
        // Three outcomes: a number is stored and shown in normalized form; blank text empties the
        // cell, which PaintNames then marks red, without touching the variable's value; other text
        // changes nothing.
        if (ConvertFloatStr2(text, value)) {
            v->SetValue(value);
            row->setText(tvVars_Value, FloatToStr(value));
        } else if (text.trimmed().isEmpty()) {
            row->setText(tvVars_Value, QString());
        }
        break;
    }
    default: return;
    }
    CalcFormula(false);
    PaintNames();
}

// Accepts the dialog only if the formula can be calculated; on failure CalcFormula shows the error
// and the dialog stays open. An empty formula is accepted without a run, and FRes is not changed
// then.
void TfmFormulaAdd::ApplyClick()
{
    // A value still being typed in the grid must reach its variable before the calculation, which
    // would otherwise use the old one.
    FDelegate->CommitOpenEditor();
    if (edFormula->text().trimmed().isEmpty()) {
        Formula.clear();
        // Must be set before done, which treats a closing form without Apply as cancelled and
        // restores the list.
        Apply = true;
        done(QDialog::Accepted);
        return;
    }
    // Taken before FindVarsInFormula, which may rewrite the field, so the caller gets the text as
    // it stood when the user applied it.
    Formula = edFormula->text();
    FindVarsInFormula();
    if (CalcFormula(true)) {
        Apply = true;
        done(QDialog::Accepted);
    }
}

void TfmFormulaAdd::RestoreFormula()
{
    const int answer = QVMessageBox(Tr(QStringLiteral("Введенная формула будет заменена исходной. ")) + QChar('\n') +
                                        Tr(QStringLiteral(" Вы действительно хотите восстановить исходную формулу?")),
                                    ProgramName, MB_YESNO | MB_ICONQUESTION);
    // Replaces the text alone; the variables follow at the next parse, for example on Enter or on
    // applying.
    if (answer != IDNO)
        edFormula->setText(Formula);
}

IVarItem *TfmFormulaAdd::NewVariable(const QString &prefix, double value)
{
    auto v = std::make_unique<TVarItem>(FCollCalculator);
    v->SetVarName(TCalculator::GetNextVarName(FCollCalculator, prefix));
    v->SetValue(value);
    // The raw pointer is taken first because `v` is empty after the move; from then on the list
    // owns the variable.
    IVarItem *added = v.get();
    FCollCalculator->Add(std::move(v));
    return added;
}

void TfmFormulaAdd::AddCost()
{
    if (!FCollCalculator)
        return;
    int tableType = 0, unitNum = 0;
    double cost = 0;
    QString priceDate, letter[2];
    if (!fmSMRSquareCostDlg(this, tableType, unitNum, cost, priceDate, letter[0], letter[1], FLang))
        return;
    // The price is divided by 1000 because the descriptions below state it in thousands of
    // hryvnias: 12500 becomes 12.5. The prefix is the Cyrillic letter, not the Latin C that looks
    // the same. The static_cast holds because NewVariable creates a TVarItem.
    auto *v = static_cast<TVarItem *>(NewVariable(QStringLiteral("\u0421"), cost / 1000));
    // Both languages are filled at once, so switching the language later shows a full description
    // without asking again.
    for (int lang = 0; lang < 2; ++lang) {
        const QString unit = ListSmetaSMRProp_EdIzm(unitNum, lang);
        QString text;
        // Type 2 is a forecast and names just the year, cut from the dd.MM.yyyy date; a date that
        // does not parse leaves the year empty. The other types quote the date string as it came.
        if (tableType == 2) {
            const QDate date = QDate::fromString(priceDate, QStringLiteral("dd.MM.yyyy"));
            const QString year = date.isValid() ? QString::number(date.year()) : QString();
            text = FillFormat(GetLangString(lang, QStringLiteral("Прогнозный показатель стоимости одного %s на %s год, %s, тыс. грн."),
                                            QStringLiteral("Прогнозний показник вартості одного %s на %s рік, %s, тис. грн.")),
                              {unit, year, letter[lang]});
        } else {
            text = FillFormat(GetLangString(lang, QStringLiteral("Стоимость одного %s по состоянию на %s, %s, тыс. грн."),
                                            QStringLiteral("Вартість одного %s станом на %s, %s, тис. грн.")),
                              {unit, priceDate, letter[lang]});
        }
        v->SetDiscript(lang, text);
    }
    LoadVars();
}

void TfmFormulaAdd::AddIndex(int tableType)
{
    if (!FCollCalculator)
        return;
    QString note = IndexDefaultName(tableType, FLang);
    QString formula;
    double value = 0;
    bool fact = false;
    // The note goes in as the default name and may come back changed by the selection; any answer
    // except KoefSelectOK leaves the list untouched.
    if (fmKoefIndexSMRSelectDlg(this, tableType, QString(), IndxBegYear, IndxEndYear, IndxBegMonth, IndxEndMonth,
                                FLang, value, note, formula, fact) != KoefSelectOK)
        return;
    auto *v = static_cast<TVarItem *>(NewVariable(QStringLiteral("\u041A"), value));
    v->SetDiscript(FLang, note);
    // The chosen note exists only in the current language, so the other one gets the standard name
    // of the index.
    const int other = GetAlterLang(FLang);
    v->SetDiscript(other, IndexDefaultName(tableType, other));
    LoadVars();
}

// Returns true when the key is used up and must not reach the line edit.
bool TfmFormulaAdd::FormulaKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    const bool period = key == Qt::Key_Period || key == KeyCyrillicYu;
    const bool comma = key == Qt::Key_Comma || key == KeyCyrillicBe;
    // Tested first, so the keypad's decimal key gives a point whether the layout reports it as a
    // period or a comma, and also with Ctrl held.
    if ((mods & Qt::KeypadModifier) && (key == Qt::Key_Period || key == Qt::Key_Comma)) {
        edFormula->insert(QStringLiteral("."));
        return true;
    }
    // Ctrl must be the only modifier apart from the keypad flag, so Ctrl+Shift does not match. On
    // the Russian layout Ctrl+Ю inserts a point and Ctrl+Б a comma, without switching layouts.
    if ((mods & ~Qt::KeypadModifier) == Qt::ControlModifier && (period || comma)) {
        edFormula->insert(period ? QStringLiteral(".") : QStringLiteral(","));
        return true;
    }
    // Enter on the keypad carries KeypadModifier, which is masked out so that both Enter keys act
    // alike.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(mods & ~Qt::KeypadModifier)) {
        if (FindVarsInFormula())
            CalcFormula(true);
        return true;
    }
    return false;
}

bool TfmFormulaAdd::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses in the formula field are caught here before the line edit sees them; unused ones
    // go on to it as usual.
    if (watched == edFormula && event->type() == QEvent::KeyPress && FormulaKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfmFormulaAdd::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        ApplyClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Goes through done like every other way of closing, so the caller's list is restored
        // there.
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmFormulaAdd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With a formula already present the user most likely needs to fill in values, so the focus
    // starts on the value of the first variable.
    if (!Formula.trimmed().isEmpty() && tvVars->topLevelItemCount() > 0) {
        tvVars->setFocus();
        tvVars->setCurrentItem(tvVars->topLevelItem(0), tvVars_Value);
    }
    // Each showing starts as not applied, so closing without applying counts as a cancel.
    Apply = false;
}

// The common end of accepting and cancelling. The snapshot is restored at most once, being dropped
// right after; it does not exist when the form was built with restoreOnCancel false.
void TfmFormulaAdd::done(int result)
{
    if (!Apply && FKept && FCollCalculator) {
        FKept->Restore(*FCollCalculator);
        FKept.reset();
    }
    QDialog::done(result);
}

// Modal: returns whether the user applied, and writes `formula` and `value` only then. Non-modal:
// returns false at once and never writes them, while edits go live into `coll`, which must
// therefore outlive the window.
bool ShowCalculator(QWidget *owner, TCollCalculator *coll, QString &formula, double &value, int lang, bool modal)
{
    if (!modal) {
        auto *form = new TfmFormulaAdd(owner, coll, formula, false);
        form->SetCostMenuVisible(false);
        form->SetLanguage(lang);
        // Nobody keeps a pointer to the non-modal form, so it has to delete itself when closed.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setAttribute(Qt::WA_ShowWithoutActivating);
        form->setWindowFlag(Qt::WindowStaysOnTopHint);
        form->show();
        return false;
    }
    TfmFormulaAdd form(owner, coll, formula, true);
    form.SetCostMenuVisible(false);
    // Needed after construction, because the constructor always starts in language 0.
    form.SetLanguage(lang);
    form.exec();
    if (form.Apply) {
        formula = form.Formula;
        value = form.FRes;
    }
    return form.Apply;
}

// Always modal, with the cost and index menu shown; results are written only when applied.
bool ShowCalculatorSMR(QWidget *owner, TCollCalculator *coll, int lang, const QString &begYear,
                       const QString &endYear, int32_t begMonth, int32_t endMonth, QString &formula, double &value)
{
    TfmFormulaAdd form(owner, coll, formula, true);
    form.SetCostMenuVisible(true);
    form.SetLanguage(lang);
    // The period limits must be in place before exec, since AddIndex passes them to the index
    // selection while the dialog runs.
    form.IndxBegYear = begYear;
    form.IndxEndYear = endYear;
    form.IndxBegMonth = begMonth;
    form.IndxEndMonth = endMonth;
    form.exec();
    if (form.Apply) {
        formula = form.Formula;
        value = form.FRes;
    }
    return form.Apply;
}
