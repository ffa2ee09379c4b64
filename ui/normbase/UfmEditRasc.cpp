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
#include "UConstStr.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <cmath>

namespace {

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

QString Num(double value) { return FormatFloat(QStringLiteral("#0.00###"), value); }

// The field of a numeric parameter and its error text.
double *NumericField(TIBRascenka &r, int no, QString &error)
{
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

enum { colName, colBase, colNew };

} // namespace

QString EditRascParamName(int no) { return no >= 0 && no < EditRascParamCount ? ParamNames[no] : QString(); }

bool EditRascParamNumeric(int no) { return (no >= 3 && no <= 9) || no == 20; }

const QList<int> &EditRascRowOrder()
{
    static const QList<int> order = {0, 1, 2, 17, 18, 22, 23, 3, 4, 5, 6, 20, 7, 8, 9, 10, 11, 19, 12, 13, 14, 15, 24, 16, 25, 21};
    return order;
}

QString RascParamText(const TIBRascenka &r, int no)
{
    QString unused;
    if (double *field = NumericField(const_cast<TIBRascenka &>(r), no, unused))
        return Num(*field);
    switch (no) {
    case 0: return TObosnovVEZ::MakeShortObosnov(r.FullObosnov());
    case 1: return r.FName[0];
    case 2: return r.Size[0];
    case 10: return GetVidZatratName(r.VidZatrat, 0);
    case 11: return GetVidIziskName(r.VidIzisk, 0);
    case 12: return r.FormulaCalc;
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
    QString error;
    if (double *field = NumericField(r, no, error)) {
        double value = 0;
        if (!ConvertFloatStr2(text, value))
            return error;
        *field = value;
        return QString();
    }
    switch (no) {
    case 0:
        if (!TObosnovVEZ::CheckObosnov(text))
            return QStringLiteral("Ошибка при вводе обоснования");
        r.setObosnov(text);
        break;
    case 1: r.SetName(0, text.trimmed()); break;
    case 2: r.Size[0] = text.trimmed(); break;
    case 10: r.VidZatrat = GetVidZatratVal(text); break;
    case 11: r.VidIzisk = GetVidIziskVal(text); break;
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
        r.CT = static_cast<int32_t>(std::trunc(value));
        break;
    }
    case 22: r.SetObosnovPrint(0, text); break;
    case 23: r.SetObosnovPrint(1, text); break;
    case 24: r.Sostav[1] = text; break;
    case 25: r.Category[1] = text; break;
    default: break;
    }
    return QString();
}

QString EditorParamsFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("Editor_listofparams.txt"));
}

QList<int> LoadVisibleParams(const QString &fileName, QString *error)
{
    QList<int> params;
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
    std::sort(params.begin(), params.end());
    return params;
}

bool SaveVisibleParams(const QString &fileName, const QList<int> &params)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QByteArray text;
    for (int no : params)
        text += QByteArray::number(no) + '\n';
    return file.write(text) == text.size();
}

// --- The form.

TfmEditRasc::TfmEditRasc(QWidget *owner) : QDialog(owner), FRascIn(std::make_unique<TIBRascenkaUa>())
{
    setObjectName(QStringLiteral("fmEditRasc"));
    setWindowTitle(Tr(QStringLiteral("Редактирование расценки")));
    QString error;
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
    for (int no = 0; no < EditRascParamCount; ++no) {
        auto *item = new QListWidgetItem(Tr(ParamNames[no]), rgParamList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(FVisible.contains(no) ? Qt::Checked : Qt::Unchecked);
    }
    auto *btFilter = new QPushButton(Tr(QStringLiteral("Фильтровать")), this);
    btFilter->setObjectName(QStringLiteral("btFilter"));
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

    dxRasc = new QTableWidget(0, 3, this);
    dxRasc->setObjectName(QStringLiteral("dxRasc"));
    dxRasc->setHorizontalHeaderLabels({Tr(QStringLiteral("Наименование параметра")),
                                       Tr(QStringLiteral("Базовае значения")), Tr(QStringLiteral("Новые значения"))});
    dxRasc->horizontalHeader()->setStretchLastSection(true);
    dxRasc->verticalHeader()->hide();
    dxRasc->installEventFilter(this);
    // A numeric value is typed afresh, and shown in the number format once typed.
    connect(dxRasc, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() != colNew)
            return;
        const int no = RowParam(item->row());
        double value = 0;
        const QSignalBlocker block(dxRasc);
        if (EditRascParamNumeric(no) && ConvertFloatStr3(item->text(), value))
            item->setText(Num(value));
        const QTableWidgetItem *base = dxRasc->item(item->row(), colBase);
        item->setForeground(base && base->text() != item->text() ? QColor(128, 0, 0) : QColor(Qt::black));
    });
    connect(dxRasc, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem *item) {
        if (item->column() == colNew && EditRascParamNumeric(RowParam(item->row())))
            item->setText(QString());
    });

    cbHotKeys = new QCheckBox(Tr(QStringLiteral("Использовать \"горячие клавиши\"")), this);
    cbHotKeys->setObjectName(QStringLiteral("cbHotKeys"));
    cbHotKeys->setChecked(true);
    QPushButton *btCancel = NamedButton(this, "btCancel", QStringLiteral("Отмена"));
    QPushButton *btAdd = NamedButton(this, "btAdd", QStringLiteral("Добавить(F6)"));
    QPushButton *btEdit = NamedButton(this, "btEdit", QStringLiteral("Изменить(F5)"));
    QPushButton *btEditNext = NamedButton(this, "btEditNext", QStringLiteral("Изменить и загрузить следующий (F7)"));
    connect(btCancel, &QPushButton::clicked, this, [this] {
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
    top->addWidget(dxRasc, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);
    resize(900, 600);
}

void TfmEditRasc::SetRascIn(TIBRascenka &rasc)
{
    FRascIn->AssignFrom(rasc);
    Apply = apNone;
    LoadRasc();
}

TIBRascenka &TfmEditRasc::RascOut() { return *FRascIn; }

int TfmEditRasc::RowParam(int row) const
{
    const QTableWidgetItem *name = dxRasc->item(row, colName);
    return name ? name->data(Qt::UserRole).toInt() : -1;
}

void TfmEditRasc::LoadRasc() { FillGrid({}); }

void TfmEditRasc::FillGrid(const QHash<int, QString> &typed)
{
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
        auto *now = new QTableWidgetItem(typed.value(no, value));
        if (now->text() != value)
            now->setForeground(QColor(128, 0, 0));
        dxRasc->setItem(row, colName, name);
        dxRasc->setItem(row, colBase, base);
        dxRasc->setItem(row, colNew, now);
        if (firstEmpty < 0 && now->text().isEmpty())
            firstEmpty = row;
    }
    if (dxRasc->rowCount() > 0)
        dxRasc->setCurrentCell(firstEmpty >= 0 ? firstEmpty : 0, colNew);
}

void TfmEditRasc::Filter()
{
    QHash<int, QString> typed;
    for (int row = 0; row < dxRasc->rowCount(); ++row)
        typed.insert(RowParam(row), dxRasc->item(row, colNew)->text());
    FVisible.clear();
    for (int no = 0; no < EditRascParamCount; ++no)
        if (rgParamList->item(no)->checkState() == Qt::Checked)
            FVisible << no;
    FillGrid(typed);
    if (!SaveVisibleParams(EditorParamsFileName(), FVisible))
        QVMessageBox(Tr(QStringLiteral("Ошибка при записи файла ")) + EditorParamsFileName(), ProgramName,
                     MB_OK | MB_ICONERROR);
}

bool TfmEditRasc::SaveRasc()
{
    // A value still in its cell editor counts as typed.
    QWidget *editor = QApplication::focusWidget();
    if (editor && dxRasc->viewport()->isAncestorOf(editor))
        QMetaObject::invokeMethod(dxRasc, "commitData", Q_ARG(QWidget *, editor));
    QString lastError;
    for (int row = 0; row < dxRasc->rowCount(); ++row) {
        const QString error = WriteRascParam(*FRascIn, RowParam(row), dxRasc->item(row, colNew)->text());
        if (!error.isEmpty())
            lastError = error;
    }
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
    if (row + 1 < dxRasc->rowCount())
        dxRasc->setCurrentCell(row + 1, colNew);
}

bool TfmEditRasc::HandleKey(QKeyEvent *event)
{
    if (!cbHotKeys->isChecked())
        return false;
    switch (event->key()) {
    case Qt::Key_F5: SaveAndClose(apEdit); return true;
    case Qt::Key_F6: SaveAndClose(apAdd); return true;
    case Qt::Key_F7: SaveAndClose(apEditNext); return true;
    case Qt::Key_F8: SwapAB(); return true;
    case Qt::Key_F3: {
        QTableWidgetItem *item = dxRasc->item(dxRasc->currentRow(), colNew);
        if (item)
            item->setText(item->text() + QGuiApplication::clipboard()->text());
        return true;
    }
    default: return false;
    }
}

void TfmEditRasc::keyPressEvent(QKeyEvent *event)
{
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

bool TfmEditRasc::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dxRasc && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (HandleKey(key))
            return true;
        if (cbHotKeys->isChecked() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            FocusNextRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TEditClose ShowEditRasc(QWidget *owner, TIBRascenkaParent &record, TRascKind kind)
{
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
    if (kind != rkOrdinary || !rasc)
        return ecNone;
    TfmEditRasc form(owner);
    form.SetRascIn(*rasc);
    form.exec();
    switch (form.Apply) {
    case TfmEditRasc::apEdit: rasc->AssignFrom(form.RascOut()); return ecEdit;
    case TfmEditRasc::apAdd: rasc->AssignFrom(form.RascOut()); return ecNew;
    case TfmEditRasc::apEditNext: rasc->AssignFrom(form.RascOut()); return ecEditNext;
    default: return ecNone;
    }
}
