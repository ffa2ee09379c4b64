/*
 * Edits one ordinary rate as a grid of numbered text parameters, with a page for its percentages
 * by kinds of work and a read-only page for its composition. SetRascIn copies the caller's record
 * into FRascIn, and RascParamText turns its fields into the grid's texts. Cells, the memo and the
 * combo box all change the "new value" column. SaveRasc sends the visible rows back through
 * WriteRascParam, and ShowEditRasc copies the result into the caller's record unless the form was
 * cancelled. The parameter number is the shared key: it links the name table, the switches, the
 * tick list, the row data and the saved list of visible parameters.
 */
#include "UfmEditRasc.h"

#include "StrUtilsQV.h"
#include "Translation.h"
#include "UEditorControls.h"
#include "UClassAnalyticVariablesList.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UfmEditRascN2.h"
#include "UfmEditRascObserve.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassProcent.h"
#include "UClassVidZatrat.h"
#include "UConstStr.h"
#include "UQVClipboard.h"
#include "UfrVidProektRabot.h"
#include "UserFile.h"
#include "Util.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The index in this table is the parameter number. The switches below use it and the file of
// visible parameters stores it, so a new name belongs at the end; inserting one in the middle
// would shift the meaning of saved lists and of every case after it. The order on screen is set
// apart from this, in EditRascRowOrder.
const QString ParamNames[EditRascParamCount] = {
    QStringLiteral("Обоснование"),
    QStringLiteral("Наименование RU"),
    QStringLiteral("Ед. измерения RU"),
    QStringLiteral("Граница \"от\""),
    QStringLiteral("Граница \"до\""),
    QStringLiteral("Параметр А"),
    QStringLiteral("Параметр В"),
    QStringLiteral("Коэффициент К1(П)"),
    QStringLiteral("Коэффициент К2(РП)"),
    QStringLiteral("Коэффициент К4(РД)"),
    QStringLiteral("Вид затрат"),
    QStringLiteral("Вид изысканий"),
    QStringLiteral("Формула расчета"),
    QStringLiteral("Переменные (базис)"),
    QStringLiteral("Переменные (рынок)"),
    QStringLiteral("Состав работ RU"),
    QStringLiteral("Категория сложности RU"),
    QStringLiteral("Наименование UA"),
    QStringLiteral("Ед. измерения UA"),
    QStringLiteral("Тип изысканий"),
    QStringLiteral("Трудозатраты"),
    QStringLiteral("Тип расценки"),
    QStringLiteral("Примечание RU"),
    QStringLiteral("Примечание UA"),
    QStringLiteral("Состав работ UA"),
    QStringLiteral("Категория сложности UA"),
};

// The mask asks for at least two and at most five decimals. SaveRasc reads a visible parameter
// back from this text, so five decimals is the precision such a parameter keeps.
QString Num(double value) { return FormatFloat(QStringLiteral("#0.00###"), value); }

// The field of a numeric parameter and its error text.
double *NumericField(TIBRascenka &r, int no, QString &error)
{
    // A null result is how callers learn that the parameter is not numeric; error is set only
    // together with a field. The case numbers must stay the same as those accepted by
    // EditRascParamNumeric.
    switch (no) {
    case 3: error = QStringLiteral("Ошибка при вводе границы \"от\""); return &r.MinO;
    case 4: error = QStringLiteral("Ошибка при вводе границы \"до\""); return &r.MaxO;
    case 5: error = QStringLiteral("Ошибка при вводе параметра А"); return &r.A;
    case 6: error = QStringLiteral("Ошибка при вводе параметра В"); return &r.B;
    case 7: error = QStringLiteral("Ошибка при вводе параметра К1"); return &r.k1;
    case 8: error = QStringLiteral("Ошибка при вводе параметра К2"); return &r.k2;
    case 9: error = QStringLiteral("Ошибка при вводе параметра К4"); return &r.k4;
    case 20: error = QStringLiteral("Ошибка при вводе параметра \"Трудозатраты\""); return &r.Trud;
    default: return nullptr;
    }
}

// Column indexes of the grid. The name cell also carries the parameter number in its user role,
// the base cell shows the value of FRascIn, and only the new-value cell can be edited.
enum { colName, colBase, colNew };

// The grid's cell editor: a numeric value is typed afresh, and the form
// watches the editor's keys and knows while a cell is being edited.
class TRascValueDelegate : public QStyledItemDelegate {
public:
    // The keys object is both the watcher of the cell editors and the delegate's parent. The
    // parent matters because a view does not take ownership of a delegate set on it, so the
    // delegate is deleted with the form.
    TRascValueDelegate(QObject *keys, std::function<bool(int row)> numeric, std::function<void(bool)> editing)
        : QStyledItemDelegate(keys), FKeys(keys), FNumeric(std::move(numeric)), FEditingChanged(std::move(editing))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->installEventFilter(FKeys);
        FEditingChanged(true);
        return editor;
    }
    // The view calls this when a cell editor goes away, after a commit as well as after a cancel,
    // so the flag raised in createEditor falls back in both cases.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        FEditingChanged(false);
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Skipping the base class leaves the line edit empty for a numeric row. An editor of
        // another class, or a text row, still opens with the cell's current text.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && FNumeric(index.row())) {
            line->clear();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    QObject *FKeys;
    std::function<bool(int)> FNumeric;
    std::function<void(bool)> FEditingChanged;
};

// Qt gives the main Return key and the keypad Enter different codes, so both have to be tested.
bool IsEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

const QColor SostavHeadingColor(210, 240, 208);

} // namespace

// The name is returned untranslated, and a number outside the table, such as the -1 that RowParam
// gives for a missing row, yields an empty string instead of an out-of-range read.
QString EditRascParamName(int no) { return no >= 0 && no < EditRascParamCount ? ParamNames[no] : QString(); }

// Accepts 3 to 9 and 20, the same numbers for which NumericField returns a field. The delegate,
// the grid's change handler and the Enter key rely on it, so a new numeric parameter has to be
// added in both places.
bool EditRascParamNumeric(int no) { return (no >= 3 && no <= 9) || no == 20; }

const QList<int> &EditRascRowOrder()
{
    // Rows are shown in this order, which puts the second-language name and unit (17, 18) next to
    // the first-language ones (1, 2). SaveRasc walks the rows and therefore writes in this order
    // too, the code (0) first. A parameter number left out here would never get a row, even when
    // ticked.
    static const QList<int> order = {0, 1, 2, 17, 18, 22, 23, 3, 4, 5, 6, 20, 7, 8, 9, 10, 11, 19, 12, 13, 14, 15, 24, 16, 25, 21};
    return order;
}

QString RascParamText(const TIBRascenka &r, int no)
{
    QString unused;
    // NumericField takes a non-const record because WriteRascParam stores through the same
    // pointer. Here the field is only read, so casting const away changes nothing, and the error
    // text is dropped.
    if (double *field = NumericField(const_cast<TIBRascenka &>(r), no, unused))
        return Num(*field);
    switch (no) {
    case 0: return TObosnovVEZ::MakeShortObosnov(r.FullObosnov());
    case 1: return r.FName[0];
    case 2: return r.Size[0];
    // The coded fields are shown by their names in language 0. EditRascChoiceNames lists the names
    // of the same language, which lets ShowEditTab find the current value in the combo box.
    case 10: return GetVidZatratName(r.VidZatrat, 0);
    case 11: return GetVidIziskName(r.VidIzisk, 0);
    case 12: return r.FormulaCalc;
    // A rate may have no variables object; its two variable rows are then empty, and
    // WriteRascParam ignores what is typed in them.
    case 13: return r.AVars ? r.AVars->GetVar_BasisString() : QString();
    case 14: return r.AVars ? r.AVars->GetVar_RinokString() : QString();
    case 15: return r.Sostav[0];
    case 16: return r.Category[0];
    case 17: return r.FName[1];
    case 18: return r.Size[1];
    case 19: return GetTypeIziskName(r.IziskType, 0);
    case 21: return QString::number(r.CT);
    case 22: return r.GetObosnovPrint(0);
    case 23: return r.GetObosnovPrint(1);
    case 24: return r.Sostav[1];
    case 25: return r.Category[1];
    default: return QString();
    }
}

QString WriteRascParam(TIBRascenka &r, int no, const QString &text)
{
    // The result is an error text in the program's base language, empty on success; SaveRasc
    // translates it before showing it. A refused value leaves its field as it was.
    QString error;
    if (double *field = NumericField(r, no, error)) {
        // The text is parsed into a local first, so a failed conversion cannot leave a half-read
        // number in the record.
        double value = 0;
        if (!ConvertFloatStr2(text, value))
            return error;
        *field = value;
        return QString();
    }
    switch (no) {
    case 0:
        // The code is checked before it is set, so setObosnov is not reached with a text that the
        // check refuses.
        if (!TObosnovVEZ::CheckObosnov(text))
            return QStringLiteral("Ошибка при вводе обоснования");
        r.setObosnov(text);
        break;
    // Names and units are trimmed, while the composition and category texts (15, 16, 24, 25) are
    // stored as given, since they may run over several lines.
    case 1: r.SetName(0, text.trimmed()); break;
    case 2: r.Size[0] = text.trimmed(); break;
    // The reverse of RascParamText: the cell holds a name and the record needs its code. The same
    // goes for 11 and 19.
    case 10: r.VidZatrat = GetVidZatratVal(text); break;
    case 11: r.VidIzisk = GetVidIziskVal(text); break;
    // The converted text is what gets stored, so the formula in the record can differ from the one
    // typed.
    case 12: r.FormulaCalc = ChangeEnglishToRussianLetters(text); break;
    case 13:
        if (r.AVars)
            r.AVars->SetVarList_Basis(text);
        break;
    case 14:
        if (r.AVars)
            r.AVars->SetVarList_Rinok(text);
        break;
    case 15: r.Sostav[0] = text; break;
    case 16: r.Category[0] = text; break;
    case 17: r.SetName(1, text.trimmed()); break;
    case 18: r.Size[1] = text.trimmed(); break;
    case 19: r.IziskType = GetTypeIziskVal(text); break;
    case 21: {
        double value = 0;
        // The kind is an integer: a typed fraction is cut off.
        if (!ConvertFloatStr2(text, value) || !std::isfinite(value) || std::fabs(value) > 2147483647.0)
            return QStringLiteral("Ошибка при вводе параметра тип расценки ");
        // Infinity, NaN and magnitudes above 2147483647 were refused first because casting a
        // double that does not fit int32_t is undefined behaviour. The cut is toward zero: 2.9
        // becomes 2 and -2.9 becomes -2.
        r.CT = static_cast<int32_t>(std::trunc(value));
        break;
    }
    case 22: r.SetObosnovPrint(0, text); break;
    case 23: r.SetObosnovPrint(1, text); break;
    case 24: r.Sostav[1] = text; break;
    case 25: r.Category[1] = text; break;
    // A number that is not a parameter changes nothing and counts as success.
    default: break;
    }
    return QString();
}

QStringList EditRascChoiceNames(int no)
{
    // An empty list means the parameter is free text or a number; ShowEditTab uses exactly this to
    // choose between the memo and the combo box.
    QStringList names;
    switch (no) {
    case 10:
        for (const TVidZatratItem &item : ListVidZatrat)
            names << item.Name[0];
        break;
    case 11:
        for (const QString &name : ListVidIzisk[0])
            names << name;
        break;
    case 19:
        for (const QString &name : ListTypeizisk[0])
            names << name;
        break;
    default: break;
    }
    return names;
}

QString VidRabCsvText(const TCollProcentRasc &proc)
{
    // Each item gives one line of five fields: its two names and its values for stages 0, 1 and 2.
    // An item with names N0 and N1 and values 30, 0 and 70 gives N0;N1;30;0;70 and then CR LF. An
    // empty collection gives an empty text.
    QString text;
    for (int i = 0; i < proc.Count(); ++i) {
        const TProcentRasc *item = proc.GetItem(i);
        text += item->GetNameValue(0) + QLatin1Char(';') + item->GetNameValue(1);
        for (int stage = 0; stage < 3; ++stage)
            text += QLatin1Char(';') + FloatToStr(item->Get_Value(stage));
        text += QStringLiteral("\r\n");
    }
    return text;
}

namespace {

// The editor's files are replaced whole or kept as they were; the message
// names the file and the system's reason, empty when all was written.
QString WriteEditorFile(const QString &fileName, const QByteArray &bytes)
{
    TUserFile file(fileName);
    // The steps stop at the first failure, so Commit is not reached after a failed write. The
    // reason is then read from the same object, which is why it outlives the condition.
    if (file.Open() && file.Write(bytes) && file.Commit())
        return QString();
    return Tr(QStringLiteral("Ошибка при записи файла ")) + fileName + QStringLiteral(": ") + file.Reason();
}

} // namespace

void SaveVidRabCsv(const TCollProcentRasc &proc, const QString &fileName)
{
    // The text is converted to Windows-1251 before writing. A failure leaves as an exception whose
    // message is UTF-8, which is what toStdString produces and what VidRabToFile decodes again.
    const QString error = WriteEditorFile(fileName, ToWin1251(VidRabCsvText(proc)));
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

QString EditorParamsFileName()
{
    // The folder is the user's own configuration folder and may not exist yet; SaveVisibleParams
    // creates it before writing.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("Editor_listofparams.txt"));
}

QList<int> LoadVisibleParams(const QString &fileName, QString *error)
{
    QList<int> params;
    // A missing file is the normal first start and not an error: the list stays empty and error is
    // not touched. The grid then has no rows until parameters are ticked and the filter button is
    // pressed.
    if (!QFileInfo::exists(fileName))
        return params;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = Tr(QStringLiteral("Ошибка при чтении файла ")) + fileName;
        return params;
    }
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        bool ok = false;
        const int no = line.trimmed().toInt(&ok);
        if (ok && no >= 0 && no < EditRascParamCount && !params.contains(no))
            params << no;
    }
    // The list is kept in number order, as Filter also builds it. The order of the grid's rows
    // does not depend on it.
    std::sort(params.begin(), params.end());
    return params;
}

bool SaveVisibleParams(const QString &fileName, const QList<int> &params, QString *error)
{
    // A folder that cannot be made fails the write with the reason.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QByteArray text;
    // One number per line, the form LoadVisibleParams reads: 2 and 7 are written as "2\n7\n". An
    // empty list writes an empty file, which reads back as no visible parameters.
    for (int no : params)
        text += QByteArray::number(no) + '\n';
    const QString failed = WriteEditorFile(fileName, text);
    // Set on success too, so a caller's earlier text is cleared.
    if (error)
        *error = failed;
    return failed.isEmpty();
}

// --- The form.

std::function<QString(QWidget *, const QString &)> TfmEditRasc::ChooseCsvFile = [](QWidget *owner,
                                                                                    const QString &filter) {
    // The dialog sits behind a replaceable function object. A replacement must return an empty
    // string for a cancelled choice, because VidRabToFile takes that as nothing to do.
    return QFileDialog::getSaveFileName(owner, QString(), QString(), filter);
};

TfmEditRasc::TfmEditRasc(QWidget *owner) : QDialog(owner), FRascIn(std::make_unique<TIBRascenkaUa>())
{
    setObjectName(QStringLiteral("fmEditRasc"));
    setWindowTitle(Tr(QStringLiteral("Редактирование расценки")));
    QString error;
    // The list has to be read before Build, which sets the check marks from it. A read failure
    // does not stop the form: it opens with nothing ticked, and the message follows once the
    // controls exist.
    FVisible = LoadVisibleParams(EditorParamsFileName(), &error);
    Build();
    if (!error.isEmpty())
        QVMessageBox(error, ProgramName, MB_OK | MB_ICONERROR);
}

TfmEditRasc::~TfmEditRasc() = default;

void TfmEditRasc::Build()
{
    rgParamList = new QListWidget(this);
    rgParamList->setObjectName(QStringLiteral("rgParamList"));
    rgParamList->setToolTip(Tr(QStringLiteral("Параметры расценки")));
    // Items are added in number order and Filter takes item(no) as parameter no, so this list must
    // not be sorted or given extra items.
    for (int no = 0; no < EditRascParamCount; ++no) {
        auto *item = new QListWidgetItem(Tr(ParamNames[no]), rgParamList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(FVisible.contains(no) ? Qt::Checked : Qt::Unchecked);
    }
    auto *btFilter = new QPushButton(Tr(QStringLiteral("Фильтровать")), this);
    btFilter->setObjectName(QStringLiteral("btFilter"));
    // Buttons in a QDialog are auto-default, and Enter would press one of them. Enter is used here
    // to walk through the values.
    btFilter->setAutoDefault(false);
    connect(btFilter, &QPushButton::clicked, this, [this] { Filter(); });
    lbKeys = new QLabel(this);
    lbKeys->setObjectName(QStringLiteral("lbKeys"));
    lbKeys->setText(Tr(QStringLiteral("Горячие клавиши:")) + QLatin1Char('\n') +
                    Tr(QStringLiteral("Enter  - переход на следующую строку")) + QLatin1Char('\n') +
                    Tr(QStringLiteral("F3 - скопировать в буфер")) + QLatin1Char('\n') +
                    Tr(QStringLiteral("F5 - сохранить изменения")) + QLatin1Char('\n') +
                    Tr(QStringLiteral("F4 - переход в memo")) + QLatin1Char('\n') +
                    Tr(QStringLiteral("F2 - сохранить  в memo")));
    auto *left = new QVBoxLayout;
    left->addWidget(rgParamList, 1);
    left->addWidget(btFilter);
    left->addWidget(lbKeys);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    // "Расценка": the parameter grid and the editor page of its focused row.
    auto *tsRasc = new QWidget(pcMain);
    tsRasc->setObjectName(QStringLiteral("tsRasc"));
    dxRasc = new QTableWidget(0, 3, tsRasc);
    dxRasc->setObjectName(QStringLiteral("dxRasc"));
    dxRasc->setHorizontalHeaderLabels({Tr(QStringLiteral("Наименование параметра")),
                                       Tr(QStringLiteral("Базовае значения")), Tr(QStringLiteral("Новые значения"))});
    dxRasc->horizontalHeader()->setStretchLastSection(true);
    dxRasc->horizontalHeader()->resizeSection(colName, 200);
    dxRasc->horizontalHeader()->resizeSection(colBase, 220);
    dxRasc->verticalHeader()->hide();
    dxRasc->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter lets the form take its hot keys before the table acts on them; the memo below is
    // watched for the same reason.
    dxRasc->installEventFilter(this);
    dxRasc->setItemDelegate(new TRascValueDelegate(
        this, [this](int row) { return EditRascParamNumeric(RowParam(row)); },
        [this](bool editing) { FEditing = editing; }));
    // A numeric value is shown in the number format once typed; a new value
    // that differs from the base one is drawn in maroon.
    connect(dxRasc, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Only the new-value column is formatted and coloured. FillGrid writes all three columns
        // with signals blocked, so it sets its own colours.
        if (item->column() != colNew)
            return;
        const int no = RowParam(item->row());
        double value = 0;
        // Changing the text or colour of an item emits itemChanged again; without the blocker this
        // handler would call itself.
        const QSignalBlocker block(dxRasc);
        if (EditRascParamNumeric(no) && ConvertFloatStr3(item->text(), value))
            item->setText(Num(value));
        // The comparison comes after the formatting, so a base value of 2.5 typed again as 2.5
        // becomes the same text as in the base column and stays black.
        const QTableWidgetItem *base = dxRasc->item(item->row(), colBase);
        item->setForeground(base && base->text() != item->text() ? QColor(128, 0, 0) : QColor(Qt::black));
        // The memo or combo box below mirrors the focused row, so it is refreshed only when that
        // row's value changed. The call is direct because the table's signals are still blocked.
        if (item->row() == dxRasc->currentRow())
            ShowEditTab();
    });
    connect(dxRasc, &QTableWidget::currentCellChanged, this, [this] { ShowEditTab(); });

    pcEdit = new QStackedWidget(tsRasc);
    pcEdit->setObjectName(QStringLiteral("pcEdit"));
    auto *tsMemo = new QWidget(pcEdit);
    tsMemo->setObjectName(QStringLiteral("tsMemo"));
    mmValue = new QPlainTextEdit(tsMemo);
    mmValue->setObjectName(QStringLiteral("mmValue"));
    mmValue->installEventFilter(this);
    QPushButton *btMemoSave = NamedButton(tsMemo, "btMemoSave", QStringLiteral("Сохранить"));
    btMemoSave->setToolTip(Tr(QStringLiteral("F2 - сохранить  в memo")));
    connect(btMemoSave, &QPushButton::clicked, this, [this] { SaveMemo(); });
    auto *memoLayout = new QHBoxLayout(tsMemo);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->addWidget(mmValue, 1);
    memoLayout->addWidget(btMemoSave, 0, Qt::AlignTop);
    auto *tsChoice = new QWidget(pcEdit);
    tsChoice->setObjectName(QStringLiteral("tsChoice"));
    lbChoice = new QLabel(tsChoice);
    lbChoice->setObjectName(QStringLiteral("lbChoice"));
    cbChoice = new QComboBox(tsChoice);
    cbChoice->setObjectName(QStringLiteral("cbChoice"));
    // The activated signal comes from a choice by the user and not from setCurrentIndex in
    // ShowEditTab, so moving between rows does not write into the cell. Setting the text runs the
    // grid's change handler as if it had been typed.
    connect(cbChoice, &QComboBox::activated, this, [this](int index) {
        if (QTableWidgetItem *item = NewValueItem())
            item->setText(cbChoice->itemText(index));
    });
    auto *choiceLayout = new QVBoxLayout(tsChoice);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    choiceLayout->addWidget(lbChoice);
    choiceLayout->addWidget(cbChoice);
    choiceLayout->addStretch();
    // The order counts: ShowEditTab and FocusEditTab address the memo as page 0 and the choice as
    // page 1.
    pcEdit->addWidget(tsMemo);
    pcEdit->addWidget(tsChoice);
    pcEdit->setMaximumHeight(120);
    auto *rascLayout = new QVBoxLayout(tsRasc);
    rascLayout->addWidget(dxRasc, 1);
    rascLayout->addWidget(pcEdit);
    // This tab must stay first and the kinds of works second, since LoadRasc and the button
    // btVidRab select them by the indexes 0 and 1.
    pcMain->addTab(tsRasc, Tr(QStringLiteral("Расценка")));

    // "Виды работ": the rate's percentages by kinds of works, as the developer edits them.
    auto *tsVidRab = new QWidget(pcMain);
    tsVidRab->setObjectName(QStringLiteral("tsVidRab"));
    frVidProektRabot1 = new TfrVidProektRabot(tsVidRab);
    frVidProektRabot1->setObjectName(QStringLiteral("frVidProektRabot1"));
    QPushButton *btClearProc = NamedButton(tsVidRab, "btClearProc", QStringLiteral("Обнулить проценты"));
    QPushButton *btProcToSum = NamedButton(tsVidRab, "btProcToSum", QStringLiteral("Скопировать проценты в суммы"));
    connect(btClearProc, &QPushButton::clicked, this, [this] { frVidProektRabot1->ClearProcents(); });
    connect(btProcToSum, &QPushButton::clicked, this, [this] { frVidProektRabot1->CopyProcentToSum(); });
    auto *procButtons = new QHBoxLayout;
    procButtons->addWidget(btClearProc);
    procButtons->addWidget(btProcToSum);
    procButtons->addStretch();
    auto *vidRabLayout = new QVBoxLayout(tsVidRab);
    vidRabLayout->addLayout(procButtons);
    vidRabLayout->addWidget(frVidProektRabot1, 1);
    pcMain->addTab(tsVidRab, Tr(QStringLiteral("Виды работ")));

    // "Состав работ": the composition and the categories, for reading.
    auto *tsSostav = new QWidget(pcMain);
    tsSostav->setObjectName(QStringLiteral("tsSostav"));
    vtSostav = new QTreeWidget(tsSostav);
    vtSostav->setObjectName(QStringLiteral("vtSostav"));
    vtSostav->setHeaderHidden(true);
    vtSostav->setRootIsDecorated(false);
    vtSostav->setWordWrap(true);
    lbSostavEmpty = new QLabel(Tr(QStringLiteral("Нет состава работ или категорий сложности")), tsSostav);
    lbSostavEmpty->setObjectName(QStringLiteral("lbSostavEmpty"));
    lbSostavEmpty->setAlignment(Qt::AlignCenter);
    auto *sostavLayout = new QVBoxLayout(tsSostav);
    sostavLayout->addWidget(vtSostav, 1);
    sostavLayout->addWidget(lbSostavEmpty, 1);
    pcMain->addTab(tsSostav, Tr(QStringLiteral("Состав работ")));

    QPushButton *btVidRab = NamedButton(this, "btVidRab", QStringLiteral("Виды работ"));
    QPushButton *btPasteVidRab = NamedButton(this, "btPasteVidRab", QStringLiteral("Вставить виды работ"));
    QPushButton *btVidRabCsv = NamedButton(this, "btVidRabCsv", QStringLiteral("Виды работ в файл (.csv)"));
    connect(btVidRab, &QPushButton::clicked, this, [this] {
        pcMain->setCurrentIndex(1);
        frVidProektRabot1->AddNodeProcent();
    });
    connect(btPasteVidRab, &QPushButton::clicked, this, [this] { PasteVidRab(); });
    connect(btVidRabCsv, &QPushButton::clicked, this, [this] { VidRabToFile(); });
    auto *vidRabButtons = new QHBoxLayout;
    vidRabButtons->addWidget(btVidRab);
    vidRabButtons->addWidget(btPasteVidRab);
    vidRabButtons->addWidget(btVidRabCsv);
    vidRabButtons->addStretch();

    cbHotKeys = new QCheckBox(Tr(QStringLiteral("Использовать \"горячие клавиши\"")), this);
    cbHotKeys->setObjectName(QStringLiteral("cbHotKeys"));
    cbHotKeys->setChecked(true);
    QPushButton *btCancel = NamedButton(this, "btCancel", QStringLiteral("Отмена"));
    QPushButton *btAdd = NamedButton(this, "btAdd", QStringLiteral("Добавить(F6)"));
    QPushButton *btEdit = NamedButton(this, "btEdit", QStringLiteral("Изменить(F5)"));
    QPushButton *btEditNext = NamedButton(this, "btEditNext", QStringLiteral("Изменить и загрузить следующий (F7)"));
    connect(btCancel, &QPushButton::clicked, this, [this] {
        // ShowEditRasc reads Apply after exec, and apNone makes it leave the caller's record
        // alone. Closing the dialog in another way has the same effect, because SetRascIn already
        // reset the value.
        Apply = apNone;
        reject();
    });
    connect(btAdd, &QPushButton::clicked, this, [this] { SaveAndClose(apAdd); });
    connect(btEdit, &QPushButton::clicked, this, [this] { SaveAndClose(apEdit); });
    connect(btEditNext, &QPushButton::clicked, this, [this] { SaveAndClose(apEditNext); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cbHotKeys);
    buttons->addStretch();
    buttons->addWidget(btCancel);
    buttons->addWidget(btAdd);
    buttons->addWidget(btEdit);
    buttons->addWidget(btEditNext);

    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(pcMain, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(vidRabButtons);
    main->addLayout(buttons);
    resize(1000, 640);
}

void TfmEditRasc::SetRascIn(TIBRascenka &rasc)
{
    // All editing happens on this copy, so the caller's record does not change while the form is
    // open, even when a save attempt is refused.
    FRascIn->AssignFrom(rasc);
    Apply = apNone;
    LoadRasc();
}

// A reference to the form's own copy: it holds the edited values after a successful save and must
// be read before the form is destroyed.
TIBRascenka &TfmEditRasc::RascOut() { return *FRascIn; }

int TfmEditRasc::RowParam(int row) const
{
    // The table returns no item for a row that does not exist, including the current row -1 of an
    // empty grid; the result is then -1, which matches no parameter. Going through the stored
    // number is needed because the rows depend on the filter.
    const QTableWidgetItem *name = dxRasc->item(row, colName);
    return name ? name->data(Qt::UserRole).toInt() : -1;
}

// Null when no row is focused, so callers test it before use.
QTableWidgetItem *TfmEditRasc::NewValueItem() const { return dxRasc->item(dxRasc->currentRow(), colNew); }

void TfmEditRasc::LoadRasc()
{
    Apply = apNone;
    pcMain->setCurrentIndex(0);
    // With no typed texts, both value columns start from the record.
    FillGrid({});
    frVidProektRabot1->SetProperty(vrmDEVELEDIT, -1, 0);
    // From here on the percentages are edited in the frame; SaveRasc takes them back from there
    // into FRascIn.
    frVidProektRabot1->SetProc(*FRascIn->Proc);
    LoadSostav();
}

void TfmEditRasc::FillGrid(const QHash<int, QString> &typed)
{
    {
        // Inserting items and moving the current cell would emit signals that call ShowEditTab on
        // a half-built grid. They are held back for this scope, and ShowEditTab is called once
        // after it.
        const QSignalBlocker block(dxRasc);
        dxRasc->setRowCount(0);
        int firstEmpty = -1;
        for (int no : EditRascRowOrder()) {
            if (!FVisible.contains(no))
                continue;
            const int row = dxRasc->rowCount();
            dxRasc->insertRow(row);
            auto *name = new QTableWidgetItem(Tr(ParamNames[no]));
            name->setData(Qt::UserRole, no);
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            name->setBackground(palette().button());
            const QString value = RascParamText(*FRascIn, no);
            auto *base = new QTableWidgetItem(value);
            base->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // A text typed before filtering wins, even an empty one, because its key is present. A
            // parameter that had no row until now falls back to the record's value.
            auto *now = new QTableWidgetItem(typed.value(no, value));
            if (now->text() != value)
                now->setForeground(QColor(128, 0, 0));
            dxRasc->setItem(row, colName, name);
            dxRasc->setItem(row, colBase, base);
            dxRasc->setItem(row, colNew, now);
            if (firstEmpty < 0 && now->text().isEmpty())
                firstEmpty = row;
        }
        // The cursor goes to the first row whose new value is empty, so that filling in can start
        // there, and to the top row when all are filled. With the values "a", "" and "" it lands
        // on row 1.
        if (dxRasc->rowCount() > 0)
            dxRasc->setCurrentCell(firstEmpty >= 0 ? firstEmpty : 0, colNew);
    }
    ShowEditTab();
}

void TfmEditRasc::ShowEditTab()
{
    const int no = RowParam(dxRasc->currentRow());
    const QTableWidgetItem *item = NewValueItem();
    const QString value = item ? item->text() : QString();
    const QStringList choices = EditRascChoiceNames(no);
    if (!choices.isEmpty()) {
        lbChoice->setText(Tr(ParamNames[no]));
        const QSignalBlocker block(cbChoice);
        cbChoice->clear();
        cbChoice->addItems(choices);
        // A value that is not in the list gives -1 and leaves the combo box with no selection.
        // Without this line the first name, selected by adding the items, would look like the
        // rate's value.
        cbChoice->setCurrentIndex(choices.indexOf(value));
        pcEdit->setCurrentIndex(1);
    } else {
        mmValue->setPlainText(value);
        // With no focused row the memo is emptied and disabled, as there is no cell to save it to.
        mmValue->setEnabled(item != nullptr);
        pcEdit->setCurrentIndex(0);
    }
}

void TfmEditRasc::SaveMemo()
{
    // Setting the text goes through the grid's change handler, so a number is formatted and the
    // colour updated as for a typed cell. Outer blanks and line breaks are cut, inner line breaks
    // stay.
    if (QTableWidgetItem *item = NewValueItem())
        item->setText(mmValue->toPlainText().trimmed());
}

void TfmEditRasc::FocusEditTab()
{
    if (pcEdit->currentIndex() == 1) {
        cbChoice->setFocus();
        return;
    }
    mmValue->setFocus();
    mmValue->selectAll();
}

void TfmEditRasc::LoadSostav()
{
    vtSostav->clear();
    // The first index is the heading and the second the language. The texts come from FRascIn and
    // are read when a rate is loaded, so values typed in the grid afterwards are not shown on this
    // page.
    const QString texts[2][2] = {{FRascIn->Sostav[0], FRascIn->Sostav[1]},
                                 {FRascIn->Category[0], FRascIn->Category[1]}};
    const QString headings[2] = {Tr(QStringLiteral("Состав работ")), Tr(QStringLiteral("Категория сложности"))};
    bool any = false;
    const QFontMetrics metrics(vtSostav->font());
    for (int h = 0; h < 2; ++h) {
        auto *heading = new QTreeWidgetItem(vtSostav, {headings[h]});
        heading->setBackground(0, SostavHeadingColor);
        QFont bold = vtSostav->font();
        bold.setBold(true);
        heading->setFont(0, bold);
        for (const QString &text : texts[h]) {
            auto *entry = new QTreeWidgetItem(vtSostav, {text});
            entry->setBackground(0, QColor(Qt::white));
            // Only a text with line breaks gets an explicit size: the widest line plus 8 pixels,
            // and the line count times the line spacing plus 10. Three lines at a spacing of 15
            // give a height of 55.
            if (text.contains(QLatin1Char('\n'))) {
                const QStringList lines = text.split(QLatin1Char('\n'));
                int width = 0;
                for (const QString &line : lines)
                    width = std::max(width, metrics.horizontalAdvance(line));
                entry->setSizeHint(0, QSize(width + 8, int(lines.size()) * metrics.lineSpacing() + 10));
            }
            // The headings are added even when there is nothing under them, so the choice between
            // the tree and the "empty" label depends on the texts. One non-blank text in either
            // language is enough to show the tree.
            any = any || !text.trimmed().isEmpty();
        }
    }
    vtSostav->setVisible(any);
    lbSostavEmpty->setVisible(!any);
}

void TfmEditRasc::Filter()
{
    // The rows are about to be rebuilt, so the typed texts are kept by parameter number and not by
    // row. SaveRasc writes only rows on the grid, so a parameter that is now hidden keeps the
    // value it has in FRascIn.
    QHash<int, QString> typed;
    for (int row = 0; row < dxRasc->rowCount(); ++row)
        typed.insert(RowParam(row), dxRasc->item(row, colNew)->text());
    FVisible.clear();
    for (int no = 0; no < EditRascParamCount; ++no)
        if (rgParamList->item(no)->checkState() == Qt::Checked)
            FVisible << no;
    // The grid is refilled before the list is saved, so the new choice holds for this form even
    // when the file cannot be written.
    FillGrid(typed);
    QString error;
    if (!SaveVisibleParams(EditorParamsFileName(), FVisible, &error))
        QVMessageBox(error, ProgramName, MB_OK | MB_ICONERROR);
}

void TfmEditRasc::PasteVidRab()
{
    if (FRascIn->Proc->Count() > 0 &&
        QVMessageBox(Tr(QStringLiteral("В выбранной уже есть список видов проектных работ.")) + QLatin1Char('\n') +
                         Tr(QStringLiteral("При вставке новых видов работ, старый список будет потерян!")) +
                         QLatin1Char('\n') + Tr(QStringLiteral("Вы дейтсвительно хотите произвести вставку ?")),
                     ProgramName, MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    TMemoryStream *held = ClipBoardSP().GetAsHandle(cbCollProc);
    if (!held)
        return;
    // Read from a copy: the clipboard's own stream keeps its position.
    TMemoryStream stream(held->Bytes());
    // Reading starts at byte 4, so a shorter stream is given up before the position is moved.
    if (stream.Size() < 4)
        return;
    stream.SetPosition(4);
    // The list is loaded into a temporary collection, so an exception while reading leaves the
    // rate's own list as it was.
    auto proc = std::make_unique<TCollProcentRasc>();
    proc->LoadFromStream(stream);
    FRascIn->Proc->AssignFrom(*proc);
    // The frame must get the new list as well: SaveRasc overwrites Proc with the frame's list, and
    // the pasted one would be lost without this call.
    frVidProektRabot1->SetProc(*FRascIn->Proc);
}

void TfmEditRasc::VidRabToFile()
{
    const QString fileName = ChooseCsvFile(
        this, Tr(QStringLiteral("Файлы CSV (*.sql)")) + QStringLiteral(" (*.csv);;") +
                  Tr(QStringLiteral("Список расценок (*.txt)")) + QStringLiteral(" (*.txt);;") +
                  Tr(QStringLiteral("Все файлы")) + QStringLiteral(" (*)"));
    if (fileName.isEmpty())
        return;
    // This runs from a button's signal, and an exception must not escape into Qt's event loop.
    try {
        SaveVidRabCsv(*FRascIn->Proc, fileName);
    } catch (const std::exception &e) {
        QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_OK | MB_ICONERROR);
    }
}

bool TfmEditRasc::SaveRasc()
{
    // A value still in its cell editor counts as typed.
    QWidget *editor = QApplication::focusWidget();
    // The editor's text reaches the cell only on commit, so this has to come before the rows are
    // read. The call goes by name because commitData is a protected slot of the view, and within
    // one thread it runs at once.
    if (editor && dxRasc->viewport()->isAncestorOf(editor))
        QMetaObject::invokeMethod(dxRasc, "commitData", Q_ARG(QWidget *, editor));
    // All rows are tried and good values are stored even when another one fails, but only the last
    // error is shown. With a bad lower bound (3) and a bad K1 (7), the message is about K1, whose
    // row comes later. The form then stays open for correction.
    QString lastError;
    for (int row = 0; row < dxRasc->rowCount(); ++row) {
        const QString error = WriteRascParam(*FRascIn, RowParam(row), dxRasc->item(row, colNew)->text());
        if (!error.isEmpty())
            lastError = error;
    }
    FRascIn->Proc->AssignFrom(*frVidProektRabot1->Proc());
    if (!lastError.isEmpty()) {
        QVMessageBox(Tr(lastError), ProgramName, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void TfmEditRasc::SaveAndClose(int apply)
{
    if (!SaveRasc())
        return;
    // Set only after a successful save, so a refused one neither closes the form nor reports an
    // action.
    Apply = apply;
    accept();
}

void TfmEditRasc::SwapAB()
{
    std::swap(FRascIn->A, FRascIn->B);
    dxRasc->viewport()->update();
}

void TfmEditRasc::FocusNextRow()
{
    const int row = dxRasc->currentRow();
    // On the last row the cursor stays where it is. The focus still goes back to the table, since
    // it may have been in a cell editor that was just closed.
    if (row + 1 < dxRasc->rowCount())
        dxRasc->setCurrentCell(row + 1, colNew);
    dxRasc->setFocus();
}

bool TfmEditRasc::HandleKey(QKeyEvent *event)
{
    // True means the key was used up and must go no further. With the box unticked, every key of
    // this switch keeps its usual meaning in the focused control.
    if (!cbHotKeys->isChecked())
        return false;
    switch (event->key()) {
    case Qt::Key_F5: SaveAndClose(apEdit); return true;
    case Qt::Key_F6: SaveAndClose(apAdd); return true;
    case Qt::Key_F7: SaveAndClose(apEditNext); return true;
    case Qt::Key_F8: SwapAB(); return true;
    case Qt::Key_F4: FocusEditTab(); return true;
    case Qt::Key_F3: {
        // The clipboard's text is added to the end of the new value: "ab" in the cell and "cd" on
        // the clipboard give "abcd". The change handler then formats the result if the parameter
        // is numeric.
        if (QTableWidgetItem *item = NewValueItem())
            item->setText(item->text() + QGuiApplication::clipboard()->text());
        return true;
    }
    default: return false;
    }
}

// Keys in a cell editor: Ctrl+Enter, and Enter on a numeric parameter,
// take the value and go on to the next row.
bool TfmEditRasc::EditorKey(QKeyEvent *event)
{
    if (HandleKey(event))
        return true;
    if (!cbHotKeys->isChecked() || !IsEnter(event))
        return false;
    // Plain Enter in a text parameter is left to the cell editor; only Ctrl+Enter moves on from
    // there.
    if (!event->modifiers().testFlag(Qt::ControlModifier) && !EditRascParamNumeric(RowParam(dxRasc->currentRow())))
        return false;
    if (QWidget *editor = QApplication::focusWidget(); editor && dxRasc->viewport()->isAncestorOf(editor)) {
        // The commit must come first, while the editor still exists. Closing with NoHint keeps the
        // view from opening a neighbouring cell by itself, as FocusNextRow chooses the next one.
        QMetaObject::invokeMethod(dxRasc, "commitData", Q_ARG(QWidget *, editor));
        QMetaObject::invokeMethod(dxRasc, "closeEditor", Q_ARG(QWidget *, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    FocusNextRow();
    return true;
}

void TfmEditRasc::keyPressEvent(QKeyEvent *event)
{
    // Keys that the focused child did not accept arrive here. The ones that are not hot keys go to
    // QDialog, which keeps its own handling, such as Escape.
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

bool TfmEditRasc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == dxRasc) {
        if (HandleKey(key))
            return true;
        // This covers the table with no cell editor open; keys typed in an open editor come
        // through the last branch and EditorKey.
        if (cbHotKeys->isChecked() && IsEnter(key) && key->modifiers().testFlag(Qt::ControlModifier)) {
            FocusNextRow();
            return true;
        }
    } else if (watched == mmValue) {
        // Tested before HandleKey, so F2 saves the memo even when the hot keys are switched off.
        if (key->key() == Qt::Key_F2) {
            SaveMemo();
            return true;
        }
        if (HandleKey(key))
            return true;
    } else if (auto *editor = qobject_cast<QWidget *>(watched); editor && dxRasc->viewport()->isAncestorOf(editor)) {
        if (EditorKey(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

TEditClose ShowEditRasc(QWidget *owner, TIBRascenkaParent &record, TRascKind kind)
{
    // Each kind has its own form and record class. A record whose class does not match the kind is
    // not edited, and the result is ecNone. When a form ends with an action, its data is copied
    // into the caller's record before the return, while the form still exists; the result only
    // tells the caller which action was chosen.
    if (kind == rkObserve) {
        auto *observe = dynamic_cast<TIBRascenkaObserve *>(&record);
        if (!observe)
            return ecNone;
        TfmEditRascObserve form(owner);
        form.SetRasc(*observe);
        form.exec();
        if (form.Apply() != TfmEditRascObserve::apNone)
            observe->Assign(&form.Rasc());
        return form.Apply() == TfmEditRascObserve::apEdit ? ecEdit
             : form.Apply() == TfmEditRascObserve::apAdd  ? ecNew
                                                          : ecNone;
    }
    if (kind == rkN2) {
        auto *metal = dynamic_cast<TIBRascenkaKonstMetal *>(&record);
        if (!metal)
            return ecNone;
        TfmEditRascN2 form(owner);
        form.SetRasc(*metal);
        form.exec();
        if (form.Apply() != TfmEditRascN2::apNone)
            metal->Assign(form.Rasc());
        return form.Apply() == TfmEditRascN2::apEdit ? ecEdit : form.Apply() == TfmEditRascN2::apAdd ? ecNew : ecNone;
    }
    auto *rasc = dynamic_cast<TIBRascenka *>(&record);
    // The cast alone is not enough: the kind must be the ordinary one too, so an unknown kind
    // opens no form.
    if (kind != rkOrdinary || !rasc)
        return ecNone;
    TfmEditRasc form(owner);
    form.SetRascIn(*rasc);
    form.exec();
    // Adding also writes the edited values into the record passed in; ecNew tells the caller to
    // treat them as a new rate. On a cancel the default branch returns without touching the
    // record.
    switch (form.Apply) {
    case TfmEditRasc::apEdit: rasc->AssignFrom(form.RascOut()); return ecEdit;
    case TfmEditRasc::apAdd: rasc->AssignFrom(form.RascOut()); return ecNew;
    case TfmEditRasc::apEditNext: rasc->AssignFrom(form.RascOut()); return ecEditNext;
    default: return ecNone;
    }
}
