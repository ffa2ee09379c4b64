/*
 * Takes the inputs of a business-trip cost calculation, has FCalc work out the partial sums and
 * the total, and shows them. FCalc holds the state: Recalc parses the fields into it and computes,
 * then Fill redraws the fields from it. Leaving an input, pressing Enter and applying all pass
 * through Recalc, which stops at a refused value. fmKomandirDlg copies the dialog's list back to
 * the caller only when it was applied.
 */
#include "UfmKomandir.h"

#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UConstStr.h"
#include "UDopzatDialogControls.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The inputs' captions and whether they are whole numbers.
struct TKomandirField {
    const char *Name;
    const char16_t *Caption;
    // Chooses both the parser in Recalc and the number format in Fill.
    bool Whole;
};
// The order matters: position i here is also position i in edInputs and in TKomandirInputs, so
// moving a row would attach a caption to another value.
const TKomandirField kInputs[KomandirInputCount] = {
    {"edP1", u"Количество командированых работников", true},
    {"edP2", u"Количество дней в командировке", true},
    {"edP3", u"Количество дней в дороге", true},
    {"edP4", u"Норма суточных расходов", false},
    {"edP5", u"Стоимость проживания за 1 сутки", false},
    {"edP6", u"Количество выездов", true},
    {"edP7", u"Стоимость проезда одного работника в одну сторону", false},
};

// Whole inputs appear without decimals, everything else with two, so 12.5 gains a trailing zero.
QString Shown(double value, bool whole)
{
    return FormatFloat(whole ? QStringLiteral("0") : QStringLiteral("0.00"), value);
}

} // namespace

TfmKomandir::TfmKomandir(QWidget *owner, const TCollDopZatrati &source, double sumDoc, int lang,
                         TKomandirMode mode, int index, int typeSmeta, const QString &nalogNames)
    : QDialog(owner), FCalc(source, sumDoc, mode, index, typeSmeta), FLang(lang == 1 ? 1 : 0),
      FNalogsNameVarList(nalogNames)
{
    setObjectName(QStringLiteral("fmKomandir"));
    setWindowTitle(Tr(QStringLiteral("Командировочные расходы")));
    // Only the default; the owner may replace it or clear it, which is why Recalc tests it before
    // each call.
    OnError = [](const QString &text) { QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR); };

    auto *root = new QVBoxLayout(this);
    auto *head = new QFormLayout;
    edNumber = NamedLineEdit(this, "edNumber");
    edName = NamedLineEdit(this, "edName");
    edNamePrn = NamedLineEdit(this, "edNamePrn");
    head->addRow(Tr(QStringLiteral("Расчет  №")), edNumber);
    head->addRow(Tr(QStringLiteral("Наименование")), edName);
    head->addRow(Tr(QStringLiteral("Подпись расчета")), edNamePrn);
    root->addLayout(head);
    // The three texts are stored on leaving their fields and need no recalculation, unlike the
    // numeric inputs below.
    connect(edNumber, &QLineEdit::editingFinished, this, [this] { FCalc.Line().NumberPrn = edNumber->text(); });
    connect(edName, &QLineEdit::editingFinished, this, [this] { StoreTexts(); });
    connect(edNamePrn, &QLineEdit::editingFinished, this, [this] { StoreTexts(); });

    auto *inputs = new QGroupBox(this);
    auto *form = new QFormLayout(inputs);
    for (int i = 0; i < KomandirInputCount; ++i) {
        edInputs[i] = NamedLineEdit(inputs, kInputs[i].Name);
        edInputs[i]->setAlignment(Qt::AlignRight);
        form->addRow(Tr(QString::fromUtf16(kInputs[i].Caption)), edInputs[i]);
        connect(edInputs[i], &QLineEdit::editingFinished, this, [this] { Recalc(); });
    }
    lbHint = new QLabel(Tr(QStringLiteral("дорога не может быть дольше длительности всей командировки")), inputs);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setStyleSheet(QStringLiteral("color: red"));
    form->addRow(lbHint);
    edSutoch = ShownNumberEdit(inputs, "edSutoch");
    edJilie = ShownNumberEdit(inputs, "edJilie");
    edProezd = ShownNumberEdit(inputs, "edProezd");
    edTotal = ShownNumberEdit(inputs, "edTotal");
    form->addRow(Tr(QStringLiteral("Суммарные суточные затраты")), edSutoch);
    form->addRow(Tr(QStringLiteral("Суммарная стоимость проживания")), edJilie);
    form->addRow(Tr(QStringLiteral("Стоимость проезда")), edProezd);
    form->addRow(Tr(QStringLiteral("Стоимость командировочных расходов")), edTotal);
    root->addWidget(inputs, 1);

    const TApplyCancel buttons = AddApplyCancel(this, root, [this] { ApplyClick(); });
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;

    // Must come before Fill, which reads the sums from FCalc.
    FCalc.Recalc();
    Fill();
}

// Redraws every field from FCalc, overwriting whatever was typed. Setting text from code doesn't
// emit editingFinished, so this doesn't start another Recalc.
void TfmKomandir::Fill()
{
    const TDopZatrati &d = FCalc.Line();
    edNumber->setText(d.NumberPrn);
    // A name that is blank in the dialog's language is replaced by what GetNameByLang returns.
    // Since StoreTexts saves whatever the field shows, that replacement becomes the line's name in
    // this language at the next successful Recalc.
    QString name = d.Name[FLang];
    if (name.trimmed().isEmpty())
        name = d.GetNameByLang(FLang);
    edName->setText(name);
    edNamePrn->setText(d.NameForPrint[FLang]);
    const TKomandirInputs in = FCalc.Inputs();
    for (int i = 0; i < KomandirInputCount; ++i)
        edInputs[i]->setText(Shown(in[i], kInputs[i].Whole));
    edSutoch->setText(Shown(FCalc.DailyAllowances(), false));
    edJilie->setText(Shown(FCalc.Lodging(), false));
    edProezd->setText(Shown(FCalc.Travel(), false));
    edTotal->setText(Shown(FCalc.Total(), false));
    lbHint->setVisible(FCalc.RoadLongerThanTrip());
}

void TfmKomandir::StoreTexts()
{
    TDopZatrati &d = FCalc.Line();
    d.Name[FLang] = edName->text();
    d.NameForPrint[FLang] = edNamePrn->text();
}

// Returns false at the first refused value, after reporting it, and leaves the typed text in the
// fields for correction.
bool TfmKomandir::Recalc()
{
    // All inputs are parsed into a local array first. If the fourth field is refused, the three
    // already read are dropped and FCalc has received none of them.
    TKomandirInputs values{};
    for (int i = 0; i < KomandirInputCount; ++i) {
        // Workers, days and trips are whole: "1,5" is refused, not carried
        // into the sums while the field shows it rounded.
        const QString text = edInputs[i]->text();
        if (!(kInputs[i].Whole ? ConvertWholeStr2(text, values[i]) : ConvertFloatStr2(text, values[i]))) {
            if (OnError)
                OnError(Tr(QStringLiteral("Ошибка при вводе параметра:")) + QStringLiteral(" \"") +
                        Tr(QString::fromUtf16(kInputs[i].Caption)) + QChar('"'));
            return false;
        }
    }
    // An empty message means the set of values was accepted; otherwise it is the text to show.
    if (const QString message = FCalc.SetInputs(values); !message.isEmpty()) {
        if (OnError)
            OnError(message);
        return false;
    }
    // The texts have to reach the line before Fill runs, or Fill would put the old ones back over
    // what was just typed.
    FCalc.Line().NumberPrn = edNumber->text();
    StoreTexts();
    FCalc.Recalc();
    Fill();
    return true;
}

// Recalculates once more, because applying from the keyboard can leave the focus in a field whose
// text has not been taken yet.
void TfmKomandir::ApplyClick()
{
    if (!Recalc())
        return;
    FApply = true;
    accept();
}

void TfmKomandir::keyPressEvent(QKeyEvent *event)
{
    if (ApplyCancelKey(this, event, [this] { ApplyClick(); }))
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Recalc())
            focusNextChild();
        // Enter is consumed even when a value is refused. Passed on to QDialog, it could press the
        // default button instead of moving between fields.
        return;
    default: QDialog::keyPressEvent(event);
    }
}

// Any mode other than kmEdit is treated as adding. On cancel both the list and index keep their
// values; on apply the whole list is assigned from the dialog's own, and index receives the
// dialog's current number.
bool fmKomandirDlg(QWidget *owner, TCollDopZatrati &list, double sumDoc, int lang, int mode, int &index,
                   int typeSmeta, const QString &nalogNames)
{
    TfmKomandir dialog(owner, list, sumDoc, lang, mode == kmEdit ? kmEdit : kmAdd, index, typeSmeta, nalogNames);
    dialog.exec();
    if (!dialog.Apply())
        return false;
    list.Assign(dialog.CollDopZat());
    index = dialog.CurNumber();
    return true;
}
