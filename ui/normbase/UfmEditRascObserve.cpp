/*
 * Edits a private copy of a rate together with its resources, shown in one language at a time.
 * SetRasc fills FRasc and LoadRasc puts it on the form; StoreFields is the way back, run on a
 * language change and from Finish. FShownLang remembers the language the fields were loaded in
 * while Lang() reads the combo box, and the two have to agree when fields are stored. A language
 * change therefore already alters FRasc, so FApply, not the state of the record, tells whether the
 * user confirmed.
 */
#include "UfmEditRascObserve.h"

#include "Translation.h"
#include "UEditorControls.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassObosnovVEZ.h"
#include "UClassResObserve.h"
#include "UConstStr.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The grid's columns from left to right; the header labels in Build follow this order, and the
// last name gives the column count.
enum { obsColCalc, obsColId, obsColName, obsColSize, obsColSizeVal, obsColTrud, obsColCount };

QString Trud(double value) { return FormatFloat(QStringLiteral("#0.###"), value); }

// The value is written even on failure, when toInt yields 0: " 12 " gives 12 and true, while
// "12a", an empty text or a number beyond the int range gives 0 and false.
bool ReadInt(const QString &text, int32_t &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Translates the text itself, so callers pass it untranslated.
void Error(const QString &text) { QVMessageBox(Tr(text), ProgramName, MB_OK | MB_ICONERROR); }

QString Cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

TfmEditRascObserve::TfmEditRascObserve(QWidget *owner) : QDialog(owner), FRasc(std::make_unique<TIBRascenkaObserve>())
{
    setObjectName(QStringLiteral("fmEditRascObserve"));
    Build();
}

TfmEditRascObserve::~TfmEditRascObserve() = default;

int TfmEditRascObserve::Lang() const { return cbLang->currentIndex(); }

void TfmEditRascObserve::Build()
{
    cbLang = new QComboBox(this);
    cbLang->setObjectName(QStringLiteral("cbLang"));
    cbLang->addItems({Tr(QStringLiteral("Русский")), Tr(QStringLiteral("Украинский"))});
    // Set before the handler is connected, because the handler reads fields that are created only
    // further down.
    cbLang->setCurrentIndex(1);
    // The fields typed are kept under the language they were shown in.
    connect(cbLang, &QComboBox::currentIndexChanged, this, [this](int lang) {
        const int chosen = lang;
        {
            // StoreFields asks Lang(), but the combo box already stands on the new language, so it
            // is turned back while storing. Going from 1 to 0, the box returns to 1, the fields
            // are stored under 1, then the box goes to 0 and LoadRasc shows that language. The
            // blocker keeps these moves from calling this handler again.
            const QSignalBlocker block(cbLang);
            cbLang->setCurrentIndex(FShownLang);
            // Input that fails its check keeps the language it was typed in.
            if (!StoreFields(false))
                return;
            cbLang->setCurrentIndex(chosen);
        }
        FShownLang = chosen;
        LoadRasc();
    });
    eObosnov = NamedLineEdit(this, "eObosnov");
    eName = NamedLineEdit(this, "eName");
    eSize = NamedLineEdit(this, "eSize");
    eSizeVal = NamedLineEdit(this, "eSizeVal");
    eSumma = NamedLineEdit(this, "eSumma");
    dxRes = new QTableWidget(0, obsColCount, this);
    dxRes->setObjectName(QStringLiteral("dxRes"));
    dxRes->setHorizontalHeaderLabels({QString(), Tr(QStringLiteral("№")), Tr(QStringLiteral("Наименование")),
                                      Tr(QStringLiteral("Ед.изм.")), Tr(QStringLiteral("Измеритель")),
                                      Tr(QStringLiteral("Труд."))});
    connect(dxRes, &QTableWidget::cellChanged, this, [this](int row, int column) { ResEdited(row, column); });

    QPushButton *btResAdd = NamedButton(this, "btResAdd", QStringLiteral("Добавить"));
    QPushButton *btResDel = NamedButton(this, "btResDel", QStringLiteral("Удалить"));
    connect(btResAdd, &QPushButton::clicked, this, [this] {
        const int row = dxRes->rowCount();
        // The new cells are empty, and setting an empty number cell would otherwise make ResEdited
        // report an error before the user has typed anything.
        const QSignalBlocker block(dxRes);
        dxRes->insertRow(row);
        auto *calc = new QTableWidgetItem;
        calc->setFlags(calc->flags() | Qt::ItemIsUserCheckable);
        calc->setCheckState(Qt::Checked);
        dxRes->setItem(row, obsColCalc, calc);
        for (int c = obsColId; c < obsColCount; ++c)
            dxRes->setItem(row, c, new QTableWidgetItem);
        dxRes->setCurrentCell(row, obsColId);
        dxRes->editItem(dxRes->item(row, obsColId));
    });
    connect(btResDel, &QPushButton::clicked, this, [this] {
        if (dxRes->currentRow() >= 0)
            dxRes->removeRow(dxRes->currentRow());
    });
    QPushButton *btEdit = NamedButton(this, "btEdit", QStringLiteral("Редактировть"));
    QPushButton *btAdd = NamedButton(this, "btAdd", QStringLiteral("Добавить"));
    btAdd->setObjectName(QStringLiteral("btAddRasc"));
    QPushButton *btCancel = NamedButton(this, "btCancel", QStringLiteral("Отмена"));
    connect(btEdit, &QPushButton::clicked, this, [this] { Finish(apEdit); });
    connect(btAdd, &QPushButton::clicked, this, [this] { Finish(apAdd); });
    // Leaves FApply alone: Finish sets it only after a successful store, so a refused attempt
    // followed by a cancel does not count as confirmed.
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(Tr(QStringLiteral("Язык")), cbLang);
    form->addRow(Tr(QStringLiteral("Обоснование")), eObosnov);
    form->addRow(Tr(QStringLiteral("Наименование")), eName);
    form->addRow(Tr(QStringLiteral("Ед. изм.")), eSize);
    form->addRow(Tr(QStringLiteral("Измеритель")), eSizeVal);
    form->addRow(Tr(QStringLiteral("Трудоемкость")), eSumma);
    auto *resButtons = new QHBoxLayout;
    resButtons->addWidget(btResAdd);
    resButtons->addWidget(btResDel);
    resButtons->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btCancel, btAdd, btEdit})
        buttons->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(resButtons);
    main->addWidget(dxRes, 1);
    main->addLayout(buttons);
}

void TfmEditRascObserve::SetRasc(TIBRascenkaObserve &rasc)
{
    FRasc->Assign(&rasc);
    LoadRasc();
}

void TfmEditRascObserve::LoadRasc()
{
    const int lang = Lang();
    eObosnov->setText(FRasc->getObosnov());
    eName->setText(FRasc->GetName(lang));
    eSize->setText(FRasc->Size[lang]);
    eSizeVal->setText(QString::number(FRasc->SizeVal));
    eSumma->setText(Trud(FRasc->Summa));
    // Keeps ResEdited from running on values that come from the record and not from the user.
    const QSignalBlocker block(dxRes);
    dxRes->setRowCount(0);
    for (int i = 0; i < FRasc->Res->Count(); ++i) {
        const TResObserve *res = FRasc->Res->GetItem(i);
        dxRes->insertRow(i);
        auto *calc = new QTableWidgetItem;
        calc->setFlags(calc->flags() | Qt::ItemIsUserCheckable);
        calc->setCheckState(res->IsCalc ? Qt::Checked : Qt::Unchecked);
        dxRes->setItem(i, obsColCalc, calc);
        dxRes->setItem(i, obsColId, new QTableWidgetItem(QString::number(res->id)));
        dxRes->setItem(i, obsColName, new QTableWidgetItem(res->Name[lang]));
        dxRes->setItem(i, obsColSize, new QTableWidgetItem(res->Size[lang]));
        dxRes->setItem(i, obsColSizeVal, new QTableWidgetItem(QString::number(res->SizeVal)));
        dxRes->setItem(i, obsColTrud, new QTableWidgetItem(Trud(res->Value)));
    }
}

// Only reports a bad entry and leaves the text in the cell for correction. The check box, name and
// unit columns accept anything.
void TfmEditRascObserve::ResEdited(int row, int column)
{
    const QString text = Cell(dxRes, row, column);
    int32_t whole = 0;
    double number = 0;
    if (column == obsColId && !ReadInt(text, whole))
        Error(QStringLiteral("Ошибка при вводе номера"));
    else if (column == obsColSizeVal && !ReadInt(text, whole))
        Error(QStringLiteral("Ошибка при вводе измерителя"));
    else if (column == obsColTrud && !ConvertFloatStr3(text, number))
        Error(QStringLiteral("Ошибка при вводе трудоемкости"));
}

// The three checks come before the first write, so a false result leaves FRasc untouched and the
// caller can keep the form as it is. The cells of the resource grid are not among these checks.
bool TfmEditRascObserve::StoreFields(bool fresh)
{
    const QString code = eObosnov->text().trimmed();
    int32_t sizeVal = 0;
    double summa = 0;
    if (!TObosnovVEZ::CheckObosnov(code)) {
        Error(QStringLiteral("Ошибка при вводе обоснования!"));
        return false;
    }
    if (!ReadInt(eSizeVal->text(), sizeVal)) {
        Error(QStringLiteral("Ошибка при вводе измерителя!"));
        return false;
    }
    if (!ConvertFloatStr3(eSumma->text(), summa)) {
        Error(QStringLiteral("Ошибка при вводе трудоемкости"));
        return false;
    }
    const int lang = Lang();
    // Clearing comes after the checks, so refused input does not cost the record its contents, and
    // before the writes, which it could otherwise undo.
    if (fresh)
        FRasc->ClearRasc();
    FRasc->setObosnov(code);
    FRasc->SetName(lang, eName->text().trimmed());
    FRasc->Size[lang] = eSize->text().trimmed();
    FRasc->SizeVal = sizeVal;
    FRasc->Summa = summa;
    // Each row starts from the resource at its place, so the other
    // language's texts and the values the grid does not show stay.
    auto list = std::make_unique<TCollResObserve>();
    for (int row = 0; row < dxRes->rowCount(); ++row) {
        auto res = std::make_unique<TResObserve>();
        // Rows added past the end of the stored list have no resource to start from: with three
        // resources and four rows, row 3 keeps the newly created object.
        if (row < FRasc->Res->Count())
            res->Assign(*FRasc->Res->GetItem(row));
        res->IsCalc = dxRes->item(row, obsColCalc) && dxRes->item(row, obsColCalc)->checkState() == Qt::Checked;
        ReadInt(Cell(dxRes, row, obsColId), res->id);
        res->Name[lang] = Cell(dxRes, row, obsColName).trimmed();
        res->Size[lang] = Cell(dxRes, row, obsColSize).trimmed();
        ReadInt(Cell(dxRes, row, obsColSizeVal), res->SizeVal);
        double value = 0;
        // The number goes through a local, so a text that does not convert leaves the labour value
        // the resource already had.
        if (ConvertFloatStr3(Cell(dxRes, row, obsColTrud), value))
            res->Value = value;
        list->Add(std::move(res));
    }
    // Replaced only after the loop, since the rows above still read their starting resources from
    // the old list.
    FRasc->Res->Assign(*list);
    return true;
}

void TfmEditRascObserve::Finish(int apply)
{
    // An added rate starts from a cleared record, an edited one from the present record. When the
    // store fails, its message has been shown and the dialog stays open.
    if (!StoreFields(apply == apAdd))
        return;
    FApply = apply;
    accept();
}
