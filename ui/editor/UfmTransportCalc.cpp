/*
 * Calculates the cost of internal or external transport for surveys on one line of a private copy
 * of the caller's cost list. The user enters a distance and, for external transport, a duration.
 * Recalc checks them, stores them in the line, runs the calculation of the whole list and calls
 * Fill, which reads the results back into the widgets. Unlike the line's own values, the two base
 * costs come from the document, which may be absent. FFilling separates a tick set by Fill from
 * one set by the user.
 */
#include "UfmTransportCalc.h"

#include "Calculator.h"
#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UClassSmetaDocument.h"
#include "UConstStr.h"
#include "UDopzatDialogControls.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Money(double value)
{
    return FormatFloat(QStringLiteral("0.00"), value);
}

} // namespace

// The type and language are reduced to two values each, and the kind of survey to its transport
// group. The methods below compare FVi with viEngGeodez and treat another group as geology
// together with geophysics.
TfmTransportCalc::TfmTransportCalc(QWidget *owner, int type, int lang, const TCollDopZatrati &source,
                                   TSmetaDocument *smeta, TVidIzisk vi)
    : QDialog(owner), FTypeRaschet(type == 1 ? ttExternal : ttInternal), FCurDoc(smeta), FLang(lang == 1 ? 1 : 0),
      FVi(TransportGroup(vi)), FCollDopzatTemp(std::make_unique<TCollDopZatrati>())
{
    setObjectName(QStringLiteral("fmTransportCalc"));
    OnError = [](const QString &text) { QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR); };
    FCollDopzatTemp->Assign(source);
    // Points to the line for this type and group, found in the copy after Assign. The copy must
    // outlive this pointer and must not be reassigned while the dialog is open.
    FDopZat = &TransportLine(*FCollDopzatTemp, FTypeRaschet, FVi);
    const bool internal = FTypeRaschet == ttInternal;
    setWindowTitle(Tr(internal ? QStringLiteral("Расходы по внутренему траспорту")
                               : QStringLiteral("Расходы по внешнему траспорту")));

    auto *root = new QVBoxLayout(this);
    auto *head = new QFormLayout;
    edNumber = NamedLineEdit(this, "edNumber");
    edNamePrn = NamedLineEdit(this, "edNamePrn");
    head->addRow(Tr(QStringLiteral("Расчет  №")), edNumber);
    head->addRow(Tr(QStringLiteral("Подпись расчета")), edNamePrn);
    root->addLayout(head);
    auto *form = new QFormLayout;
    connect(edNumber, &QLineEdit::editingFinished, this, [this] { FDopZat->NumberPrn = edNumber->text(); });
    connect(edNamePrn, &QLineEdit::editingFinished, this,
            [this] { FDopZat->NameForPrint[FLang] = edNamePrn->text(); });
    if (!internal) {
        lbVidIzisk = new QLabel(Tr(QStringLiteral("Вид изыскиний: ")) + dzHintSufIzsk[0][FVi].toLower(), this);
        lbVidIzisk->setObjectName(QStringLiteral("lbVidIzisk"));
        form->addRow(lbVidIzisk);
    }
    edDistance = NamedLineEdit(this, "edDistance");
    edDistance->setAlignment(Qt::AlignRight);
    if (internal) {
        form->addRow(Tr(QStringLiteral("Расстояние от базы изыкательской экспедиции, км")), edDistance);
    } else {
        form->addRow(Tr(QStringLiteral("Расстояние проезда и перевозки в одном направлении, км")), edDistance);
        // Created for external transport only. Fill and Recalc test this pointer, not the type, to
        // decide whether П2 takes part.
        edMonths = NamedLineEdit(this, "edMonths");
        edMonths->setAlignment(Qt::AlignRight);
        form->addRow(Tr(QStringLiteral("Продолжительность выполнения изыканий в экспедиции, мес")), edMonths);
        connect(edMonths, &QLineEdit::editingFinished, this, [this] { Recalc(); });
    }
    connect(edDistance, &QLineEdit::editingFinished, this, [this] { Recalc(); });
    // These four fields are output: Fill writes them, and no method here reads them back.
    edCostRub = ShownNumberEdit(this, "edCostRub");
    edCost = ShownNumberEdit(this, "edCost");
    edPercent = ShownNumberEdit(this, "edPercent");
    edResult = ShownNumberEdit(this, "edResult");
    form->addRow(Tr(internal ? QStringLiteral("Стоимость полевых работ, руб") : QStringLiteral("Стоимость изысканий работ, руб")),
                 edCostRub);
    form->addRow(Tr(internal ? QStringLiteral("Сметная стоимость полевых работ, грн")
                             : QStringLiteral("Сметная стоимость изыскательских работ, грн")),
                 edCost);
    form->addRow(Tr(internal ? QStringLiteral("Процент к сметной стоимости полевых изысканий, %")
                             : QStringLiteral("Процент к сметной стоимости изысканий, %")),
                 edPercent);
    auto *koefRow = new QHBoxLayout;
    chKoef = new QCheckBox(Tr(internal ? QStringLiteral("Применить коэффициент Общие указания  СЦИР п.8")
                                       : QStringLiteral("Применить коэффициент Общие указания СЦИР п.9")),
                           this);
    chKoef->setObjectName(QStringLiteral("chKoef"));
    edKoef = NamedLineEdit(this, "edKoef");
    edKoef->setAlignment(Qt::AlignRight);
    edKoef->setMaximumWidth(80);
    koefRow->addWidget(chKoef, 1);
    koefRow->addWidget(edKoef);
    form->addRow(koefRow);
    // Fill sets this box as well, and that must not be taken for a user's tick, which changes the
    // line and recalculates.
    connect(chKoef, &QCheckBox::toggled, this, [this](bool on) {
        if (!FFilling)
            KoefToggled(on);
    });
    connect(edKoef, &QLineEdit::editingFinished, this, [this] { Recalc(); });
    form->addRow(Tr(internal ? QStringLiteral("Стоимость расходов по внутреннему транспорту")
                             : QStringLiteral("Стоимость расходов по внешнему транспорту")),
                 edResult);
    root->addLayout(form);
    root->addStretch(1);

    const TApplyCancel buttons = AddApplyCancel(this, root, [this] { ApplyClick(); });
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;
    setMinimumWidth(560);
    Fill();
}

TfmTransportCalc::~TfmTransportCalc() = default;

// Looks the parameter up under its DzName form first and under the bare name second. The result is
// 0 when neither lookup delivers a value, so a caller cannot tell a missing parameter from a
// stored zero.
double TfmTransportCalc::Param(const QString &var) const
{
    double value = 0;
    if (!FDopZat->GetValueItemParam(DzName(var), value))
        FDopZat->GetValueItemParam(var, value);
    return value;
}

void TfmTransportCalc::Fill()
{
    FFilling = true;
    const bool internal = FTypeRaschet == ttInternal;
    edNumber->setText(FDopZat->NumberPrn);
    edNamePrn->setText(FDopZat->NameForPrint[FLang]);
    const double distance = Param(QStringLiteral("П1"));
    // A distance of 0 shows as an empty field.
    edDistance->setText(distance == 0 ? QString() : FormatFloat(QStringLiteral("#0.##"), distance));
    // Absent for internal transport, which has no duration.
    if (edMonths)
        edMonths->setText(FormatFloat(QStringLiteral("#0.##"), Param(QStringLiteral("П2"))));
    double rub = 0;
    double cost = 0;
    // Without a document both base costs are shown as zero.
    if (FCurDoc) {
        // Internal transport takes a whole cost category, and external transport sums by kind of
        // survey. For external geodesy that is one kind; otherwise geology and geophysics are
        // added, so 1000 and 250 appear as 1250.
        if (internal) {
            const TVidZatrat vz = FVi == viEngGeodez ? vzEngGeo : vzIzisk;
            rub = FCurDoc->GetSumsRub(vz);
            cost = FCurDoc->GetSums(vz);
        } else if (FVi == viEngGeodez) {
            rub = FCurDoc->GetSumsRubIzsk(viEngGeodez);
            cost = FCurDoc->GetSumsIzsk(viEngGeodez);
        } else {
            rub = FCurDoc->GetSumsRubIzsk(viEngGeol) + FCurDoc->GetSumsRubIzsk(viEngGeophiz);
            cost = FCurDoc->GetSumsIzsk(viEngGeol) + FCurDoc->GetSumsIzsk(viEngGeophiz);
        }
    }
    edCostRub->setText(Money(rub));
    edCost->setText(Money(cost));
    // The percentage is kept under a different name for each type: П4 for internal, П6 for
    // external.
    edPercent->setText(FormatFloat(QStringLiteral("#0.##"), Param(internal ? QStringLiteral("П4") : QStringLiteral("П6"))));
    edResult->setText(Money(Param(TransportLineVar(FTypeRaschet, FVi))));
    // The line decides whether the coefficient is on. When it is off, the disabled field shows the
    // default, and that text is what KoefToggled picks up when the box is ticked.
    const bool on = HasTransportKoef(*FDopZat, FTypeRaschet);
    chKoef->setChecked(on);
    edKoef->setEnabled(on);
    edKoef->setText(FormatFloat(QStringLiteral("#0.##"),
                                on ? Param(TransportKoefVar(FTypeRaschet)) : TransportKoefDefault(FTypeRaschet)));
    FFilling = false;
}

void TfmTransportCalc::Error(const QString &text)
{
    if (OnError)
        OnError(text);
}

// Works in a fixed order: check, store, calculate, refill. On the first error it reports, returns
// false and skips the refill, so the typed text stays for correction and the results shown are
// those of the last successful pass.
bool TfmTransportCalc::Recalc()
{
    double distance = 0;
    const QString distanceText = edDistance->text().trimmed();
    // An empty field is a distance of 0, matching Fill, which shows 0 as an empty field.
    if (!distanceText.isEmpty() && !ConvertFloatStr2(distanceText, distance)) {
        Error(Tr(QStringLiteral("Ошибка при вводе значения:")) + distanceText);
        return false;
    }
    // An empty message means the distance is accepted. The test comes before the first write, so a
    // refused distance never reaches the line.
    if (const QString message = TransportDistanceMessage(FTypeRaschet, distance); !message.isEmpty()) {
        Error(message);
        return false;
    }
    struct TInput {
        QString Var;
        QString Text;
    };
    // The text "0" stands in for an empty distance, so that the loop can convert both inputs in
    // the same way.
    std::vector<TInput> inputs{{QStringLiteral("П1"), distanceText.isEmpty() ? QStringLiteral("0") : distanceText}};
    if (edMonths)
        inputs.push_back({QStringLiteral("П2"), edMonths->text().trimmed()});
    for (const TInput &in : inputs) {
        double value = 0;
        if (!ConvertFloatStr2(in.Text, value)) {
            Error(Tr(QStringLiteral("Ошибка при вводе значения:")) + in.Text);
            return false;
        }
        // When the line refuses the value, its own caption for the parameter is fetched to name
        // the field in the message.
        if (!FDopZat->SetValueItemParam(in.Var, value)) {
            QString caption;
            FDopZat->GetNameItemParam(DzName(in.Var), caption);
            Error(Tr(QStringLiteral("Ошибка при вводе параметра: ")) + QChar('"') + caption + QChar('"'));
            return false;
        }
    }
    // The parameters are initialised first and then filled from the document if there is one, so
    // the calculation also runs without a document.
    Parametr prm;
    InitDopzatratiNull(prm);
    if (FCurDoc)
        FCurDoc->GetParamsFromDoc(prm);
    // Calculates the whole copied list, not just this line. Fill must follow, as it is what brings
    // the new percentage and result to the screen.
    FCollDopzatTemp->Calc(prm, true, 2);
    Fill();
    return true;
}

// Stores the coefficient in the line or removes it, then recalculates. The text field is read only
// when switching on; switching off passes an empty string.
void TfmTransportCalc::KoefToggled(bool on)
{
    try {
        SetTransportKoef(*FDopZat, FTypeRaschet, FVi, on, on ? edKoef->text() : QString());
    } catch (const std::exception &e) {
        Error(QString::fromStdString(e.what()));
        // The tick is put back to match the unchanged choice. The flag keeps this setChecked from
        // calling KoefToggled a second time.
        FFilling = true;
        chKoef->setChecked(!on);
        FFilling = false;
        return;
    }
    // Set here because Recalc may stop at a wrong distance before Fill gets to update the field.
    edKoef->setEnabled(on);
    Recalc();
}

// Copies the number and caption once more, as a field that still has the focus has not reported
// its text yet. The distance and duration enter the line only through Recalc.
void TfmTransportCalc::ApplyClick()
{
    FDopZat->NumberPrn = edNumber->text();
    FDopZat->NameForPrint[FLang] = edNamePrn->text();
    FApply = true;
    accept();
}

void TfmTransportCalc::keyPressEvent(QKeyEvent *event)
{
    if (ApplyCancelKey(this, event, [this] { ApplyClick(); }))
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    // Enter recalculates and stops here; passed on to QDialog, it would press the default button.
    case Qt::Key_Enter: Recalc(); return;
    default: QDialog::keyPressEvent(event);
    }
}
