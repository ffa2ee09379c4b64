/*
 * Shows the modal print settings dialog and turns what the user typed into a copy count, a page
 * list and the odd or even choice. AnalysisPos parses the list, both when the print button checks
 * it and when the caller fetches it through Nums. TUpDown keeps its own position and writes it
 * into the copies box, while typed text reaches that position only through e_countExit or
 * btnPrintClick. Callers read Apply after the dialog closes: showEvent clears it and btnPrintClick
 * sets it once the checks have passed, so a dialog that is shown again starts unconfirmed.
 */
#include "UfmPrint.h"

#include "Translation.h"
#include "UConstStr.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Cuts one item after another off the front of the text and picks the case by the number of minus
// signs in it. With pageCount 5, "1,2,3-10" gives 1, 2, 3, 4, 5. A lone number is taken as typed
// and is not held to pageCount, so "99" is still added for a document of five pages.
bool AnalysisPos(const QString &text, TArrInt &arr, int32_t pageCount)
{
    arr.clear();
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(QChar(','));
        const QString item = (comma < 0 ? rest : rest.left(comma)).trimmed();
        // A comma at the very end leaves an empty rest and ends the loop, so "5," reads the same
        // as "5".
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
        const qsizetype minus = item.count(QChar('-'));
        if (minus == 0) {
            int n = 0;
            if (!Str_is_int(item, n))
                return false;
            arr.push_back(n);
        } else if (minus == 1) {
            const qsizetype at = item.indexOf(QChar('-'));
            int first = 0;
            int last = 0;
            if (!Str_is_int(item.left(at), first) || !Str_is_int(item.mid(at + 1), last))
                return false;
            // Numbers past the document's last page would print nothing.
            const int64_t end = std::min<int64_t>(last, pageCount);
            // The counter is 64 bits wide, so stepping past an end equal to the largest 32-bit
            // number ends the loop instead of overflowing.
            for (int64_t n = first; n <= end; ++n)
                arr.push_back(static_cast<int32_t>(n));
        } else {
            // Two or more minus signs, as in "1-2-3", are neither a number nor a range.
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

TUpDown::TUpDown(QWidget *owner, QLineEdit *associate, int min, int max)
    : QWidget(owner), FAssociate(associate), FMin(min), FMax(max), FPosition(min)
{
    FUp = new QToolButton(this);
    FUp->setObjectName(QStringLiteral("btnUp"));
    FUp->setArrowType(Qt::UpArrow);
    FDown = new QToolButton(this);
    FDown->setObjectName(QStringLiteral("btnDown"));
    FDown->setArrowType(Qt::DownArrow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *b : {FUp, FDown}) {
        b->setAutoRepeat(true);
        // The arrows take no focus, so clicking them while the copies box is being edited does not
        // make the box lose focus and does not start the check in TfmPrint::eventFilter.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    // The step starts from the stored position and is clamped there, so at the maximum an arrow
    // leaves the number as it is, yet OnClick is still called.
    QObject::connect(FUp, &QToolButton::clicked, this, [this] {
        SetPosition(FPosition + 1);
        if (OnClick)
            OnClick();
    });
    QObject::connect(FDown, &QToolButton::clicked, this, [this] {
        SetPosition(FPosition - 1);
        if (OnClick)
            OnClick();
    });
    SetPosition(min);
}

// std::clamp in SetPosition needs a minimum that is not above the maximum, so a reversed range
// shrinks to its minimum: SetRange(5, 2) holds the position at 5.
void TUpDown::SetRange(int min, int max)
{
    FMin = min;
    FMax = std::max(min, max);
    SetPosition(FPosition);
}

// Rewrites the edit even when the position does not change, which replaces whatever was typed
// there.
void TUpDown::SetPosition(int position)
{
    FPosition = std::clamp(position, FMin, FMax);
    if (FAssociate)
        FAssociate->setText(QString::number(FPosition));
}

// ---------------------------------------------------------------------------

TfmPrint::TfmPrint(QWidget *owner, int pageCount) : QDialog(owner), FPageCount(pageCount)
{
    setObjectName(QStringLiteral("fmPrint"));

    lblCopies = new QLabel(this);
    lblCopies->setObjectName(QStringLiteral("lblCopies"));
    lblDiapason = new QLabel(this);
    lblDiapason->setObjectName(QStringLiteral("lblDiapason"));
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    e_count = new QLineEdit(this);
    e_count->setObjectName(QStringLiteral("e_count"));
    e_count->setMaximumWidth(60);
    UpDown1 = new TUpDown(this, e_count, MinCopies, MaxCopies);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    e_count->setText(QStringLiteral("1"));
    // Focus leaving the box is seen through eventFilter, which posts e_countExit.
    e_count->installEventFilter(this);

    gbPages = new QGroupBox(this);
    gbPages->setObjectName(QStringLiteral("gbPages"));
    lblHint = new QLabel(gbPages);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    rbtn_All = new QRadioButton(gbPages);
    rbtn_All->setObjectName(QStringLiteral("rbtn_All"));
    rbtn_All->setChecked(true);
    rbtn_Curent = new QRadioButton(gbPages);
    rbtn_Curent->setObjectName(QStringLiteral("rbtn_Curent"));
    rbtn_Nums = new QRadioButton(gbPages);
    rbtn_Nums->setObjectName(QStringLiteral("rbtn_Nums"));
    e_nums = new QLineEdit(gbPages);
    e_nums->setObjectName(QStringLiteral("e_nums"));
    e_nums->setEnabled(false);
    // The clicked signal comes from a click and not from setChecked, so PagesClick can set the
    // buttons without calling itself again.
    for (QRadioButton *b : {rbtn_All, rbtn_Curent, rbtn_Nums})
        QObject::connect(b, &QRadioButton::clicked, this, [this, b] { PagesClick(b); });

    chbox_PrintBad = new QCheckBox(this);
    chbox_PrintBad->setObjectName(QStringLiteral("chbox_PrintBad"));
    cbox_Diapason = new QComboBox(this);
    cbox_Diapason->setObjectName(QStringLiteral("cbox_Diapason"));

    btnPrint = new QPushButton(this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] {
        Apply = false;
        reject();
    });
    // The shortcuts click the button instead of accepting the dialog, so they pass the same checks
    // as the mouse.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_P)})
        QObject::connect(new QShortcut(key, this), &QShortcut::activated, btnPrint, &QPushButton::click);

    auto *copies = new QHBoxLayout;
    copies->addWidget(lblCopies);
    copies->addWidget(e_count);
    copies->addWidget(UpDown1);
    copies->addStretch();

    auto *pages = new QGridLayout(gbPages);
    pages->addWidget(rbtn_All, 0, 0);
    pages->addWidget(rbtn_Curent, 1, 0);
    pages->addWidget(rbtn_Nums, 2, 0);
    pages->addWidget(e_nums, 2, 1);
    pages->addWidget(lblHint, 3, 0, 1, 2);
    pages->setColumnStretch(1, 1);

    auto *range = new QHBoxLayout;
    range->addWidget(lblDiapason);
    range->addWidget(cbox_Diapason, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(copies);
    layout->addWidget(gbPages);
    layout->addLayout(range);
    layout->addWidget(chbox_PrintBad);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);

    // Must come after the widgets are created, since it sets their texts and fills the list.
    FormCreate();
    setMinimumWidth(380);
}

TfmPrint::~TfmPrint() = default;

void TfmPrint::FormCreate()
{
    setWindowTitle(Tr(QStringLiteral("Параметры печати")));
    lblCopies->setText(Tr(QStringLiteral("Количество копий")));
    lblDiapason->setText(Tr(QStringLiteral("Вывести на печать")));
    gbPages->setTitle(Tr(QStringLiteral("Страницы")));
    lblHint->setText(Tr(QStringLiteral(
        "Введите номера и/или диапазоны позиций, разделенные запятыми. Например 1,2,3-10")));
    rbtn_All->setText(Tr(QStringLiteral("все")));
    rbtn_Curent->setText(Tr(QStringLiteral("текущая")));
    rbtn_Nums->setText(Tr(QStringLiteral("номера")));
    btnPrint->setText(Tr(QStringLiteral("Печать")));
    btnCancel->setText(Tr(QStringLiteral("Отмена")));
    chbox_PrintBad->setText(Tr(QStringLiteral("Постраничная печать")));
    // Cleared first so that another call would not double the entries. The order of the entries is
    // the meaning of Diapason(), which returns the bare index.
    cbox_Diapason->clear();
    cbox_Diapason->addItems({Tr(QStringLiteral("Все страницы")), Tr(QStringLiteral("Нечетные страницы")),
                             Tr(QStringLiteral("Четные страницы"))});
    cbox_Diapason->setCurrentIndex(0);
}

// The range is tested only after the text has parsed, so "0" and "1001" are refused like a word.
// On false the value in copies must not be used.
bool TfmPrint::ReadCopies(const QString &text, int &copies)
{
    return Str_is_int(text, copies) && copies >= MinCopies && copies <= MaxCopies;
}

int TfmPrint::Copies() const
{
    int copies = 0;
    return ReadCopies(e_count->text(), copies) ? copies : 1;
}

int TfmPrint::Diapason() const
{
    return cbox_Diapason->currentIndex();
}

int TfmPrint::Pages() const
{
    return rbtn_Nums->isChecked() ? 2 : rbtn_Curent->isChecked() ? 1 : 0;
}

// Reads the box whichever page choice is set, so Pages() has to be asked first. The result of the
// parse is ignored here: "1,2,x" would give 1 and 2, but btnPrintClick does not confirm such a
// list while "номера" is chosen.
TArrInt TfmPrint::Nums() const
{
    TArrInt nums;
    AnalysisPos(e_nums->text(), nums, FPageCount);
    return nums;
}

bool TfmPrint::PrintBad() const
{
    return chbox_PrintBad->isChecked();
}

// Clearing the flag on show also covers closing by Esc or the window frame, which do not run the
// cancel button's handler.
void TfmPrint::showEvent(QShowEvent *event)
{
    Apply = false;
    QDialog::showEvent(event);
}

bool TfmPrint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == e_count && event->type() == QEvent::FocusOut) {
        // Only a move to another control of the dialog leaves the box: not
        // a message box or another window taking the focus, and not the
        // buttons, which check the count themselves (checking here as well
        // would show the message twice or swallow the click).
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Qt has already moved the focus when it sends FocusOut, so this is the widget that
        // receives it.
        const QWidget *next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next && isAncestorOf(next) &&
            next != btnPrint && next != btnCancel) {
            // The check waits for the event loop because it may open a message box and set the
            // focus back, which must not happen in the middle of a focus change. By then the
            // dialog may be hidden, hence the visibility test.
            QPointer<TfmPrint> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && self->isVisible())
                    self->e_countExit();
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps the list box enabled exactly while "номера" is chosen; btnPrintClick relies on this to
// decide whether the list is checked.
void TfmPrint::PagesClick(QRadioButton *button)
{
    for (QRadioButton *b : {rbtn_All, rbtn_Curent, rbtn_Nums})
        b->setChecked(b == button);
    e_nums->setEnabled(button == rbtn_Nums);
    if (button == rbtn_Nums)
        e_nums->setFocus();
}

void TfmPrint::e_countExit()
{
    int copies = 0;
    if (ReadCopies(e_count->text(), copies)) {
        // Brings the stored position to the typed number, so the next arrow click counts on from
        // it: after typing 20, up gives 21.
        UpDown1->SetPosition(copies);
        return;
    }
    QVMessageBox(Tr(QStringLiteral("Ошибка при вводе количества копий")), ProgramName, MB_OK | MB_ICONERROR);
    e_count->setFocus();
    e_count->selectAll();
}

// Enter and the shortcuts can get here without the copies box losing focus, so the count is
// checked again. Each failed check returns before Apply is set and leaves the dialog open with the
// focus on the wrong entry. The numbers parsed here are dropped; the caller gets them from Nums().
void TfmPrint::btnPrintClick()
{
    TArrInt nums;
    if (e_nums->isEnabled() && !AnalysisPos(e_nums->text(), nums, FPageCount)) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе номеров страниц!")), ProgramName, MB_OK | MB_ICONERROR);
        e_nums->setFocus();
        return;
    }
    int copies = 0;
    if (!ReadCopies(e_count->text(), copies)) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе количества копий")), ProgramName, MB_OK | MB_ICONERROR);
        e_count->setFocus();
        e_count->selectAll();
        return;
    }
    UpDown1->SetPosition(copies);
    Apply = true;
    accept();
}
