/*
 * Edits a private copy of a rate: its code, texts in two languages and a grid of costs. SetRasc
 * copies the caller's rate into FRasc and LoadRasc shows it; a language change stores the texts,
 * while the code and the costs go back only through VerfyEnterData. The buttons put their choice
 * into FApply, and done() runs that check before the dialog may close. FLang has to name the
 * language the text fields show, since loading and storing both go by it. SetRasc must run first,
 * because it creates the cell items.
 */
#include "UfmEditRascN2.h"

#include "Translation.h"
#include "UEditorControls.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UConstStr.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int Rows = TIBRascenkaKonstMetal::NoviznaCount;
constexpr int Cols = TIBRascenkaKonstMetal::HardCount;

// Marking, cell editing and the final check share this test, so a cell is pink by the same rule
// that makes VerfyEnterData refuse it.
bool N2ReadNumber(const QString &text, double &value) { return ConvertFloatStr3(text.trimmed(), value); }

const QColor BadCellColor(255, 213, 213);

// A cell whose text is not a number gets the pink background, any other none.
void MarkCell(QTableWidgetItem *item)
{
    if (!item)
        return;
    double value = 0;
    const bool bad = !N2ReadNumber(item->text(), value);
    const bool marked = item->data(Qt::BackgroundRole).isValid();
    if (bad && !marked)
        item->setBackground(BadCellColor);
    else if (!bad && marked)
        item->setData(Qt::BackgroundRole, QVariant());
}

} // namespace

TfmEditRascN2::TfmEditRascN2(QWidget *owner) : QDialog(owner), FRasc(std::make_unique<TIBRascenkaKonstMetal>())
{
    setObjectName(QStringLiteral("fmEditRascN2"));
    setWindowTitle(Tr(QStringLiteral("Редактор расценок по нестандартизированому оборудованию ЧМ")));
    Build();
}

TfmEditRascN2::~TfmEditRascN2() = default;

void TfmEditRascN2::Build()
{
    eObosnov = NamedLineEdit(this, "eObosnov");
    eName = NamedLineEdit(this, "eName");
    eEdIzm = NamedLineEdit(this, "eEdIzm");
    eObjNorm = NamedLineEdit(this, "eObjNorm");
    cbLang = new QComboBox(this);
    cbLang->setObjectName(QStringLiteral("cbLang"));
    cbLang->addItems({Tr(QStringLiteral("Русский")), Tr(QStringLiteral("Украинский"))});
    // Connected after addItems, which selects index 0 and would otherwise run LoadRasc before
    // dxRasc exists. StoreTexts has to come before the assignment: it writes under FLang, so with
    // the order reversed the Russian texts (0) would land in the Ukrainian slot (1).
    connect(cbLang, &QComboBox::currentIndexChanged, this, [this](int lang) {
        StoreTexts();
        FLang = lang;
        LoadRasc();
    });
    dxRasc = new QTableWidget(Rows, Cols, this);
    dxRasc->setObjectName(QStringLiteral("dxRasc"));
    QStringList columns;
    for (int c = 1; c <= Cols; ++c)
        columns << QString::number(c);
    dxRasc->setHorizontalHeaderLabels(columns);
    dxRasc->setVerticalHeaderLabels({QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("Г"),
                                     QStringLiteral("Д")});
    dxRasc->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dxRasc->setToolTip(Tr(QStringLiteral("Новизна")) + QStringLiteral(" / ") + Tr(QStringLiteral("Группа сложности")));
    connect(dxRasc, &QTableWidget::cellChanged, this, [this](int row, int column) { CellEdited(row, column); });
    // Every cell whose text is not a number is marked, however its text came.
    connect(dxRasc->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                // An empty role list means that anything may have changed, so it passes. A change
                // of background alone is dropped, which keeps MarkCell from setting itself off
                // through its own setBackground.
                if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole))
                    return;
                for (int r = from.row(); r <= to.row(); ++r)
                    for (int c = from.column(); c <= to.column(); ++c)
                        MarkCell(dxRasc->item(r, c));
            });

    QPushButton *btSpread = NamedButton(this, "btSpread", QStringLiteral("Распространить"));
    btSpread->setToolTip(Tr(QStringLiteral("Распространить значения строки вниз")));
    connect(btSpread, &QPushButton::clicked, this, [this] { Spread(); });
    QPushButton *btEdit = NamedButton(this, "btEdit", QStringLiteral("Редактировть"));
    QPushButton *btAdd = NamedButton(this, "btAdd", QStringLiteral("Добавить"));
    QPushButton *btCancel = NamedButton(this, "btCancel", QStringLiteral("Отмена"));
    connect(btEdit, &QPushButton::clicked, this, [this] {
        FApply = apEdit;
        accept();
    });
    connect(btAdd, &QPushButton::clicked, this, [this] {
        FApply = apAdd;
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, [this] {
        // With apNone here done() skips the check, so invalid input can be cancelled even after a
        // refused attempt left apEdit or apAdd in FApply.
        FApply = apNone;
        reject();
    });

    auto *form = new QFormLayout;
    form->addRow(Tr(QStringLiteral("Язык")), cbLang);
    form->addRow(Tr(QStringLiteral("Обоснование")), eObosnov);
    form->addRow(Tr(QStringLiteral("Наименование")), eName);
    form->addRow(Tr(QStringLiteral("Ед. изм.")), eEdIzm);
    form->addRow(Tr(QStringLiteral("Объект нормирования")), eObjNorm);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btSpread);
    buttons->addStretch();
    for (QPushButton *b : {btCancel, btAdd, btEdit})
        buttons->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(dxRasc, 1);
    main->addLayout(buttons);
    resize(640, 420);
}

void TfmEditRascN2::SetRasc(TIBRascenkaKonstMetal &rasc)
{
    FRasc->Assign(rasc);
    LoadRasc();
}

void TfmEditRascN2::LoadRasc()
{
    eObosnov->setText(FRasc->getObosnov());
    eName->setText(FRasc->GetName(FLang));
    eEdIzm->setText(FRasc->EdIzm[FLang]);
    eObjNorm->setText(FRasc->ObjNorm[FLang]);
    // Holds back the widget's cellChanged, which would run CellEdited and move the current cell
    // for each item set. The model's own dataChanged still gets through, so loaded values are
    // checked for marking too.
    const QSignalBlocker block(dxRasc);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            dxRasc->setItem(r, c, new QTableWidgetItem(FormatFloat(QStringLiteral("#0.####"), FRasc->GetCost(r, c))));
}

void TfmEditRascN2::StoreTexts()
{
    FRasc->SetName(FLang, eName->text());
    FRasc->EdIzm[FLang] = eEdIzm->text();
    FRasc->ObjNorm[FLang] = eObjNorm->text();
}

// A text that is not a number is reported and emptied, then the current cell moves on row by row:
// from row 0, column 5 to row 1, column 0. After the last cell it stays where it is.
void TfmEditRascN2::CellEdited(int row, int column)
{
    QTableWidgetItem *item = dxRasc->item(row, column);
    double value = 0;
    if (item && !N2ReadNumber(item->text(), value)) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при вооде значения")), ProgramName, MB_OK | MB_ICONERROR);
        // Emptying the cell would otherwise emit cellChanged and enter this method again.
        const QSignalBlocker block(dxRasc);
        item->setText(QString());
    }
    if (column + 1 < Cols)
        dxRasc->setCurrentCell(row, column + 1);
    else if (row + 1 < Rows)
        dxRasc->setCurrentCell(row + 1, 0);
}

void TfmEditRascN2::Spread()
{
    // The row is -1 when no cell is current. From row 1 (Б) the texts go to rows 2 to 4; from the
    // last row nothing is copied.
    const int from = dxRasc->currentRow();
    if (from < 0)
        return;
    const QSignalBlocker block(dxRasc);
    for (int r = from + 1; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            dxRasc->item(r, c)->setText(dxRasc->item(from, c)->text());
}

// The code is checked before anything is written, so a wrong one leaves FRasc as it was. Cells are
// checked and stored one at a time: when one fails, the code, the texts and the costs before it
// are already in FRasc, and the next attempt writes them again.
QString TfmEditRascN2::VerfyEnterData()
{
    const QString code = eObosnov->text().trimmed();
    if (!TObosnovVEZ::CheckObosnov(code))
        return Tr(QStringLiteral("Ошибка при вводе обоснования"));
    if (TObosnovVEZ::MakeFullObosnov(code).left(4) != QStringLiteral("00Н2"))
        return Tr(QStringLiteral("Расценка не принадлежит сборнику Н2!"));
    FRasc->setObosnov(code);
    StoreTexts();
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            double value = 0;
            if (!N2ReadNumber(dxRasc->item(r, c)->text(), value))
                return Tr(QStringLiteral("Ошибка при вводе значения, (строка, колонка): ")) + QString::number(r) +
                       QStringLiteral(", ") + QString::number(c + 1);
            FRasc->SetCost(r, c, value);
        }
    return QString();
}

// Both accept() and reject() end here, so closing can be refused in one place: returning without
// QDialog::done keeps the form open with what was typed.
void TfmEditRascN2::done(int result)
{
    if (FApply != apNone) {
        const QString error = VerfyEnterData();
        if (!error.isEmpty()) {
            QVMessageBox(error, ProgramName, MB_OK | MB_ICONERROR);
            return;
        }
    }
    QDialog::done(result);
}
