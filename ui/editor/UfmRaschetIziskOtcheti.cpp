/*
 * Edits the report line of a private copy of the caller's cost list. A finished edit, a choice or
 * a tick goes from the widget's signal to a small handler, which passes its write to Change;
 * Change runs it, reports an error, and calls Fill to read the line back into the widgets. So
 * after each such change the dialog shows what the line holds, not what was typed. FFilling keeps
 * the signals raised by that refill from counting as new edits. The number and the print caption
 * bypass this path and are written directly.
 */
#include "UfmRaschetIziskOtcheti.h"

#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UConstStr.h"
#include "UDopzatDialogControls.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Parameter names and prefixes as they are passed to the report functions; the letter К is
// Cyrillic, so a Latin K typed here would no longer match. The trailing underscore matters: "К1"
// is the single geology box, while "К1_" is the prefix of the geodesy radio group.
const QString kK1 = QStringLiteral("К1");
const QString kK2 = QStringLiteral("К2");
const QString kK2_1 = QStringLiteral("К2_1");
const QString kK2_2 = QStringLiteral("К2_2");
const QString kGroupK1 = QStringLiteral("К1_");
const QString kGroupK3 = QStringLiteral("К3_");

// Each button gets its index in items as its id, and that id is later handed to GroupChosen as the
// item number. Reordering the captions would therefore change which item a choice stores. The
// button group is a child of the group box, so the returned pointer stays valid as long as the
// page does.
QButtonGroup *RadioGroup(QWidget *parent, QVBoxLayout *into, const char *name, const QString &caption,
                         const QStringList &items)
{
    auto *box = new QGroupBox(Tr(caption), parent);
    box->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(Tr(items[i]), box);
        radio->setObjectName(QLatin1String(name) + QString::number(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    into->addWidget(box);
    return group;
}

// The notes of the price tables are long: broken into lines at blanks.
QString Wrapped(const QString &text, int width = 90)
{
    QString out;
    int line = 0;
    // Splitting with empty parts skipped turns a run of blanks into one separator and drops blanks
    // at either end.
    for (const QString &word : text.split(QChar(' '), Qt::SkipEmptyParts)) {
        // The 1 counts the blank before the word. With 85 characters on the line and a width of
        // 90, a word of 4 gives 90 and stays, while a word of 5 gives 91 and starts a new line. A
        // word longer than the width is never cut; it takes a line of its own.
        if (line > 0 && line + 1 + word.size() > width) {
            out += QChar('\n');
            line = 0;
        } else if (line > 0) {
            out += QChar(' ');
            ++line;
        }
        out += word;
        line += word.size();
    }
    return out;
}

QCheckBox *Box(QWidget *parent, QVBoxLayout *into, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(Wrapped(Tr(caption)), parent);
    box->setObjectName(QLatin1String(name));
    into->addWidget(box);
    return box;
}

// An item number without a button gives a null pointer here, and the current selection is then
// left as it was.
void Check(QButtonGroup *group, int item)
{
    if (QAbstractButton *b = group->button(item))
        b->setChecked(true);
}

} // namespace

// A type other than 1 selects geodesy and a lang other than 1 becomes 0, so FLang is 0 or 1
// wherever it indexes NameForPrint.
TfmRaschetIziskOtcheti::TfmRaschetIziskOtcheti(QWidget *owner, int type, int lang, const TCollDopZatrati &source,
                                               TSmetaDocument *smeta)
    : QDialog(owner), FTypeRaschet(type == 1 ? otGeolog : otGeodez), FCurDoc(smeta), FLang(lang == 1 ? 1 : 0),
      FCollDopzatTemp(std::make_unique<TCollDopZatrati>())
{
    setObjectName(QStringLiteral("fmRaschetIziskOtcheti"));
    OnError = [](const QString &text) { QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR); };
    FCollDopzatTemp->Assign(source);
    // Taken only after Assign has filled the copy, since the line is looked up there. FDopZat owns
    // nothing: it depends on FCollDopzatTemp, which must not be replaced or reassigned while the
    // dialog is in use.
    FDopZat = &OtchetLine(*FCollDopzatTemp, FTypeRaschet);
    setWindowTitle(Tr(FTypeRaschet == otGeolog ? QStringLiteral("Составлением инженерно-геологических отчетов")
                                              : QStringLiteral("Составлением программы инженерно-геодезических изысканий ")));

    auto *root = new QVBoxLayout(this);
    auto *head = new QFormLayout;
    edNumber = NamedLineEdit(this, "edNumber");
    edNamePrn = NamedLineEdit(this, "edNamePrn");
    head->addRow(Tr(QStringLiteral("Расчет  №")), edNumber);
    head->addRow(Tr(QStringLiteral("Подпись")), edNamePrn);
    root->addLayout(head);

    // Both pages are built whatever the type is, so the connections below need no null checks.
    // Only the page of the current type is shown, and Fill writes to that one alone. The order of
    // addWidget fixes the page numbers: geodesy 0, geology 1.
    pcPages = new QStackedWidget(this);
    auto *geodez = new QWidget(pcPages);
    geodez->setObjectName(QStringLiteral("tsGeodez"));
    auto *gd = new QVBoxLayout(geodez);
    auto *gdForm = new QFormLayout;
    edProgCount = NamedLineEdit(geodez, "edProgCount");
    edOtchCount = NamedLineEdit(geodez, "edOtchCount");
    gdForm->addRow(Tr(QStringLiteral("Количество программ изысканий, шт")), edProgCount);
    gdForm->addRow(Tr(QStringLiteral("Количество отчетов, шт")), edOtchCount);
    gd->addLayout(gdForm);
    rgK1 = RadioGroup(geodez, gd, "rgK1", QStringLiteral("Коэффициенты к категории сложности"),
                      {QStringLiteral("1 - I и II - категории"), QStringLiteral("1,15 - III - категория "),
                       QStringLiteral("1,25 - IV и V - категории ")});
    chK2 = Box(geodez, gd, "chK2",
               QStringLiteral("При составлении взамен программ (проектов производства) изысканий кратких технических "
                              "предписаний (без согласования их с заказчиками) к соответствующим ценам § 1 и 2 "
                              "применяется коэффициент 0,5"));
    rgGeodK3 = RadioGroup(geodez, gd, "rgGeodK3",
                          QStringLiteral("Оформление разрешений организации, выполняющей изыскания"),
                          {QStringLiteral("1,0 - нет коэффициента"),
                           QStringLiteral("1,2 - при стоимости изысканий до 2 тыс. руб.;"),
                           QStringLiteral("1,15 - при стоимости изысканий св. 2 до 5 тыс. руб.;"),
                           QStringLiteral("1,1 - при стоимости изысканий св. 5 тыс. руб.")});
    gd->addStretch(1);
    pcPages->addWidget(geodez);

    auto *geolog = new QWidget(pcPages);
    geolog->setObjectName(QStringLiteral("tsGeolog"));
    auto *gl = new QVBoxLayout(geolog);
    auto *glForm = new QFormLayout;
    edGeolCount = NamedLineEdit(geolog, "edGeolCount");
    glForm->addRow(Tr(QStringLiteral("Количество отчетов, шт")), edGeolCount);
    gl->addLayout(glForm);
    chK1 = Box(geolog, gl, "chK1",
               QStringLiteral("При составлении отчета с использованием топографогеодезических материалов "
                              "ограниченного пользования (кроме материалов для служебного пользования) к ценам "
                              "следует применять коэффициент 1,1"));
    chK2_1 = Box(geolog, gl, "chK2_1",
                 QStringLiteral("При сдаче отчета  в геологические фонды к ценам  применяется коэффициент  1,3"));
    chK2_2 = Box(geolog, gl, "chK2_2",
                 QStringLiteral("в случае утверждения запасов стройматериалов или подземных вод в ТКЗ или ГКЗ - "
                                "коэффициент 1,6"));
    rgGeolK3 = RadioGroup(geolog, gl, "rgGeolK3", QStringLiteral("Примечание п. 4 к табилце "),
                          {QStringLiteral("1,0 - район категории сложности"),
                           QStringLiteral("1,2 - район II категории сложности"),
                           QStringLiteral("1,3 - район III категорий сложности")});
    gl->addStretch(1);
    pcPages->addWidget(geolog);
    pcPages->setCurrentIndex(FTypeRaschet == otGeolog ? 1 : 0);
    root->addWidget(pcPages, 1);

    // Change ends in Fill, which rewrites both text fields from the line. The text must therefore
    // be in the line before another widget triggers a change, or the refill would replace it with
    // the old value.
    connect(edNumber, &QLineEdit::editingFinished, this, [this] { FDopZat->NumberPrn = edNumber->text(); });
    connect(edNamePrn, &QLineEdit::editingFinished, this,
            [this] { FDopZat->NameForPrint[FLang] = edNamePrn->text(); });
    // П1 serves both pages: the number of reports in geology, the number of programmes in geodesy.
    // П2 is used by geodesy alone, for its reports.
    connect(edGeolCount, &QLineEdit::editingFinished, this,
            [this] { CountChanged(edGeolCount, QStringLiteral("П1")); });
    connect(edProgCount, &QLineEdit::editingFinished, this,
            [this] { CountChanged(edProgCount, QStringLiteral("П1")); });
    connect(edOtchCount, &QLineEdit::editingFinished, this,
            [this] { CountChanged(edOtchCount, QStringLiteral("П2")); });
    // Choosing another button toggles two of them, the old one off and the new one on. Reacting
    // only to the second gives one write per choice.
    connect(rgK1, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            GroupChosen(kGroupK1, id);
    });
    connect(rgGeodK3, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            GroupChosen(kGroupK3, id);
    });
    // This group shares the prefix К3_ with the geodesy group above; the calculation type that
    // GroupChosen passes along is what tells the two apart.
    connect(rgGeolK3, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            GroupChosen(kGroupK3, id);
    });
    connect(chK1, &QCheckBox::toggled, this, [this](bool on) { BoxToggled(chK1, kK1, on); });
    connect(chK2, &QCheckBox::toggled, this, [this](bool on) { BoxToggled(chK2, kK2, on); });
    connect(chK2_1, &QCheckBox::toggled, this, [this](bool on) { BoxToggled(chK2_1, kK2_1, on); });
    connect(chK2_2, &QCheckBox::toggled, this, [this](bool on) { BoxToggled(chK2_2, kK2_2, on); });

    const TApplyCancel buttons = AddApplyCancel(this, root, [this] { ApplyClick(); });
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;
    setMinimumWidth(600);
    // Must come last, because it needs the widgets to exist. The signals are already connected by
    // now, and FFilling keeps this first fill from writing to the line.
    Fill();
}

// Defined here and not in the header, where TCollDopZatrati is only declared: the unique_ptr needs
// the complete type to delete the copy.
TfmRaschetIziskOtcheti::~TfmRaschetIziskOtcheti() = default;

// Loads the line into the visible page. It runs once at the end of construction and again after
// each change, successful or not.
void TfmRaschetIziskOtcheti::Fill()
{
    // setChecked emits toggled signals just as a click does. Without this flag the handlers would
    // write to the line halfway through the fill and start another fill from inside this one.
    FFilling = true;
    edNumber->setText(FDopZat->NumberPrn);
    edNamePrn->setText(FDopZat->NameForPrint[FLang]);
    // A count that is absent or stored as 0 is shown as 1. This affects the display alone; nothing
    // is written to the line. Reading goes through DzName, whereas CountChanged writes with the
    // bare name.
    auto count = [this](const QString &var) {
        double value = 0;
        if (!FDopZat->GetValueItemParam(DzName(var), value) || value == 0)
            value = 1;
        return FormatFloat(QStringLiteral("#0.##"), value);
    };
    if (FTypeRaschet == otGeolog) {
        edGeolCount->setText(count(QStringLiteral("П1")));
        chK1->setChecked(OtchetBox(*FDopZat, kK1));
        chK2_1->setChecked(OtchetBox(*FDopZat, kK2_1));
        chK2_2->setChecked(OtchetBox(*FDopZat, kK2_2));
        Check(rgGeolK3, OtchetGroupItem(*FDopZat, kGroupK3));
    } else {
        edProgCount->setText(count(QStringLiteral("П1")));
        edOtchCount->setText(count(QStringLiteral("П2")));
        Check(rgK1, OtchetGroupItem(*FDopZat, kGroupK1));
        chK2->setChecked(OtchetBox(*FDopZat, kK2));
        Check(rgGeodK3, OtchetGroupItem(*FDopZat, kGroupK3));
    }
    FFilling = false;
}

// The common path of the count, group and box handlers. The change runs at once, before this
// method returns.
void TfmRaschetIziskOtcheti::Change(const std::function<void()> &change)
{
    // A signal that comes from Fill itself describes what the line already holds, so it is
    // dropped.
    if (FFilling)
        return;
    try {
        change();
    } catch (const std::exception &e) {
        // OnError is public and may be replaced or cleared by the owner. When it is empty the
        // message is lost, but the refill below still takes place.
        if (OnError)
            OnError(QString::fromUtf8(e.what()));
    }
    // Runs after a failure too: a refused number or tick is replaced by the value still stored in
    // the line.
    Fill();
}

void TfmRaschetIziskOtcheti::CountChanged(QLineEdit *edit, const QString &var)
{
    Change([this, edit, var] {
        double value = 0;
        // Text that does not parse stops at the first test and never reaches the line. A value the
        // line refuses takes the same exit, so both cases give the same message, thrown for Change
        // to show.
        if (!ConvertFloatStr3(edit->text(), value) || !FDopZat->SetValueItemParam(var, value))
            throw EPIRExceptions(Tr(QStringLiteral("Ошибка при установки значения!")));
    });
}

void TfmRaschetIziskOtcheti::GroupChosen(const QString &prefix, int item)
{
    Change([this, prefix, item] { SetOtchetGroup(*FDopZat, FTypeRaschet, prefix, item); });
}

void TfmRaschetIziskOtcheti::BoxToggled(QCheckBox *, const QString &var, bool on)
{
    Change([this, var, on] { SetOtchetBox(*FDopZat, FTypeRaschet, var, on); });
}

// The two texts are copied again because this can be called from the keyboard while a field still
// has the focus and its editingFinished has not fired. FApply is set nowhere else, so closing the
// dialog in another way leaves it false.
void TfmRaschetIziskOtcheti::ApplyClick()
{
    FDopZat->NumberPrn = edNumber->text();
    FDopZat->NameForPrint[FLang] = edNamePrn->text();
    FApply = true;
    accept();
}

void TfmRaschetIziskOtcheti::keyPressEvent(QKeyEvent *event)
{
    // Only keys that the helper does not take go on to QDialog, whose own handling closes the
    // dialog on Esc and presses the default button on Enter.
    if (!ApplyCancelKey(this, event, [this] { ApplyClick(); }))
        QDialog::keyPressEvent(event);
}
