/*
 * Asks which printed form to use for a document and returns the choice as an index. The
 * constructor creates seven radio buttons, and FormShow then shows those that suit the document
 * type and the estimate's settings. One index, named by the pf constants, ties together the
 * buttons, their names and captions, and the result. SelectPrintDocument runs the dialog modally
 * and writes the choice back to the estimate's print options.
 */
#include "UfmSelectPrintDocument.h"

#include "Translation.h"
#include "UClassPrint.h"
#include "UClassSmetaDocument.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The print name of a document type in a language (1 Ukrainian, else
// Russian); empty for a type without one.
QString SelectPrintDocName(int typeDoc, int lang)
{
    if (typeDoc < 0 || typeDoc >= PrintDocCount)
        return QString();
    // The table holds two names per type, Russian first: type 3 uses entry 6, or entry 7 for
    // Ukrainian.
    return TipDocumentsNamePrint[2 * typeDoc + (lang == 1 ? 1 : 0)];
}

QString SelectPrintGuidance()
{
    return Tr(QStringLiteral("\"КНУ \"Постановление по обследованию\" №67 от 30.04.2022"));
}

} // namespace

TfmSelectPrintDocument::TfmSelectPrintDocument(QWidget *owner, int typeDoc, TSmetaDocument *smeta, int lang)
    : QDialog(owner), FTypeDoc(typeDoc), FSmt(smeta), FLang(lang)
{
    setObjectName(QStringLiteral("fmSelectPrintDocument"));
    setWindowTitle(Tr(QStringLiteral("Выбор печатного документа")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(Tr(QStringLiteral("Печатная форма")), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *buttons = new QVBoxLayout(group);
    buttons->setAlignment(Qt::AlignTop);
    // The order must match the pf constants, since FButtons is indexed by them and the index is
    // what callers receive.
    const char *names[7] = {"rbtnCurrentDoc", "rbtnDogPrice", "btDoc2PForSMR", "rbtnProverka",
                            "rbtn2P_3Na",     "rbtn3POP",     "rbtnObmer"};
    const char *captions[7] = {"",
                               "Договорная цена",
                               "Смета от СМР по форме 2-П",
                               "Смета по форме 2-П (проверочная)",
                               "Смета по форме 3-На (ДСТУ-Н Б Д.1.1-8:2008)",
                               "Смета по форме 3-П (упрощенная)",
                               ""};
    for (int i = 0; i < 7; ++i) {
        auto *b = new QRadioButton(group);
        b->setObjectName(QString::fromLatin1(names[i]));
        // The two empty captions are filled elsewhere: the first below in this constructor, the
        // last in FormShow.
        if (*captions[i])
            b->setText(Tr(QString::fromUtf8(captions[i])));
        b->installEventFilter(this);
        buttons->addWidget(b);
        FButtons[i] = b;
    }
    layout->addWidget(group);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(Tr(QStringLiteral("Применить (F2)")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setDefault(true);
    auto *exit = box->addButton(Tr(QStringLiteral("Отмена (ESC)")), QDialogButtonBox::RejectRole);
    exit->setObjectName(QStringLiteral("btExit"));
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(box);
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { Confirm(); });

    FButtons[pfCurrentDoc]->setText(SelectPrintDocName(typeDoc, lang));
    // Ticked before FormShow, which may move the tick to another button; in the same group this
    // one then clears itself.
    FButtons[pfCurrentDoc]->setChecked(true);
    FormShow();
}

void TfmSelectPrintDocument::FormShow()
{
    // Starts at 1, so the current-document button stays visible unless a case below hides it.
    for (int i = 1; i < 7; ++i)
        FButtons[i]->setVisible(false);
    FButtons[pfDogPrice]->setVisible(true);
    // The second form names the document in the interface's language.
    const int ui = CurrentLanguage() == QLatin1String("uk") ? 1 : 0;
    const QString obmer = SelectPrintDocName(FTypeDoc, ui) + QStringLiteral(" (") + SelectPrintGuidance() +
                          QLatin1Char(')');
    switch (FTypeDoc) {
    case 0:
        FButtons[pfObmer]->setVisible(true);
        FButtons[pfDogPrice]->setVisible(false);
        FButtons[pfObmer]->setText(obmer);
        break;
    case 1: {
        // Without an estimate the kind is -1, which fits neither test, so only the current
        // document and the contract price are offered.
        const int kind = FSmt ? FSmt->GetSmetaKind() : -1;
        FButtons[pfProverka]->setVisible(kind > 0);
        FButtons[pf2P3Na]->setVisible(kind == 0);
        FButtons[pf3POP]->setVisible(kind == 0);
        FButtons[pfObmer]->setVisible(kind == 0);
        FButtons[pf3POP]->setText(Tr(QStringLiteral("Смета по приложению 4")) + QStringLiteral(" (") +
                                  SelectPrintGuidance() + QLatin1Char(')'));
        FButtons[pfObmer]->setText(obmer);
        break;
    }
    case 2: {
        // Again -1 without an estimate, which hides both calculation-dependent forms.
        const int calc = FSmt ? FSmt->GetTypeCalc3P() : -1;
        FButtons[pf3POP]->setVisible(calc == 1 || calc == 3);
        FButtons[pfObmer]->setVisible(calc == 1 || calc == 3);
        FButtons[pfObmer]->setText(obmer);
        break;
    }
    case 3: {
        const int dstu = FSmt ? FSmt->GetTypeDSTU() : 0;
        // Values 1 to 5 hide the current document: 3 hides it, while 0, also used without an
        // estimate, keeps it.
        FButtons[pfCurrentDoc]->setVisible(dstu < 1 || dstu > 5);
        FButtons[pfDoc2PForSMR]->setVisible(true);
        // The tick has to move because the default button may just have been hidden, and Choice
        // looks at ticks, not at visibility.
        FButtons[pfDoc2PForSMR]->setChecked(true);
        break;
    }
    case 9:
        FButtons[pfDogPrice]->setVisible(false);
        break;
    default:
        break;
    }
}

// Returns the index of the ticked button, or -1 when none is ticked.
int TfmSelectPrintDocument::Choice() const
{
    for (int i = 0; i < 7; ++i)
        if (FButtons[i]->isChecked())
            return i;
    return -1;
}

QRadioButton *TfmSelectPrintDocument::Button(int choice) const
{
    return choice >= 0 && choice < 7 ? FButtons[choice] : nullptr;
}

// The shared end of the button, the F2 key and the double click.
void TfmSelectPrintDocument::Confirm() { accept(); }

// Watches the radio buttons. The first click of a pair ticks the button, so by the time of the
// double click it is normally checked; on an unchecked one the event passes through.
bool TfmSelectPrintDocument::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the selected form confirms it.
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto *b = qobject_cast<QRadioButton *>(watched); b && b->isChecked()) {
            Confirm();
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

int SelectPrintDocument(QWidget *owner, int typeDoc, TSmetaDocument *smeta, bool &designer, int lang)
{
    TfmSelectPrintDocument dialog(owner, typeDoc, smeta, lang);
    // Cancelling returns -1 and leaves both the print options and designer untouched.
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    const int choice = dialog.Choice();
    // Each accepted choice rewrites the flag, so picking another form clears an earlier
    // contract-price choice.
    if (smeta)
        if (TPrintDoc *print = smeta->getCurrentPrintOpt())
            print->IsDogovorPrice = choice == pfDogPrice;
    designer = false;
    return choice;
}
