/*
 * Two modal dialogs for editing a rate line: one interpolates its price against a second rate, the
 * other picks a ready formula. For the interpolation, the table's records are read before the
 * window shows, and a private copy of the line is priced again after an edit or a row change. Rows
 * of the list and records share one index, and the index of the second rate drives the marks, the
 * formula text and the confirmation. The original line is written only after a successful
 * confirmation, when the copy's values are carried back to it.
 */
#include "UfmRascInterpolA.h"

#include "Calculator.h"
#include "IBSQL.h"
#include "Translation.h"
#include "UConstStr.h"
#include "UCellEditDelegate.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascenkaBase.h"
#include "UEditorSeam.h"
#include "UJobStop.h"
#include "URascPagesRules.h"
#include "Util.h"
#include "UdmData.h"
#include "fmQVMessageBoxU.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {


// Codes are compared in full form: the line's own code and the stored name of its second rate both
// pass through here before they are matched with a record's FObosnov.
QString FullCode(const QString &code) { return TObosnovVEZ::MakeFullObosnov(code); }

// The records of the table from RASC: the count first, for the progress.
std::vector<std::unique_ptr<TIBRascenka>> ReadTableRecords(const QString &prefix)
{
    std::vector<std::unique_ptr<TIBRascenka>> records;
    // Without a data module the list is simply empty: the dialog still opens, StartIndex gives -1
    // and confirming reports that no second rate is chosen.
    if (!dmData)
        return records;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back and clears the progress on every way out of the function, including an
    // exception such as EJobStopped that ends the read halfway.
    struct Restore {
        ~Restore()
        {
            QGuiApplication::restoreOverrideCursor();
            if (EditorSeam().Progress)
                EditorSeam().Progress(QString(), 0, 0);
        }
    } restore;
    TIBSQL query(dmData->DB);
    query.SetSQL(QStringLiteral(" select count(*)  from rasc  where (UPPER(OBOSNOV) STARTING WITH UPPER(:obosnov))"));
    query.ParamByName(QStringLiteral("obosnov")).SetString(prefix);
    query.ExecQuery();
    const int total = query.Eof() ? 0 : query.Fields(0).AsInteger();
    query.Close();
    if (EditorSeam().Progress)
        EditorSeam().Progress(Tr(QStringLiteral("Загрузка расценок")), total, 0);
    // The condition must stay the same as in the count query, or the progress total would not
    // match the rows read. The order by code fixes the order of the list, since records are shown
    // in the order they are read.
    query.SetSQL(QStringLiteral(
        " select * from rasc  where (UPPER(OBOSNOV) STARTING WITH UPPER(:obosnov)) order by obosnov "));
    query.ParamByName(QStringLiteral("obosnov")).SetString(prefix);
    query.ExecQuery();
    int position = 0;
    while (!query.Eof()) {
        const QString code = query.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed();
        std::unique_ptr<TIBRascenkaParent> record =
            LoadIBRasc(query.FieldByName(QStringLiteral("CT")).AsInteger(), 0, QString(),
                       query.FieldByName(QStringLiteral("RS")).AsBytes(), code, -1);
        // Ownership moves from record to the vector only when the object really is a TIBRascenka.
        // Any other kind stays with its unique_ptr and is destroyed at the end of this pass, so
        // the list can be shorter than the count.
        if (auto *rate = dynamic_cast<TIBRascenka *>(record.get())) {
            record.release();
            records.emplace_back(rate);
        }
        // The position advances for skipped rows too: with 40 rows of which 3 are dropped it still
        // runs to 40, the total announced before the loop.
        if (EditorSeam().Progress)
            EditorSeam().Progress(QStringLiteral("@"), 65535, ++position);
        query.Next();
    }
    query.Close();
    return records;
}

} // namespace

// ---------------------------------------------------------------------------

TRascInterpolAWork::TRascInterpolAWork(TRascenkaParent &line, int stage)
    : FOwnCode(FullCode(line.FObosnov)), FStage(stage)
{
    // The copy gets the same class type and parent as the line, so it prices by the same rules,
    // while edits in the dialog touch only the copy.
    FRasc = CreateRascenka(line.ClassType, line.Parent);
    FRasc->AssingFrom(line);
    // The count of decimals comes from the estimate, not with the record.
    FRasc->SetDigCount(line.GetDigCount());
    FRasc->SetUnitCalc(line.FUnitCalc);
}

// Defined here because the header only forward-declares TRascenkaParent and TIBRascenka, and the
// unique_ptr members need the complete types to delete them.
TRascInterpolAWork::~TRascInterpolAWork() = default;

// Both the list column and TakeSecond go through this function, so the A the user sees is the A
// used in the calculation.
double TRascInterpolAWork::RecordA(const TIBRascenka &record)
{
    return record.CT == ctRascObserve ? record.Trud : record.A;
}

void TRascInterpolAWork::SetRecords(std::vector<std::unique_ptr<TIBRascenka>> records)
{
    FRecords = std::move(records);
    // An index into the previous records means nothing for the new ones, so the choice is dropped
    // before the stored name is looked up.
    FSecond = -1;
    // Only a TRascenkaBase carries the stored name of the second rate. For another kind, or an
    // empty name, no second rate is preselected here.
    auto *base = dynamic_cast<TRascenkaBase *>(FRasc.get());
    const QString named = base ? base->InterpolRascObosnov.trimmed() : QString();
    if (named.isEmpty())
        return;
    const QString full = FullCode(named);
    // The first record with the stored code wins and the search stops. Its loaded MaxO is replaced
    // by the bound saved with the line, so reopening the dialog shows what was confirmed before. A
    // code not found leaves FSecond at -1.
    for (int i = 0; i < Count(); ++i)
        if (FRecords[static_cast<size_t>(i)]->FObosnov.trimmed() == full) {
            FSecond = i;
            FRecords[static_cast<size_t>(i)]->MaxO = FRasc->InterpolA_Max2;
            break;
        }
}

// The one place where an index is checked: anything outside 0..Count()-1, including the -1 for no
// choice, gives null. The pointer is borrowed and dies when SetRecords replaces the list.
TIBRascenka *TRascInterpolAWork::Record(int index) const
{
    return index >= 0 && index < Count() ? FRecords[static_cast<size_t>(index)].get() : nullptr;
}

bool TRascInterpolAWork::IsOwn(int index) const
{
    const TIBRascenka *r = Record(index);
    return r && r->FObosnov.trimmed() == FOwnCode;
}

// The result may be the line's own rate. With five records, the own code at index 2 and no stored
// second rate it is 2; the dialog then makes that row the second rate, and Apply answers
// apSameRate until another row is chosen.
int TRascInterpolAWork::StartIndex() const
{
    if (FSecond >= 0)
        return FSecond;
    for (int i = 0; i < Count(); ++i)
        if (IsOwn(i))
            return i;
    return Count() > 0 ? 0 : -1;
}

// The own rate is accepted here, so that moving through the list is never blocked; it is refused
// later, in Apply.
void TRascInterpolAWork::SetSecond(int index) { FSecond = Record(index) ? index : -1; }

// Only the own rate is refused. An index outside the list is not an own rate, so it clears the
// choice through SetSecond and still returns true.
bool TRascInterpolAWork::ChooseSecond(int index)
{
    if (IsOwn(index))
        return false;
    SetSecond(index);
    return true;
}

// The bound goes into the record, not into the copy. It reaches the copy through TakeSecond, when
// this record is the second rate at the next calculation or confirmation. Bad text leaves the old
// bound in place.
bool TRascInterpolAWork::SetRecordMax(int index, const QString &text)
{
    TIBRascenka *r = Record(index);
    double value = 0;
    if (!r || !ConvertFloatStr2(text, value))
        return false;
    r->MaxO = value;
    return true;
}

bool TRascInterpolAWork::SetA(const QString &text)
{
    double value = 0;
    if (!ConvertFloatStr2(text, value))
        return false;
    FRasc->Set_A(value);
    return true;
}

bool TRascInterpolAWork::SetMax(const QString &text)
{
    double value = 0;
    if (!ConvertFloatStr2(text, value))
        return false;
    FRasc->Interpol_max = value;
    return true;
}

void TRascInterpolAWork::SetObem(double value) { FRasc->SetObemD(value); }

// Needs a valid FSecond, as the record is dereferenced without a check; both callers test
// Record(FSecond) first.
void TRascInterpolAWork::TakeSecond()
{
    const TIBRascenka *r = Record(FSecond);
    FRasc->InterpolA_A2 = RecordA(*r);
    FRasc->InterpolA_Max2 = r->MaxO;
}

QString TRascInterpolAWork::UpdateFormula()
{
    if (!Record(FSecond))
        return QString();
    // The second rate's values are taken anew on each call, so a bound just typed into the list or
    // a newly chosen row counts at once. They must be in the copy before CalcRasc runs, and the
    // text and the sum are read after it.
    TakeSecond();
    Parametr prm;
    FRasc->CalcRasc(prm, nullptr, FStage);
    return FRasc->GetRaschetString() + QStringLiteral(" = ") + FRasc->get_Summa();
}

// Changes the copy only; the line waits for CopyBack. A missing second rate is tested first,
// because IsOwn is also false for an index without a record and would let it through.
TRascInterpolAWork::TApply TRascInterpolAWork::Apply()
{
    const TIBRascenka *r = Record(FSecond);
    if (!r)
        return apNoSecondRate;
    if (IsOwn(FSecond))
        return apSameRate;
    // The code stored here is the one SetRecords looks up at the next opening, where FullCode
    // brings it to the form of the record codes.
    if (auto *base = dynamic_cast<TRascenkaBase *>(FRasc.get()))
        base->InterpolRascObosnov = r->getObosnov();
    FRasc->InterpolRascObosnovPrint = r->GetObosnovPrint(0);
    TakeSecond();
    return apOk;
}

void TRascInterpolAWork::CopyBack(TRascenkaParent &line)
{
    line.InterpolA_A2 = FRasc->InterpolA_A2;
    line.Interpol_max = FRasc->Interpol_max;
    line.InterpolA_Max2 = FRasc->InterpolA_Max2;
    // The main indicator is passed as text with at most five decimals, the same precision the
    // dialog's field shows.
    line.SetObem(FormatFlt(QStringLiteral("0.#####"), FRasc->GetObemD()));
    // The code of the second rate exists only in TRascenkaBase, so it is carried over when both
    // objects are of that class; the printed code is in the common parent and is always copied.
    auto *to = dynamic_cast<TRascenkaBase *>(&line);
    auto *from = dynamic_cast<TRascenkaBase *>(FRasc.get());
    if (to && from)
        to->InterpolRascObosnov = from->InterpolRascObosnov;
    line.InterpolRascObosnovPrint = FRasc->InterpolRascObosnovPrint;
}

// ---------------------------------------------------------------------------

std::function<std::vector<std::unique_ptr<TIBRascenka>>(const QString &)> TfmRascInterpolA::LoadRecords =
    ReadTableRecords;

TfmRascInterpolA::TfmRascInterpolA(QWidget *owner, TRascenkaParent &line, int stage, int lang)
    : QDialog(owner), FLine(line), FWork(line, stage), FLang(lang)
{
    setObjectName(QStringLiteral("fmRascInterpolA"));
    // The order matters: Build creates the list that FillList fills, and SetRecords must come
    // before FillList, which reads the records and the second rate. The records are loaded inside
    // the constructor, so an exception from the read means no dialog object exists.
    Build();
    const QString key = line.GetBasisKey();
    FWork.SetRecords(LoadRecords ? LoadRecords(TObosnovVEZ::GetRascBookTable(key, -1))
                                 : std::vector<std::unique_ptr<TIBRascenka>>());
    FillList();
    const int start = FWork.StartIndex();
    if (start >= 0) {
        // The flag keeps the currentItemChanged handler quiet while the start row is set;
        // RowChanged is then called once by hand, which also covers the first marks and formula.
        FFilling = true;
        dxRasc->setCurrentItem(dxRasc->topLevelItem(start));
        FFilling = false;
        RowChanged(start);
    }
}

TfmRascInterpolA::~TfmRascInterpolA() = default;

void TfmRascInterpolA::Build()
{
    setWindowTitle(Tr(QStringLiteral("Установка параметров интерполяции по параметру А")));
    auto *layout = new QVBoxLayout(this);
    auto *info = new QLabel(
        Tr(QStringLiteral("Для расчета расценки с применением интерполяции (экстраполяции) по параметру А необходимо:")) +
            QStringLiteral("\n") +
            Tr(QStringLiteral("- Установить основной показатель расценки для расчета интерполяции (экстраполяции).")) +
            QStringLiteral("\n") + Tr(QStringLiteral("- Установить верхнюю границу текущей расценки, если она не задана.")) +
            QStringLiteral("\n") +
            Tr(QStringLiteral("- Выбрать вторую расценку, с использованием которой будет рассчитана интерполяция "
                              "(экстраполяция), и установить для нее верхнюю границу.")),
        this);
    info->setObjectName(QStringLiteral("panInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);

    auto *form = new QFormLayout;
    // Takes the member pointer by reference, so one call creates the edit, stores it in its member
    // and adds the form row.
    const auto field = [&](QLineEdit *&edit, const char *name, const QString &caption, bool readOnly) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(readOnly);
        form->addRow(caption, edit);
    };
    field(edObosnov, "edObosnov", Tr(QStringLiteral("Обоснование")), true);
    field(edName, "edName", Tr(QStringLiteral("Наименование")), true);
    field(edSize, "edSize", Tr(QStringLiteral("Единицы измерения")), true);
    field(edA, "edA", Tr(QStringLiteral("Параметр А")), false);
    field(edMax, "edMax", Tr(QStringLiteral("Верхняя граница")), false);
    field(edObem, "edObem", Tr(QStringLiteral("Основной показатель")), false);
    layout->addLayout(form);
    TRascenkaParent &copy = FWork.Copy();
    edObosnov->setText(copy.FObosnov);
    edName->setText(copy.Name);
    edSize->setText(copy.Size);
    edA->setText(copy.GetA());
    edMax->setText(copy.GetInterpol_Max());
    edObem->setText(FormatFloat(QStringLiteral("#0.#####;(#0.#####)"), copy.GetObemD()));
    connect(edA, &QLineEdit::editingFinished, this, [this] { AEdited(); });
    connect(edMax, &QLineEdit::editingFinished, this, [this] { MaxFieldEdited(); });
    connect(edObem, &QLineEdit::editingFinished, this, [this] { ObemEdited(); });

    auto *listCaption = new QLabel(Tr(QStringLiteral("Список расценок")), this);
    layout->addWidget(listCaption);
    dxRasc = new QTreeWidget(this);
    dxRasc->setObjectName(QStringLiteral("dxRasc"));
    dxRasc->setColumnCount(colCount);
    dxRasc->setRootIsDecorated(false);
    // The captions follow the column enum: state, code, name, upper bound, A.
    dxRasc->setHeaderLabels({QString(), Tr(QStringLiteral("Обоснование")), Tr(QStringLiteral("Наименование")),
                             Tr(QStringLiteral("Верх. граница")), Tr(QStringLiteral("Параметр А"))});
    dxRasc->setColumnWidth(colState, 24);
    dxRasc->setColumnWidth(colObosnov, 110);
    dxRasc->setColumnWidth(colName, 360);
    dxRasc->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Items are editable as a whole, so the delegate narrows editing to the upper bound column.
    // The edited text goes to MaxEdited, with the row as the record index.
    dxRasc->setItemDelegate(new TCellEditDelegate(
        this, [](const QModelIndex &index) { return index.column() == colMax; },
        [this](const QModelIndex &index, const QString &text) { MaxEdited(index.row(), text); }, true));
    // Leaves out changes made while the list is being filled and the null item that comes when no
    // row is current.
    connect(dxRasc, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!FFilling && item)
            RowChanged(dxRasc->indexOfTopLevelItem(item));
    });
    // A double click in the upper bound column opens its editor, so it must not also count as
    // choosing the rate.
    connect(dxRasc, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int column) {
        if (column != colMax)
            RowDoubleClicked(dxRasc->indexOfTopLevelItem(item));
    });
    layout->addWidget(dxRasc, 1);

    auto *formulaCaption = new QLabel(Tr(QStringLiteral("Формула расчета:")), this);
    layout->addWidget(formulaCaption);
    lbFormula = new QLabel(this);
    lbFormula->setObjectName(QStringLiteral("lbFormula"));
    lbFormula->setWordWrap(true);
    layout->addWidget(lbFormula);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnApply = new QPushButton(Tr(QStringLiteral("Применить (F2)")), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(Tr(QStringLiteral("Отмена (ESC)")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without auto-default buttons, Enter in an edit field only finishes the edit and does not
    // press Apply or Cancel.
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 560);
}

void TfmRascInterpolA::FillList()
{
    FFilling = true;
    dxRasc->clear();
    for (int i = 0; i < FWork.Count(); ++i) {
        const TIBRascenka *r = FWork.Record(i);
        // Each item is appended in record order, which is what makes the row number equal the
        // record index. Sorting the list would break every handler that passes a row to FWork.
        auto *item = new QTreeWidgetItem(dxRasc);
        item->setText(colObosnov, r->getObosnov());
        item->setText(colName, r->GetNameByLang(FLang));
        // Only a positive bound gives text; zero or a negative one comes out blank and is trimmed
        // to an empty string, which RefreshStates uses to mark the cell.
        item->setText(colMax, FormatFloat(QStringLiteral("#0.##; ; "), r->MaxO).trimmed());
        item->setText(colA, FormatFloat(QStringLiteral("#0.##"), TRascInterpolAWork::RecordA(*r)));
        item->setTextAlignment(colMax, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(colA, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    FFilling = false;
    RefreshStates();
}

void TfmRascInterpolA::RefreshStates()
{
    for (int i = 0; i < dxRasc->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = dxRasc->topLevelItem(i);
        // Being the second rate outranks being the own rate. With the own rate in row 2 and the
        // second in row 4, row 2 gets state 1 and row 4 state 3; if row 2 itself is current, it
        // gets 3.
        const int state = i == FWork.SecondIndex() ? 3 : FWork.IsOwn(i) ? 1 : 0;
        item->setData(colState, Qt::UserRole, state);
        item->setText(colState, state == 3 ? QStringLiteral("►") : state == 1 ? QStringLiteral("●") : QString());
        const bool second = state == 3;
        for (int c = 0; c < colCount; ++c) {
            item->setBackground(c, second ? QBrush(QColor(220, 255, 216)) : QBrush());
            // Runs after the row colour, so a missing bound stays visible even in the green second
            // row.
            if (c == colMax && item->text(colMax).isEmpty())
                item->setBackground(c, QColor(254, 209, 200));
        }
    }
}

void TfmRascInterpolA::Recalc() { lbFormula->setText(FWork.UpdateFormula()); }

QString TfmRascInterpolA::FormulaText() const { return lbFormula->text(); }

void TfmRascInterpolA::RowChanged(int index)
{
    // The choice is stored first, as both the marks and the formula read it from FWork.
    FWork.SetSecond(index);
    RefreshStates();
    Recalc();
}

void TfmRascInterpolA::RowDoubleClicked(int index)
{
    if (!FWork.ChooseSecond(index)) {
        QVMessageBox(Tr(QStringLiteral("Данная расценка является исходной, выберите другую расценку.")), ProgramName,
                     MB_ICONINFORMATION);
        return;
    }
    RefreshStates();
    Recalc();
}

void TfmRascInterpolA::MaxEdited(int index, const QString &text)
{
    if (!FWork.SetRecordMax(index, text)) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе значения.")), ProgramName, MB_ICONERROR);
        return;
    }
    // The typed text is replaced by the formatted value before RefreshStates, which decides on the
    // missing-bound colour from the cell's text.
    if (QTreeWidgetItem *item = dxRasc->topLevelItem(index))
        item->setText(colMax, FormatFloat(QStringLiteral("#0.##; ; "), FWork.Record(index)->MaxO).trimmed());
    RefreshStates();
    Recalc();
}

void TfmRascInterpolA::AEdited()
{
    // On bad input the copy keeps its value, and the field is put back to it before the message
    // appears. The formula is refreshed either way.
    if (!FWork.SetA(edA->text())) {
        edA->setText(FWork.Copy().GetA());
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе значения")), ProgramName, MB_ICONERROR);
    }
    Recalc();
}

void TfmRascInterpolA::MaxFieldEdited()
{
    if (!FWork.SetMax(edMax->text())) {
        edMax->setText(FWork.Copy().GetInterpol_Max());
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе значения")), ProgramName, MB_ICONERROR);
    }
    Recalc();
}

void TfmRascInterpolA::ObemEdited()
{
    double value = 0;
    // Unlike A and the upper bound, a bad number gives no message: the field is rewritten from the
    // copy in both cases, so wrong text just reverts to the last accepted value.
    if (ConvertFloatStr2(edObem->text(), value))
        FWork.SetObem(value);
    edObem->setText(FormatFloat(QStringLiteral("#0.#####;(#0.#####)"), FWork.Copy().GetObemD()));
    Recalc();
}

void TfmRascInterpolA::ApplyClick()
{
    // Both refusals leave the dialog open so the user can choose again.
    switch (FWork.Apply()) {
    case TRascInterpolAWork::apSameRate:
        QVMessageBox(Tr(QStringLiteral("Ошибка. Вторая расценка должна отличаться от первой!")) + QStringLiteral("\n") +
                         Tr(QStringLiteral("Измените Ваш выбор.")),
                     ProgramName, MB_ICONERROR);
        return;
    case TRascInterpolAWork::apNoSecondRate:
        QVMessageBox(Tr(QStringLiteral("Ошибка при выборе расценки. Пожалуйста повторите выбор.")), ProgramName,
                     MB_ICONWARNING);
        return;
    case TRascInterpolAWork::apOk:
        break;
    }
    // The caller tests this flag, not the result of exec, so it must be set before the dialog
    // closes.
    FApply = true;
    accept();
}

void TfmRascInterpolA::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        // Moving the focus first makes a field still being edited fire editingFinished, so its
        // value reaches the copy before the click confirms. Without it F2 could apply the previous
        // value.
        btnApply->setFocus();
        btnApply->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool fmRascInterpolADlg(QWidget *owner, TRascenkaParent *line, int Stad, int Lang)
{
    if (!line)
        return false;
    // The table's rates are read as the window opens, their progress in
    // the status line: the program's end stops the read there, and the
    // window does not open (the line stays as it was).
    std::unique_ptr<TfmRascInterpolA> dialog;
    try {
        dialog = std::make_unique<TfmRascInterpolA>(owner, *line, Stad, Lang);
    } catch (const EJobStopped &) {
        return false;
    }
    dialog->exec();
    if (!dialog->FApply)
        return false;
    // Must run while the dialog lives, as the working copy belongs to it.
    dialog->Work().CopyBack(*line);
    return true;
}

// ---------------------------------------------------------------------------

TfmInterpolSelect::TfmInterpolSelect(QWidget *owner, const QString &current) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmInterpolSelect"));
    setWindowTitle(Tr(QStringLiteral("Выбор формулы интерполяции")));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(Tr(QStringLiteral("Выберите требуемую формулу интерполяции.")), this);
    layout->addWidget(header);
    auto *currentCaption = new QLabel(Tr(QStringLiteral("Текущая формула")), this);
    layout->addWidget(currentCaption);
    auto *currentText = new QLabel(current, this);
    currentText->setObjectName(QStringLiteral("panCurrent"));
    currentText->setFrameShape(QFrame::StyledPanel);
    currentText->setWordWrap(true);
    layout->addWidget(currentText);
    lvFormula = new QTreeWidget(this);
    lvFormula->setObjectName(QStringLiteral("lvFormula"));
    lvFormula->setColumnCount(2);
    lvFormula->setRootIsDecorated(false);
    lvFormula->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFormula->setHeaderLabels({Tr(QStringLiteral("Описание")), Tr(QStringLiteral("Формула расчета"))});
    for (const TRateFormula &f : RateFormulas) {
        auto *item = new QTreeWidgetItem(lvFormula);
        item->setText(0, Tr(QString::fromUtf16(f.Descr)));
        // The formula is shown untranslated, unlike its description, because Selected returns this
        // cell's text as the result.
        item->setText(1, QString::fromUtf16(f.Formula));
        // Repeats the description in full for when the column is too narrow to show it.
        item->setToolTip(0, item->text(0));
    }
    lvFormula->setColumnWidth(0, 420);
    lvFormula->header()->setMinimumSectionSize(80);
    lvFormula->setMinimumWidth(420 + 300);
    // A row is current from the start, so confirming at once returns the first formula.
    lvFormula->setCurrentItem(lvFormula->topLevelItem(0));
    layout->addWidget(lvFormula, 1);
    auto *buttons = new QDialogButtonBox(this);
    auto *apply = buttons->addButton(Tr(QStringLiteral("Применить")), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("btnApply"));
    auto *cancel = buttons->addButton(Tr(QStringLiteral("Отмена")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click confirms directly: the row under it has become current by then, and Selected
    // reads the current row.
    connect(lvFormula, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(900, 380);
}

QString TfmInterpolSelect::Selected() const
{
    QTreeWidgetItem *item = lvFormula->currentItem();
    return item ? item->text(1) : QString();
}

// On cancel SelectedFormula keeps the value the caller passed in.
bool SelectFormula(const QString &current, QString &SelectedFormula, QWidget *owner)
{
    TfmInterpolSelect dialog(owner, current);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SelectedFormula = dialog.Selected();
    return true;
}
