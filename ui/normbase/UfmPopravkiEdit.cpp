/*
 * Lets the user edit one correction and hands the result back without writing to the database.
 * ShowPopravkiEdit builds the form on the owner window's query, SetPopr copies the correction and
 * fills the fields from POPR and POPRLINK, and Save moves the fields back into FPopr before
 * closing. FApply carries the outcome: it stays apNone unless Save has passed its check, so
 * closing the window in another way counts as a cancel. SetPopr has to run before the form is
 * shown, because showEvent takes the book from FPopr.Code to find the last code. LoadPopravki and
 * LastCode share the one query and close it before and after use.
 */
#include "UfmPopravkiEdit.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UEditorControls.h"
#include "UClassObosnovVEZ.h"
#include "UConstStr.h"
#include "UPopravkiEditRules.h"
#include "URatesContext.h"
#include "UfmPopravkiAdd.h"
#include "Util.h"
#include "UfmEditDB.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Pairs a stored TypeCalc value with the text shown for it. The code travels as item data in the
// combo box, never as the position.
struct TPoprType {
    int Code;
    const char16_t *Text;
};

// The codes have gaps, so position and code differ: 8 stands at index 6 and 20 at index 14. A new
// entry may go anywhere, provided that its Code is the value to be stored.
const TPoprType PoprTypes[] = {
    {0, u"0 - Обычная"},
    {1, u"1 - Вычитаемый из стоимости расценки (k = 1 - k)"},
    {2, u"2 - Накапливаемый (складываемый) задается кол-во раз применения данной поправки"},
    {3, u"3 - Значение прибавляется к параметру  А в расценке"},
    {4, u"4 - Усложняющий фактор"},
    {5, u"5 -Обследования (0,85)"},
    {8, u"8 - складываются между собой (не использовать)"},
    {9, u"9 - СОУ"},
    {10, u"10 - Процент , складывается (даже если < 0) только между собой."},
    {11, u"11 - Поправка для типовых или последующих объектов ( для В=0: (А*1)+ (А*(к-1)*П) )"},
    {12, u"12 - Поправка прибавляется к В (А+(В+К)*Х)"},
    {13, u"13 - Поправка умнажается на В (А+В*К*Х)"},
    {14, u"14 - Поправка с коэф. 0.5(полевые работы для СОУ) складывается с поправками 4,8,10"},
    {15, u"15 -Поправка по формуле  ((Трудовитрати*Х)+POPRTYPE_SOU_ADD)*(A+Addins)"},
    {20, u"20 - к видам работ  - не используется"},
};

QString Short(const QString &code) { return TObosnovVEZ::MakeShortObosnov(code.trimmed()); }

// Keeps list order and keeps empty rows as empty strings, so the texts at one index in Diap1 and
// Diap2 still form one range.
QStringList Items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text().trimmed();
    return out;
}

} // namespace

// Held in a replaceable function so that EditFormula does not depend on the real dialog. A
// replacement must change the item in place and return true only when the change is to be shown.
std::function<bool(QWidget *, IKoefPopr &)> TfmPopravkiEdit::FormulaDialog = [](QWidget *owner, IKoefPopr &item) {
    return ShowFormPopravkiAdd(owner, &item);
};

// The query is kept by reference and not owned, so it must outlive the form.
TfmPopravkiEdit::TfmPopravkiEdit(QWidget *owner, TIBSQL &query) : QDialog(owner), FQuery(query)
{
    setObjectName(QStringLiteral("fmPopravkiEdit"));
    setWindowTitle(Tr(QStringLiteral("Редактор поправок по сборнику")));
    Build();
}

void TfmPopravkiEdit::Build()
{
    e_code = NamedLineEdit(this, "e_code");
    e_newcode = NamedLineEdit(this, "e_newcode");
    // Display only: showEvent fills it with the book's last code and SetMaxPopr counts on from it.
    e_newcode->setEnabled(false);
    e_newcode->setToolTip(Tr(QStringLiteral("Последний код поправки")));
    auto *btNext = new QPushButton(QStringLiteral("F3"), this);
    btNext->setObjectName(QStringLiteral("btNextCode"));
    // Push buttons in a dialog are auto-default, which would let Enter press this one.
    btNext->setAutoDefault(false);
    connect(btNext, &QPushButton::clicked, this, [this] { SetMaxPopr(); });
    mNameRu = new QPlainTextEdit(this);
    mNameRu->setObjectName(QStringLiteral("mNameRu"));
    mNameUa = new QPlainTextEdit(this);
    mNameUa->setObjectName(QStringLiteral("mNameUa"));
    // Tab leaves the name edits instead of inserting a tab character.
    for (QPlainTextEdit *m : {mNameRu, mNameUa})
        m->setTabChangesFocus(true);
    ePrnRu = NamedLineEdit(this, "ePrnRu");
    ePrnUa = NamedLineEdit(this, "ePrnUa");
    e_Value = NamedLineEdit(this, "e_Value");
    eFormula = NamedLineEdit(this, "eFormula");
    // The formula changes only through EditFormula, which evaluates it together with its
    // variables.
    eFormula->setReadOnly(true);
    cbox_type = new QComboBox(this);
    cbox_type->setObjectName(QStringLiteral("cbox_type"));
    for (const TPoprType &t : PoprTypes)
        cbox_type->addItem(Tr(QString::fromUtf16(t.Text)), t.Code);
    lstDiap1 = new QListWidget(this);
    lstDiap1->setObjectName(QStringLiteral("lstDiap1"));
    lstDiap2 = new QListWidget(this);
    lstDiap2->setObjectName(QStringLiteral("lstDiap2"));
    // A range is the pair at one position: selecting in one list selects in the other.
    connect(lstDiap1, &QListWidget::currentRowChanged, lstDiap2, [this](int row) { lstDiap2->setCurrentRow(row); });
    // The two connections do not chase each other: currentRowChanged is emitted only on a real
    // change, so setting the row that is already current ends the exchange.
    connect(lstDiap2, &QListWidget::currentRowChanged, lstDiap1, [this](int row) { lstDiap1->setCurrentRow(row); });
    auto *btFormula = new QPushButton(QStringLiteral("f(x)"), this);
    btFormula->setObjectName(QStringLiteral("btFormula"));
    btFormula->setAutoDefault(false);
    btFormula->setToolTip(Tr(QStringLiteral("Формула")));
    connect(btFormula, &QPushButton::clicked, this, [this] { EditFormula(); });
    chboxPoprProc = new QCheckBox(Tr(QStringLiteral("К видам работ")), this);
    chboxPoprProc->setObjectName(QStringLiteral("chboxPoprProc"));
    lboxProc = new QListWidget(this);
    lboxProc->setObjectName(QStringLiteral("lboxProc"));
    lboxProc->setEnabled(false);
    btSostav = NamedButton(this, "btSostav", QStringLiteral("Состав"));
    btSostav->setEnabled(false);
    // toggled also fires when LoadPopravki sets the box, so the list and the button follow a
    // loaded correction too. The clicked handler below fires for user action only, so loading does
    // not write back into FPopr.
    connect(chboxPoprProc, &QCheckBox::toggled, this, [this](bool on) {
        lboxProc->setEnabled(on);
        btSostav->setEnabled(on);
    });
    connect(chboxPoprProc, &QCheckBox::clicked, this, [this](bool on) { FPopr.PoprToProc = on; });

    QPushButton *btDiapAdd = NamedButton(this, "btDiapAdd", QStringLiteral("Добавить"));
    QPushButton *btDiapDel = NamedButton(this, "btDiapDel", QStringLiteral("Удалить"));
    connect(btDiapAdd, &QPushButton::clicked, this, [this] { AddRange(); });
    connect(btDiapDel, &QPushButton::clicked, this, [this] { DeleteRange(); });
    QPushButton *btRestore = NamedButton(this, "btRestore", QStringLiteral("Восстановить"));
    connect(btRestore, &QPushButton::clicked, this, [this] { Restore(); });
    QPushButton *btCancel = NamedButton(this, "btCancel", QStringLiteral("Отмена"));
    QPushButton *btAdd = NamedButton(this, "btAdd", QStringLiteral("Добавить(F6)"));
    QPushButton *btEdit = NamedButton(this, "btEdit", QStringLiteral("Изменить(F5)"));
    QPushButton *btEditNext = NamedButton(this, "btEditNext", QStringLiteral("Изменить и загрузить след.(F7)"));
    connect(btCancel, &QPushButton::clicked, this, [this] {
        FApply = apNone;
        reject();
    });
    connect(btAdd, &QPushButton::clicked, this, [this] { Save(apAdd); });
    connect(btEdit, &QPushButton::clicked, this, [this] { Save(apEdit); });
    connect(btEditNext, &QPushButton::clicked, this, [this] { Save(apEditNext); });

    auto *codes = new QHBoxLayout;
    codes->addWidget(e_code);
    codes->addWidget(e_newcode);
    codes->addWidget(btNext);
    auto *form = new QFormLayout;
    form->addRow(Tr(QStringLiteral("Код")), codes);
    form->addRow(Tr(QStringLiteral("Наименование RU")), mNameRu);
    form->addRow(Tr(QStringLiteral("Наименование UA")), mNameUa);
    form->addRow(Tr(QStringLiteral("Примечание RU")), ePrnRu);
    form->addRow(Tr(QStringLiteral("Примечание UA")), ePrnUa);
    form->addRow(Tr(QStringLiteral("Значение")), e_Value);
    auto *formula = new QHBoxLayout;
    formula->addWidget(eFormula, 1);
    formula->addWidget(btFormula);
    form->addRow(Tr(QStringLiteral("Формула")), formula);
    form->addRow(Tr(QStringLiteral("Тип поправки")), cbox_type);
    auto *lists = new QHBoxLayout;
    lists->addWidget(lstDiap1);
    lists->addWidget(lstDiap2);
    auto *rangeButtons = new QVBoxLayout;
    rangeButtons->addWidget(btDiapAdd);
    rangeButtons->addWidget(btDiapDel);
    rangeButtons->addStretch();
    lists->addLayout(rangeButtons);
    form->addRow(Tr(QStringLiteral("Диапазон")), lists);
    form->addRow(chboxPoprProc);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(lboxProc, 1);
    kinds->addWidget(btSostav, 0, Qt::AlignTop);
    form->addRow(kinds);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btRestore);
    buttons->addStretch();
    for (QPushButton *b : {btCancel, btAdd, btEdit, btEditNext})
        buttons->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
}

// Database errors from LoadPopravki pass to the caller, while an unknown kind of work is only
// shown and the form stays usable. LoadPopravki comes first because the stored correction replaces
// PoprToProc and ProcArr, which LoadProcByPopr reads.
void TfmPopravkiEdit::SetPopr(const TPopravka &popr)
{
    FPopr.AssignFrom(popr);
    FPopr.Code = popr.Code;
    LoadPopravki();
    try {
        LoadProcByPopr();
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

void TfmPopravkiEdit::ShowError(const std::exception &e)
{
    QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_OK | MB_ICONERROR);
}

// The list is emptied first, so a correction that is not for kinds of works shows none. Entries
// are added one by one until a name is missing: with a known entry followed by an unknown one, the
// first stays in the list when the exception leaves.
void TfmPopravkiEdit::LoadProcByPopr()
{
    lboxProc->clear();
    if (!FPopr.PoprToProc)
        return;
    const auto &names = RatesContext().VidRabName;
    for (const QString &entry : FPopr.ProcArr) {
        const int index = names.IndexOf(entry.trimmed());
        if (index < 0)
            throw std::runtime_error(
                (Tr(QStringLiteral("Неизвестный вид работ: ")) + entry.trimmed()).toStdString());
        // Creating the item with the list as parent inserts it, and the list then owns it.
        auto *item = new QListWidgetItem(names.Objects(index)->NameRU, lboxProc);
        item->setData(Qt::UserRole, index);
    }
}

// Reads again by FPopr.Code, which Save alone takes from the code field, so a code typed but not
// saved does not change which correction comes back.
void TfmPopravkiEdit::Restore()
{
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите восстановить исходную поправку?")), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    try {
        LoadPopravki();
        LoadProcByPopr();
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

// The dialog works directly on FPopr, so after it is applied only the two fields need refreshing.
// Save reads both of them again, which is why they must match the correction here.
void TfmPopravkiEdit::EditFormula()
{
    if (!FormulaDialog(this, FPopr))
        return;
    e_Value->setText(FormatFloat(QStringLiteral("#0.00###"), FPopr.get_FaktI()));
    eFormula->setText(FPopr.get_FormulaI());
}

// Loads in three steps: the correction itself, its ranges, then the kind of calculation. Without a
// stored row the first step leaves the text fields and FPopr as they are, yet the ranges are still
// cleared and the type still comes from the values given to SetPopr.
void TfmPopravkiEdit::LoadPopravki()
{
    const QString full = TObosnovVEZ::MakeFullObosnov(FPopr.Code);
    FQuery.Close();
    FQuery.SetSQL(QStringLiteral("select PR from POPR where CODE = :CODE"));
    FQuery.ParamByName(QStringLiteral("CODE")).SetString(full);
    FQuery.ExecQuery();
    if (!FQuery.Eof()) {
        // PR holds the whole correction as one stream, so the fields below are filled from FPopr
        // after it is read, not from separate columns.
        TMemoryStream pr(FQuery.FieldByName(QStringLiteral("PR")).AsBytes());
        FPopr.Code = full;
        FPopr.LoadFromStreamBase(pr);
        e_code->setText(Short(full));
        mNameRu->setPlainText(FPopr.Name[0]);
        mNameUa->setPlainText(FPopr.Name[1]);
        ePrnRu->setText(FPopr.PrnName[0]);
        ePrnUa->setText(FPopr.PrnName[1]);
        e_Value->setText(FormatFloat(QStringLiteral("0.######"), FPopr.get_Value()));
        eFormula->setText(FPopr.Formula);
        chboxPoprProc->setChecked(FPopr.PoprToProc);
    }
    FQuery.Close();
    lstDiap1->clear();
    lstDiap2->clear();
    // The join drops links whose correction is absent from POPR, so a code that is not stored gets
    // empty range lists.
    FQuery.SetSQL(QStringLiteral("select l.OBOSNOV1, l.OBOSNOV2 from POPRLINK l join POPR p on p.CODE = l.CODEPOPR "
                                 "where l.CODEPOPR = :CODE"));
    FQuery.ParamByName(QStringLiteral("CODE")).SetString(full);
    FQuery.ExecQuery();
    // Each record adds one row to both lists, which keeps the ranges paired by position.
    while (!FQuery.Eof()) {
        lstDiap1->addItem(Short(FQuery.FieldByName(QStringLiteral("OBOSNOV1")).AsString()));
        lstDiap2->addItem(Short(FQuery.FieldByName(QStringLiteral("OBOSNOV2")).AsString()));
        FQuery.Next();
    }
    FQuery.Close();
    // List widget items are not editable by default, so the flag is added to each for in-place
    // editing.
    for (QListWidget *list : {lstDiap1, lstDiap2})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setFlags(list->item(i)->flags() | Qt::ItemIsEditable);
    // findData gives -1 for a code that PoprTypes lacks, such as 7, and the current choice is then
    // left alone.
    const int type = cbox_type->findData(int(FPopr.TypeCalc));
    if (type >= 0)
        cbox_type->setCurrentIndex(type);
}

// Takes the first four characters of the filled-out full code as the book prefix and asks for the
// greatest code that starts with it. CODE is compared as text, so the greatest is the last in
// string order.
QString TfmPopravkiEdit::LastCode() const
{
    const QString full = TObosnovVEZ::MakeFullObosnov(FPopr.Code);
    const QString book = TObosnovVEZ::FillObosnovYa(full, QLatin1Char(' ')).left(4).trimmed();
    FQuery.Close();
    FQuery.SetSQL(QStringLiteral("select max(CODE) as LASTCODE from POPR where CODE starting with :BOOK"));
    FQuery.ParamByName(QStringLiteral("BOOK")).SetString(book);
    FQuery.ExecQuery();
    QString last;
    // max() returns one row even when no code matches, with a null in it, so Eof alone would not
    // reveal an empty book.
    if (!FQuery.Eof() && !FQuery.FieldByName(QStringLiteral("LASTCODE")).IsNull())
        last = Short(FQuery.FieldByName(QStringLiteral("LASTCODE")).AsString());
    FQuery.Close();
    return last;
}

void TfmPopravkiEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    e_newcode->setText(LastCode());
    e_code->setFocus();
}

// Uses the code already on display and queries only when that field is empty. The next code is
// worked out before setText runs, so after an error the code field keeps its text.
void TfmPopravkiEdit::SetMaxPopr()
{
    try {
        e_code->setText(NextPoprCode(e_newcode->text().isEmpty() ? LastCode() : e_newcode->text()));
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

// Starts a range with the book's code at both ends, ready to be edited.
void TfmPopravkiEdit::AddRange()
{
    const QString book = Short(TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(FPopr.Code)));
    for (QListWidget *list : {lstDiap1, lstDiap2}) {
        auto *item = new QListWidgetItem(book, list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    lstDiap1->setFocus();
    // Both lists must have their new row by now, because selecting it here selects the same row in
    // lstDiap2. With two ranges present, the new one is row 2 in each.
    lstDiap1->setCurrentRow(lstDiap1->count() - 1);
    lstDiap1->editItem(lstDiap1->currentItem());
}

void TfmPopravkiEdit::DeleteRange()
{
    // Clicking the button may take the focus from both lists; lstDiap1 then serves, as the linked
    // selection keeps the same row current in both.
    QListWidget *focused = lstDiap2->hasFocus() ? lstDiap2 : lstDiap1;
    const int row = focused->currentRow();
    if (row < 0)
        return;
    // takeItem hands over ownership, hence the delete. The row number was saved beforehand because
    // taking an item can move the current row in both lists.
    delete lstDiap1->takeItem(row);
    delete lstDiap2->takeItem(row);
}

QStringList TfmPopravkiEdit::Diap1() const { return Items(lstDiap1); }
QStringList TfmPopravkiEdit::Diap2() const { return Items(lstDiap2); }

// The ranges are checked before FPopr is touched, so a refusal leaves the correction unchanged and
// the dialog open.
void TfmPopravkiEdit::Save(int apply)
{
    if (!PoprRangesValid(Diap1(), Diap2())) {
        QVMessageBox(Tr(QStringLiteral("Диапазоны обоснований пусты или их количество не совпадает! Ошибка")),
                     ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    FPopr.Code = TObosnovVEZ::MakeFullObosnov(e_code->text().trimmed());
    FPopr.Name[0] = mNameRu->toPlainText().trimmed();
    FPopr.Name[1] = mNameUa->toPlainText().trimmed();
    // "Добавить" keeps the notes as typed.
    FPopr.PrnName[0] = apply == apAdd ? ePrnRu->text() : ePrnRu->text().trimmed();
    FPopr.PrnName[1] = apply == apAdd ? ePrnUa->text() : ePrnUa->text().trimmed();
    double value = 0;
    ConvertFloatStr2(e_Value->text(), value);
    FPopr.FDefVal = value;
    FPopr.FValue = value;
    // A correction without a formula stores its value as the formula text, with two to five
    // decimals: 1.234567 becomes 1.23457. The presence test has to come before the assignment,
    // since it asks about the formula held so far.
    FPopr.Formula = FPopr.GetIsFormulaPresent() ? eFormula->text() : FormatFloat(QStringLiteral("#0.00###"), value);
    // Stores the item's code and not its index: the entry at index 6 gives 8.
    FPopr.TypeCalc = static_cast<uint8_t>(cbox_type->currentData().toInt());
    FPopr.PoprToProc = chboxPoprProc->isChecked();
    // Kinds of works left from an earlier state would otherwise travel on with a correction that
    // no longer applies to them.
    if (!FPopr.PoprToProc)
        FPopr.ProcArr.clear();
    FApply = apply;
    accept();
}

// Only keys that the focused widget leaves unhandled arrive here, so Enter in the name edits still
// starts a new line. Elsewhere Enter moves to the next field instead of pressing a dialog button,
// unless the current item of lstDiap1 is being edited.
void TfmPopravkiEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F3: SetMaxPopr(); return;
    case Qt::Key_F5: Save(apEdit); return;
    case Qt::Key_F6: Save(apAdd); return;
    case Qt::Key_F7: Save(apEditNext); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!lstDiap1->isPersistentEditorOpen(lstDiap1->currentItem())) {
            focusNextChild();
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

// An owner that is not the TfmEditDB window gives ecNone at once, as there is no query to read
// with. In that case and after a cancel, popr and both lists keep what the caller passed.
TEditClose ShowPopravkiEdit(QWidget *owner, TPopravka &popr, QStringList &firsts, QStringList &lasts)
{
    auto *window = dynamic_cast<TfmEditDB *>(owner);
    if (!window)
        return ecNone;
    TfmPopravkiEdit form(owner, window->Query());
    form.SetPopr(popr);
    form.exec();
    if (form.Apply() == TfmPopravkiEdit::apNone)
        return ecNone;
    // The form edited its own copy, so the result is copied back here, with Code assigned
    // separately just as in SetPopr.
    popr.AssignFrom(form.Popr());
    popr.Code = form.Popr().Code;
    firsts = form.Diap1();
    lasts = form.Diap2();
    // apNone has already returned above, so the default branch stands for apEdit.
    switch (form.Apply()) {
    case TfmPopravkiEdit::apAdd: return ecNew;
    case TfmPopravkiEdit::apEditNext: return ecEditNext;
    default: return ecEdit;
    }
}
