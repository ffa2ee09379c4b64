/*
 * Runs the modal editor of one act on a working copy, FAct, and copies it into the opened act on
 * saving. Typed sums and texts of an execution stay in the boxes until CommitExec moves the
 * changed ones into FAct; RecalcExecutions then recalculates the list and loads the boxes again.
 * FCurExec points at the execution on show, and FLoading keeps signals raised by loading from
 * being taken for typing. A timer compares the copy with the opened act to enable the actions.
 * Typed values must be committed before another execution is loaded, or they are lost.
 */
#include "UfmAct.h"

#include "Translation.h"
#include "UActRules.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDogovorCena.h"
#include "UClassSmeta.h"
#include "UConstStr.h"
#include "UProjectSeam.h"
#include "UfmExecutionAdd.h"
#include "RegionalSettings.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The table is made on the first call, so it can be filled before a window exists and whatever the
// order in which static objects are set up. Callers get a reference to the one table and may write
// to it.
TActSlots &ActSlots()
{
    static TActSlots table;
    return table;
}

namespace {

// The date a date box shows for "no date".
const QDate ActNoDate(100, 1, 1);

// A date box whose date is picked from its calendar only.
class TActDateEdit : public QDateEdit {
public:
    explicit TActDateEdit(QWidget *parent) : QDateEdit(parent)
    {
        setCalendarPopup(true);
        setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Set before the date below: the default minimum of a date box lies in 1752, and ActNoDate
        // would be out of range.
        setMinimumDate(ActNoDate);
        // Qt shows this text in place of the minimum date, so a box that holds ActNoDate looks
        // blank.
        setSpecialValueText(QStringLiteral(" "));
        setDate(ActNoDate);
    }

protected:
    // F4 and Alt+Down open the calendar, and Tab, Backtab, Escape, Return and Enter keep their
    // usual work. Other keys are ignored and pass on to the parent, so digits and plain arrows
    // cannot alter the date.
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool popup = event->key() == Qt::Key_F4 ||
                           (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
        const bool moves = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
                           event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                           event->key() == Qt::Key_Enter;
        if (popup || moves)
            QDateEdit::keyPressEvent(event);
        else
            event->ignore();
    }
    // Scrolling over the box must not change its date, which for an execution would also raise a
    // question.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }
};

// An invalid value, or one not later than ActNoDate, is shown as the blank date.
void ActShowDate(QDateEdit *box, const QDateTime &value)
{
    box->setDate(value.isValid() && value.date() > ActNoDate ? value.date() : ActNoDate);
}

// The date of a box; a stored date-time of the same day keeps its time.
QDateTime ActBoxDate(const QDateEdit *box, const QDateTime &stored)
{
    // Keeping the time means that committing an untouched box does not alter the stored value.
    // With 5 March 14:30 stored, a box on 5 March gives 14:30 back, while one moved to 6 March
    // gives midnight.
    const QDate day = box->date();
    if (day <= ActNoDate)
        return QDateTime();
    if (stored.isValid() && stored.date() == day)
        return stored;
    return QDateTime(day, QTime(0, 0));
}

QString ActSumText(double value) { return FormatFloat(QStringLiteral("#0.00"), value); }

// A sum typed with two decimals at most; the regional separator, "." or
// ",". An empty box counts as 0.
class TActSumValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // The separators are unified in a copy, so the text in the box keeps the one the user
        // typed.
        QString text = input;
        text.replace(TRegionalSettings::Current().DecimalSeparator, QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        // Digits may be missing on either side of the point while typing goes on: "12.", ".5" and
        // "-12.34" pass, "12.345" does not.
        static const QRegularExpression whole(QStringLiteral("^-?\\d*(\\.\\d{0,2})?$"));
        if (!whole.match(text).hasMatch())
            return Invalid;
        // A lone minus may be typed but is not yet a number. As the input is then not acceptable,
        // editingFinished is held back and no recalculation starts from it.
        return text == QStringLiteral("-") ? Intermediate : Acceptable;
    }
};

// Text that cannot be converted counts as 0, so a caller cannot tell it from a typed zero. Where
// that matters, as with the percentage, ConvertFloatStr3 is called directly.
double ActBoxValue(const QLineEdit *edit)
{
    double value = 0;
    if (!ConvertFloatStr3(edit->text(), value))
        return 0;
    return value;
}

void ActSetBaseColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    // Boxes are coloured again on each load, so a palette that already fits is left alone.
    if (p.color(QPalette::Base) == colour)
        return;
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

bool ActTextModified(const QPlainTextEdit *memo) { return memo->document()->isModified(); }

QString ActMessageCaption() { return Tr(ProgramName); }

} // namespace

// ---------------------------------------------------------------------------

TfmAct1::TfmAct1(QWidget *owner, const QString &nalogNameCurrent, TCollDopZatrati *nalogDz, ISmeta *smeta,
                 TCollSmetaDocument *proj, int lang, TActTotal *act)
    : TGuardedDialog(owner), FProj(proj), FSmeta(smeta), FLang(lang), FOrigAct(act),
      FAct(std::make_unique<TActTotal>()),
      NalogDz(nalogDz), NalogNameCurrent(nalogNameCurrent)
{
    setObjectName(QStringLiteral("fmAct1"));
    setWindowTitle(Tr(QStringLiteral("Акт выполненных работ")));
    // Edits go to this copy; the opened act stays as it was until SaveAct copies it back.
    FAct->Assign(*FOrigAct);
    // Every way out asks while the act differs from the one it was opened
    // on; Yes saves it into the document.
    CloseGuard().SetRules({[this] {
                               // Pending input is moved into the copy before the comparison, so a
                               // value typed just before closing counts as a change. The two names
                               // are read from their boxes, as CommitExec does not cover them.
                               // These boxes exist only after BuildWindow, so the rule must not
                               // run earlier.
                               CommitExec();
                               FAct->PodryadComp->FullName = edPodryad->text();
                               FAct->ZakazComp->FullName = edZakaz->text();
                               return !FAct->IsEquel(*FOrigAct);
                           },
                           [this] {
                               SaveAct();
                               return true;
                           },
                           {},
                           Tr(QStringLiteral("Акт был изменен.")) + QLatin1Char('\n') +
                               Tr(QStringLiteral("Сохранить изменения?")),
                           ActMessageCaption()});
    // The boxes must exist before LoadAct fills them, and the first UpdateActions needs both the
    // actions and the loaded act.
    BuildWindow();
    LoadAct();
    FIdle = new QTimer(this);
    // Four times a second is quick enough to follow typing, and spares a signal connection for
    // each box that can change the state of the actions.
    FIdle->setInterval(250);
    connect(FIdle, &QTimer::timeout, this, &TfmAct1::UpdateActions);
    FIdle->start();
    UpdateActions();
}

TfmAct1::~TfmAct1()
{
    // Hidden while everything is still there: the focus leaving a box
    // must not commit into a window being torn down.
    FLoading = true;
    FIdle->stop();
    hide();
}

// --- Building the window.

void TfmAct1::BuildWindow()
{
    // The actions are made before the parts of the window, because BuildContract puts actReloadDoc
    // on a button and the tab row uses the add and delete actions.
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbMain"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each action is a child of the window, which frees it, and gets an object name by which it
    // can be found.
    auto action = [this](const char *name, const QString &text, auto slot) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actPrint = action("actPrint", Tr(QStringLiteral("Печать")), [this] { PrintExec(); });
    actSave = action("actSave", Tr(QStringLiteral("Сохранить")), [this] { SaveAct(); });
    actExit = action("actExit", Tr(QStringLiteral("Выход")), [this] { close(); });
    actRefreshOrg = action("actRefreshOrg", Tr(QStringLiteral("Обновить из проекта")), [this] { RefreshOrganisations(); });
    actRefreshOrg->setToolTip(Tr(QStringLiteral("Обновить из проекта поля \"Заказчик\" и \"Подрядчик\"")));
    actAddExec = action("actAddExec", Tr(QStringLiteral("Добавить выполнение")), [this] { AddExecution(); });
    actDelExec = action("actDelExec", Tr(QStringLiteral("Удалить выполнение")), [this] { DeleteExecution(); });
    // Writes the boxes into the execution without recalculating the list; sums that follow from
    // the typed ones wait for the next recalculation. UpdateActions is called at once so that the
    // action need not wait for the timer.
    actSaveExec = action("actSaveExec", Tr(QStringLiteral("Записать выполнение")), [this] {
        CommitExec();
        UpdateActions();
    });
    actReloadDoc = action("actReloadDoc", Tr(QStringLiteral("Обновить данные по документу")), [this] {
        // The flag makes LoadAct take the tax settings from the project without asking.
        fl_Reload = true;
        ReloadAct();
    });
    for (QAction *a : {actPrint, actSave, actExit, actRefreshOrg})
        toolbar->addAction(a);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    layout->addWidget(BuildContract());

    auto *tabs = new QHBoxLayout;
    tabExec = new QTabBar(this);
    tabExec->setObjectName(QStringLiteral("tabExec"));
    tabExec->setExpanding(false);
    // With this policy a right click on the tabs shows the widget's own actions, the two added
    // below, as a menu.
    tabExec->setContextMenuPolicy(Qt::ActionsContextMenu);
    tabExec->addAction(actAddExec);
    tabExec->addAction(actDelExec);
    // LoadExecutions changes tabs too, and blocks this signal while it does so.
    connect(tabExec, &QTabBar::currentChanged, this, [this](int index) { SwitchTab(index); });
    auto *lbTabs = new QLabel(Tr(QStringLiteral("Выполнения")), this);
    tabs->addWidget(lbTabs);
    for (QAction *a : {actAddExec, actDelExec}) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        tabs->addWidget(b);
    }
    tabs->addWidget(tabExec, 1);
    layout->addLayout(tabs);

    auto *body = new QHBoxLayout;
    body->addWidget(BuildExecution(), 1);
    body->addWidget(BuildSums());
    layout->addLayout(body, 1);
    // The panel stays out of the layout, so that OrgProperties can lay it over the other boxes.
    BuildOrgPanel();
    resize(1100, 700);
}

QWidget *TfmAct1::BuildContract()
{
    auto *box = new QGroupBox(Tr(QStringLiteral("Договор")), this);
    auto *grid = new QGridLayout(box);
    // Builds one organisation row and stores its widgets through the references passed in. The
    // inner lambdas capture customer and edit by value, since they run long after orgRow has
    // returned.
    auto orgRow = [&](int row, const QString &caption, const char *name, QLineEdit *&edit, QToolButton *&sel,
                      QToolButton *&prop, bool customer) {
        grid->addWidget(new QLabel(caption, box), row, 0);
        edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(name));
        grid->addWidget(edit, row, 1, 1, 3);
        sel = new QToolButton(box);
        sel->setObjectName(QString::fromLatin1(name) + QStringLiteral("Sel"));
        sel->setText(QStringLiteral("…"));
        sel->setToolTip(Tr(QStringLiteral("Выбрать организацию")));
        prop = new QToolButton(box);
        prop->setObjectName(QString::fromLatin1(name) + QStringLiteral("Prop"));
        prop->setText(QStringLiteral("▼"));
        prop->setToolTip(Tr(QStringLiteral("Свойства организации")));
        grid->addWidget(sel, row, 4);
        grid->addWidget(prop, row, 5);
        connect(sel, &QToolButton::clicked, this, [this, customer] { ChooseOrganisation(customer); });
        connect(prop, &QToolButton::clicked, this, [this, customer] { OrgProperties(customer); });
        // The signal comes on Enter or when the box is left, so a name still being typed is not in
        // FAct yet. That is why the close check and SaveAct read the boxes themselves.
        connect(edit, &QLineEdit::editingFinished, this, [this, customer, edit] {
            TCompany *c = customer ? FAct->ZakazComp.get() : FAct->PodryadComp.get();
            c->FullName = edit->text();
        });
    };
    orgRow(0, Tr(QStringLiteral("Заказчик")), "edZakaz", edZakaz, btZakazSel, btZakazProp, true);
    orgRow(1, Tr(QStringLiteral("Подрядчик")), "edPodryad", edPodryad, btPodryadSel, btPodryadProp, false);

    grid->addWidget(new QLabel(Tr(QStringLiteral("Договор №")), box), 2, 0);
    edDogNum = new QLineEdit(box);
    edDogNum->setObjectName(QStringLiteral("edDogNum"));
    grid->addWidget(edDogNum, 2, 1);
    // The contract number goes into FAct with each keystroke and does not wait for CommitExec. The
    // FLoading test keeps LoadAct from writing back what it has just shown.
    connect(edDogNum, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!FLoading)
            FAct->ActDogNum = text;
    });
    // NumberOrDateLeft acts only when the execution number has been typed in, so leaving the
    // contract number alone raises no question.
    connect(edDogNum, &QLineEdit::editingFinished, this, [this] { NumberOrDateLeft(); });
    grid->addWidget(new QLabel(Tr(QStringLiteral("Дата")), box), 2, 2);
    deDogDate = new TActDateEdit(box);
    deDogDate->setObjectName(QStringLiteral("deDogDate"));
    grid->addWidget(deDogDate, 2, 3);
    connect(deDogDate, &QDateEdit::dateChanged, this, [this] {
        if (!FLoading)
            FAct->ActDogDate = ActBoxDate(deDogDate, FAct->ActDogDate);
    });

    lbSumDCwoNalogs = new QLabel(box);
    lbSumDCwoNalogs->setObjectName(QStringLiteral("lbSumDCwoNalogs"));
    grid->addWidget(lbSumDCwoNalogs, 3, 0);
    // Row -1 marks a box outside the numbered rows of BuildSums: it has no caption to highlight,
    // and ClearSums leaves it filled.
    edSumDCwoNalogs = NewSumBox("edSumDCwoNalogs", -1, true);
    grid->addWidget(edSumDCwoNalogs, 3, 1);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Всего договорная цена")), box), 3, 2);
    edSumDC = NewSumBox("edSumDC", -1, true);
    grid->addWidget(edSumDC, 3, 3);
    grid->addWidget(new QLabel(Tr(QStringLiteral("НДС 20%")), box), 3, 4);
    edSumNDS = NewSumBox("edSumNDS", -1, true);
    grid->addWidget(edSumNDS, 3, 5);
    auto *reload = new QToolButton(box);
    reload->setObjectName(QStringLiteral("btReloadDoc"));
    reload->setDefaultAction(actReloadDoc);
    reload->setToolTip(actReloadDoc->text());
    grid->addWidget(reload, 3, 6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget *TfmAct1::BuildExecution()
{
    pnExec = new QWidget(this);
    pnExec->setObjectName(QStringLiteral("pnExec"));
    auto *grid = new QGridLayout(pnExec);
    grid->setContentsMargins(0, 0, 0, 0);
    // Makes a one-line box of the execution. The handler is shared, and NumberOrDateLeft itself
    // finds out whether the execution number was changed.
    auto line = [&](const char *name) {
        auto *e = new QLineEdit(pnExec);
        e->setObjectName(QString::fromLatin1(name));
        connect(e, &QLineEdit::editingFinished, this, [this] { NumberOrDateLeft(); });
        return e;
    };
    // A plain text box has no editingFinished signal, so the window watches its focus and
    // eventFilter commits the text when it is left.
    auto memo = [&](const char *name) {
        auto *m = new QPlainTextEdit(pnExec);
        m->setObjectName(QString::fromLatin1(name));
        m->installEventFilter(this);
        return m;
    };
    grid->addWidget(new QLabel(Tr(QStringLiteral("Номер акта")), pnExec), 0, 0);
    edExecNum = line("edExecNum");
    grid->addWidget(edExecNum, 0, 1);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Дата")), pnExec), 0, 2);
    deExecDate = new TActDateEdit(pnExec);
    deExecDate->setObjectName(QStringLiteral("deExecDate"));
    grid->addWidget(deExecDate, 0, 3);
    // Picking a date asks first, as the sums of previous stages depend on the order of the
    // executions. Loading sets this box too, which ExecDateChosen tells apart by FLoading.
    connect(deExecDate, &QDateEdit::dateChanged, this, [this] { ExecDateChosen(); });

    grid->addWidget(new QLabel(Tr(QStringLiteral("Наименование объекта строительства")), pnExec), 1, 0, 1, 3);
    btExecName = new QToolButton(pnExec);
    btExecName->setObjectName(QStringLiteral("btExecName"));
    btExecName->setText(QStringLiteral("…"));
    btExecName->setToolTip(Tr(QStringLiteral("Наименование объекта из проекта")));
    grid->addWidget(btExecName, 1, 3, Qt::AlignRight);
    memExecName = memo("memExecName");
    memExecName->setMaximumHeight(60);
    grid->addWidget(memExecName, 2, 0, 1, 4);
    connect(btExecName, &QToolButton::clicked, this, [this] {
        if (!FCurExec || !FProj)
            return;
        // The name goes into the execution at once and does not wait for the memo to lose the
        // focus.
        FCurExec->ExecName = FProj->get_NameStrojka();
        memExecName->setPlainText(FCurExec->ExecName);
    });

    grid->addWidget(new QLabel(Tr(QStringLiteral("Номер накладной")), pnExec), 3, 0);
    edNakNum = line("edNakNum");
    grid->addWidget(edNakNum, 3, 1);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Дата накладной")), pnExec), 3, 2);
    // This date needs no handler: CommitExec reads the box on each commit.
    deNakDate = new TActDateEdit(pnExec);
    deNakDate->setObjectName(QStringLiteral("deNakDate"));
    grid->addWidget(deNakDate, 3, 3);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Место составления")), pnExec), 4, 0);
    edRegion = line("edRegion");
    grid->addWidget(edRegion, 4, 1, 1, 3);

    grid->addWidget(new QLabel(Tr(QStringLiteral("Этапы выполненных работ (краткое описание):")), pnExec), 5, 0, 1, 4);
    memDiscr = memo("memDiscr");
    memDiscr->setMaximumHeight(60);
    grid->addWidget(memDiscr, 6, 0, 1, 4);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Акт о том, что:")), pnExec), 7, 0, 1, 3);
    btLang = new QToolButton(pnExec);
    btLang->setObjectName(QStringLiteral("btLang"));
    btLang->setText(QStringLiteral("↺"));
    grid->addWidget(btLang, 7, 3, Qt::AlignRight);
    connect(btLang, &QToolButton::clicked, this, [this] {
        if (!FCurExec)
            return;
        // The default texts follow the language the window was opened with, and replace whatever
        // was typed in the two memos.
        FCurExec->ExecText = ActDefaultText(FLang);
        FCurExec->ExecDopText = ActDefaultDopText(FLang);
        FLoading = true;
        memText->setPlainText(FCurExec->ExecText);
        memDopText->setPlainText(FCurExec->ExecDopText);
        // The execution already holds these texts, so the memos must not count as typed in.
        memText->document()->setModified(false);
        memDopText->document()->setModified(false);
        FLoading = false;
    });
    memText = memo("memText");
    grid->addWidget(memText, 8, 0, 1, 4);
    memDopText = memo("memDopText");
    memDopText->setMaximumHeight(60);
    grid->addWidget(memDopText, 9, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    return pnExec;
}

// Makes a sum box and registers it in FSumBoxes, the list by which colouring, clearing,
// highlighting and the reset of the modified marks find their boxes. The row is the index of its
// caption in BuildSums, counted from 0, or -1 for the contract's sums.
QLineEdit *TfmAct1::NewSumBox(const char *name, int row, bool editable)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight);
    e->setReadOnly(!editable);
    e->setMinimumWidth(110);
    // Validator and recalculation are tied to the state at creation. LoadExecution may make such a
    // box read-only later and editable again, without connecting anything anew.
    if (editable) {
        e->setValidator(new TActSumValidator(e));
        // Leaving an editable sum recalculates the whole list, since later executions carry the
        // sums of earlier ones.
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!FLoading)
                RecalcExecutions();
        });
    }
    e->installEventFilter(this);
    FSumBoxes.push_back({e, row});
    return e;
}

// Lays out the sums with column 1 for amounts without VAT, 2 for the VAT and 3 for the total. Grid
// row 0 holds the headings, so a sum row lies one grid row lower than its number.
QWidget *TfmAct1::BuildSums()
{
    pnSums = new QWidget(this);
    pnSums->setObjectName(QStringLiteral("pnSums"));
    auto *grid = new QGridLayout(pnSums);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Итого")), pnSums), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(Tr(QStringLiteral("НДС 20%")), pnSums), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Всего с НДС")), pnSums), 0, 3, Qt::AlignCenter);
    // The order fixes the row numbers used below and elsewhere: the percentage is row 4 and the
    // current stage row 5, which ColourSums tests by number. A caption put in between shifts those
    // that follow.
    const char *const captions[] = {
        "Остаток по договору",
        "Выполнено за предыдущие этапы",
        "Выполнено за предыдущие этапы без НДС",
        "в т.ч. оплачено за предыдущие этапы",
        "Процент от остатка по договору, %",
        "Стоимость сдаваемого этапа",
        "Авансовый платеж",
        "Подлежит к оплате",
    };
    for (int row = 0; row < int(std::size(captions)); ++row) {
        auto *label = new QLabel(Tr(QString::fromUtf8(captions[row])), pnSums);
        label->setObjectName(QStringLiteral("lbRow%1").arg(row));
        grid->addWidget(label, row + 1, 0);
        // Kept in row order, because HighlightRow finds the caption by its index.
        RowCaptions.push_back(label);
    }
    auto place = [&](QLineEdit *e, int row, int column) { grid->addWidget(e, row + 1, column); };
    place(edDogOstatok = NewSumBox("edDogOstatok", 0, false), 0, 3);
    // Made editable so that it gets its validator and handler; LoadExecution then locks it for
    // executions other than the first.
    place(edSumLastVipWoNDC = NewSumBox("edSumLastVipWoNDC", 1, true), 1, 1);
    place(edSumLastVipNDC = NewSumBox("edSumLastVipNDC", 1, false), 1, 2);
    place(edSumLastVip = NewSumBox("edSumLastVip", 1, false), 1, 3);
    place(edSumLastVipNeoblag = NewSumBox("edSumLastVipNeoblag", 2, true), 2, 1);
    place(edSumLastOpl = NewSumBox("edSumLastOpl", 3, false), 3, 3);

    // Built by hand because NewSumBox would recalculate on leaving the box. A typed percentage
    // changes the stage price only on Enter or through the button beside it.
    edProcVip = new QLineEdit(pnSums);
    edProcVip->setObjectName(QStringLiteral("edProcVip"));
    edProcVip->setAlignment(Qt::AlignRight);
    // The pattern checks characters and not the number as a whole: "1.2.3" can be typed, so
    // ApplyPercent still has to test the conversion.
    edProcVip->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edProcVip));
    edProcVip->installEventFilter(this);
    // Registered like the other sums, so that its caption is highlighted and its modified mark is
    // cleared with theirs.
    FSumBoxes.push_back({edProcVip, 4});
    connect(edProcVip, &QLineEdit::returnPressed, this, [this] { ApplyPercent(true); });
    grid->addWidget(edProcVip, 5, 1);
    btProc = new QToolButton(pnSums);
    btProc->setObjectName(QStringLiteral("btProc"));
    btProc->setText(QStringLiteral("="));
    btProc->setToolTip(Tr(QStringLiteral("Рассчитать стоимость этапа")));
    connect(btProc, &QToolButton::clicked, this, [this] { ApplyPercent(false); });
    grid->addWidget(btProc, 5, 2, Qt::AlignLeft);

    place(edSumCurEtapWoNDS = NewSumBox("edSumCurEtapWoNDS", 5, true), 5, 1);
    place(edSumCurEtapNDS = NewSumBox("edSumCurEtapNDS", 5, false), 5, 2);
    place(edSumCurEtap = NewSumBox("edSumCurEtap", 5, false), 5, 3);
    place(edSumAvansWoNDC = NewSumBox("edSumAvansWoNDC", 6, true), 6, 1);
    place(edSumAvansNDC = NewSumBox("edSumAvansNDC", 6, false), 6, 2);
    place(edSumAvans = NewSumBox("edSumAvans", 6, false), 6, 3);
    place(edSumToPayWoNDC = NewSumBox("edSumToPayWoNDC", 7, false), 7, 1);
    place(edSumToPayNDC = NewSumBox("edSumToPayNDC", 7, false), 7, 2);
    place(edSumToPay = NewSumBox("edSumToPay", 7, false), 7, 3);
    // An empty row below the last sum takes the spare height: eight captions fill grid rows 1 to
    // 8, so row 9 stretches.
    grid->setRowStretch(int(std::size(captions)) + 1, 1);
    return pnSums;
}

// Builds the boxes from a table that pairs caption and object name with the member to fill. The
// panel starts hidden, and OrgProperties fills it before showing it.
void TfmAct1::BuildOrgPanel()
{
    pnOrg = new QFrame(this);
    pnOrg->setObjectName(QStringLiteral("pnOrg"));
    pnOrg->setFrameShape(QFrame::Box);
    pnOrg->setAutoFillBackground(true);
    auto *grid = new QGridLayout(pnOrg);
    const struct {
        const char *Caption;
        const char *Name;
        QLineEdit *TfmAct1::*Edit;
    } boxes[] = {
        {"ФИО", "edOrgFIO", &TfmAct1::edOrgFIO},       {"Должность", "edOrgDolgn", &TfmAct1::edOrgDolgn},
        {"Адрес", "edOrgAdr", &TfmAct1::edOrgAdr},     {"Расч. счет IBAN", "edOrgRS", &TfmAct1::edOrgRS},
        {"МФО", "edOrgMFO", &TfmAct1::edOrgMFO},       {"Имя", "edOrgBank", &TfmAct1::edOrgBank},
        {"ОКПО", "edOrgOKPO", &TfmAct1::edOrgOKPO},    {"Город", "edOrgCity", &TfmAct1::edOrgCity},
    };
    int row = 0;
    for (const auto &b : boxes) {
        grid->addWidget(new QLabel(Tr(QString::fromUtf8(b.Caption)), pnOrg), row, 0);
        auto *e = new QLineEdit(pnOrg);
        e->setObjectName(QString::fromLatin1(b.Name));
        e->setMinimumWidth(320);
        grid->addWidget(e, row, 1, 1, 2);
        // b.Edit is evaluated first and names a member of the window, which then receives the new
        // box.
        this->*b.Edit = e;
        ++row;
    }
    btOrgApply = new QToolButton(pnOrg);
    btOrgApply->setObjectName(QStringLiteral("btOrgApply"));
    btOrgApply->setText(Tr(QStringLiteral("Применить")));
    btOrgCancel = new QToolButton(pnOrg);
    btOrgCancel->setObjectName(QStringLiteral("btOrgCancel"));
    btOrgCancel->setText(Tr(QStringLiteral("Отмена")));
    grid->addWidget(btOrgApply, row, 1, Qt::AlignRight);
    grid->addWidget(btOrgCancel, row, 2);
    connect(btOrgApply, &QToolButton::clicked, this, [this] { ApplyOrgPanel(); });
    // Cancelling hides the panel without copying anything. The boxes may keep what was typed, as
    // OrgProperties fills them again on the next opening.
    connect(btOrgCancel, &QToolButton::clicked, this, [this] {
        pnOrg->hide();
        FOrgSel = 0;
    });
    pnOrg->adjustSize();
    pnOrg->hide();
}

// --- Loading.

void TfmAct1::LoadAct()
{
    // Without the flag, filling the contract number and date would run their handlers and write
    // into FAct.
    FLoading = true;
    edPodryad->setText(FAct->PodryadComp->FullName);
    edZakaz->setText(FAct->ZakazComp->FullName);
    edDogNum->setText(FAct->ActDogNum);
    ActShowDate(deDogDate, FAct->ActDogDate);
    // FLoading is switched on and off, not counted. ShowContractSums and LoadExecutions set it and
    // clear it themselves, so a guard around them would be gone after the first call.
    FLoading = false;
    lbSumDCwoNalogs->setText(Tr(ActPriceCaption(FAct->GetNalogNameCurrent())));
    ShowContractSums();

    TActExecution *select = FAct->Executions->GetLastExec();
    if (!select) {
        // An act without executions gets one here, so the window opens with something to edit. The
        // reload flag then brings in the project's tax settings and sums without a question.
        select = &ActAddFirstExecution(*FAct, FLang);
        FAct->SetNalogNameCurrent(NalogNameCurrent);
        fl_Reload = true;
    }
    // Comes before any recalculation because it sets FCurExec, without which RecalcExecutions
    // returns with nothing done.
    LoadExecutions(select);
    auto reloadFromProject = [this] {
        FAct->SetNalogDz(NalogDz);
        FAct->SetDigCount(FAct->DigCount());
        FAct->SetNalogNameCurrent(NalogNameCurrent);
        RecalcExecutions();
        // Cleared before ReloadAct, which calls LoadAct again: with the flag still set, that call
        // would come back here without end.
        fl_Reload = false;
        ReloadAct();
    };
    if (fl_Reload) {
        reloadFromProject();
    } else if (ActTaxNamesDiffer(FAct->GetNalogNameCurrent(), NalogNameCurrent)) {
        const QString question = Tr(QStringLiteral("Система налогообложения в акте не соответствует системе "
                                                    "налогообложения в проекте,")) +
                                 QLatin1Char('\n') + Tr(QStringLiteral("Пересчитать акты по установкам проекта?"));
        // With an answer other than Yes the act keeps its own tax variant. The names still differ
        // then, so the next LoadAct asks again.
        if (QVMessageBox(question, ActMessageCaption(), MB_YESNO | MB_ICONQUESTION) == IDYES)
            reloadFromProject();
    }
    fl_Reload = false;
}

// Replaces the contract sums of the act with those of the project's contract price and shows the
// act anew. Without a project the act keeps its own sums and is just shown again.
void TfmAct1::ReloadAct()
{
    if (FProj) {
        const TDogovorCena &dc = FProj->GetDogovorCena();
        FAct->SumDCwoNalogs = dc.FSummaDC_Vsego_Pr;
        FAct->SumDC = dc.FSummaDC_full;
        FAct->SumNDS = dc.FSummaDC_NDS;
        FAct->SumDCNeoblagNDS = dc.FSummaDC_Vsego_woNDS;
    }
    LoadAct();
}

// Shows the three contract sums, which LoadExecutions does not touch.
void TfmAct1::ShowContractSums()
{
    FLoading = true;
    const std::pair<QLineEdit *, double> sums[] = {
        {edSumDCwoNalogs, FAct->SumDCwoNalogs}, {edSumDC, FAct->SumDC}, {edSumNDS, FAct->SumNDS}};
    for (const auto &[edit, value] : sums) {
        edit->setText(ActSumText(value));
        // What is shown is rounded to two decimals and must not count as typed, or the next commit
        // would store the rounded value.
        edit->setModified(false);
        ColourSum(edit, value);
    }
    FLoading = false;
}

// Brings the tabs in line with the list and loads one execution into the boxes. A select that is
// null or not in the list gives way to the last execution.
void TfmAct1::LoadExecutions(TActExecution *select)
{
    FLoading = true;
    // FLoading is already cleared when the current tab is set further down. Without the blocker,
    // SwitchTab would run from there and start another commit and load.
    const QSignalBlocker block(tabExec);
    TCollActExecution &list = *FAct->Executions;
    // The tabs are kept when the count still fits and only what changed is
    // written: rebuilding hundreds of tabs would dominate every field exit.
    const bool reuse = list.Count() > 0 && tabExec->count() == list.Count() && tabExec->tabData(0).isValid();
    // The placeholder tab of an empty list carries no data. That tells it from a real tab when the
    // first execution arrives and both counts are 1.
    if (!reuse)
        while (tabExec->count() > 0)
            tabExec->removeTab(0);
    if (list.Count() == 0) {
        tabExec->addTab(Tr(QStringLiteral("Нет выполнений")));
        // With no current execution CommitExec and RecalcExecutions return at once, so nothing is
        // written from the emptied boxes.
        FCurExec = nullptr;
        pnExec->setEnabled(false);
        pnSums->setEnabled(false);
        ClearSums();
        FLoading = false;
        return;
    }
    pnExec->setEnabled(true);
    pnSums->setEnabled(true);
    int selected = -1;
    for (int i = 0; i < list.Count(); ++i) {
        TActExecution *e = list.Execu(i);
        const QString caption = ActExecTabCaption(*e);
        // The tab keeps the address of its execution as a number and does not own it. After an
        // execution is added or deleted, LoadExecutions must run before the tabs are used again.
        const QVariant data = QVariant::fromValue(reinterpret_cast<quintptr>(e));
        const int tab = reuse ? i : tabExec->addTab(caption);
        if (reuse && tabExec->tabText(tab) != caption)
            tabExec->setTabText(tab, caption);
        // With tabs kept, the executions may still stand in another order, so the address is
        // compared as well as the caption.
        if (tabExec->tabData(tab) != data)
            tabExec->setTabData(tab, data);
        if (e == select)
            selected = tab;
    }
    FLoading = false;
    // With three executions and none matched, tab 2 is chosen.
    if (selected < 0)
        selected = list.Count() - 1;
    tabExec->setCurrentIndex(selected);
    // Called directly, since the blocked signal does not reach SwitchTab.
    LoadExecution(*list.Execu(selected));
}

// Empties the rows of the execution and leaves the contract sums standing. The over-remainder mark
// goes too, as there is no stage for it to describe.
void TfmAct1::ClearSums()
{
    FLoading = true;
    for (const TSumBox &b : FSumBoxes)
        if (b.Row >= 0) {
            b.Edit->clear();
            b.Edit->setModified(false);
        }
    FLoading = false;
    FbColor = false;
}

// Makes an execution the current one and shows it. Setting the boxes discards what they held, so
// callers that want to keep typed input commit it first.
void TfmAct1::LoadExecution(TActExecution &exec)
{
    FCurExec = &exec;
    FLoading = true;
    edExecNum->setText(exec.ExecNum);
    ActShowDate(deExecDate, exec.ExecDate);
    edNakNum->setText(exec.ExecNakNum);
    ActShowDate(deNakDate, exec.ExecNakDate);
    edRegion->setText(exec.ExecRegion);
    memExecName->setPlainText(exec.ExecName);
    memDiscr->setPlainText(exec.ExecDiscr);
    memText->setPlainText(exec.ExecText);
    memDopText->setPlainText(exec.ExecDopText);
    btLang->setToolTip(FLang == 1
                           ? Tr(QStringLiteral("Установить \"Акт о том,что\" по-умолчанию (украинский)"))
                           : Tr(QStringLiteral("Установить \"Акт о том,что\" по-умолчанию (русский)")));
    const std::pair<QLineEdit *, double> sums[] = {
        {edDogOstatok, exec.DogOstatok()},
        {edSumLastVipWoNDC, exec.FSumLastVipWoNDC},
        {edSumLastVipNDC, exec.SumLastVipNDC},
        {edSumLastVip, exec.SumLastVip},
        {edSumLastVipNeoblag, exec.FSumLastVipNeoblagNDC},
        {edSumLastOpl, exec.SumLastOpl},
        {edSumCurEtapWoNDS, exec.FSumCurEtapWoNDS},
        {edSumCurEtapNDS, exec.SumCurEtapNDS},
        {edSumCurEtap, exec.SumCurEtap},
        {edSumAvansWoNDC, exec.FSumAvansWoNDC},
        {edSumAvansNDC, exec.SumAvansNDC},
        {edSumAvans, exec.SumAvans},
        {edSumToPayWoNDC, exec.FSumToPayWoNDC},
        {edSumToPayNDC, exec.SumToPayNDC},
        {edSumToPay, exec.SumToPay},
    };
    // The boxes show two decimals while the execution may hold finer values; CommitExec relies on
    // the modified marks to keep the two apart.
    for (const auto &[edit, value] : sums)
        edit->setText(ActSumText(value));
    edProcVip->setText(FormatFloat(QStringLiteral("#0.###"), exec.FProcVip));
    // Previous stages are typed on the first execution; later ones carry
    // them from the executions before.
    const bool first = FAct->Executions->GetIndexOf(&exec) == 0;
    // Set before the colouring at the end, because ColourSum picks the background by the read-only
    // state.
    edSumLastVipWoNDC->setReadOnly(!first);
    edSumLastVipNeoblag->setReadOnly(!first);
    // Worked out from the stored sums, not from the rounded texts, and before ColourSums reads it.
    FbColor = ActStageOverRemainder(exec, FAct->DigCount());
    // From here on a modified mark means typed since this load. The contract sums are unmarked as
    // well.
    ClearModified();
    FLoading = false;
    ColourSums();
}

// A negative sum gets its colour even in a read-only box; the other two colours tell calculated
// boxes from those that take input.
void TfmAct1::ColourSum(QLineEdit *edit, double value)
{
    if (value < 0)
        ActSetBaseColour(edit, ActSumNegativeColor);
    else
        ActSetBaseColour(edit, edit->isReadOnly() ? ActSumInfoColor : ActSumEditableColor);
}

void TfmAct1::ColourSums()
{
    for (const TSumBox &b : FSumBoxes) {
        if (b.Row < 0 || b.Edit == edProcVip) {
            ColourSum(b.Edit, ActBoxValue(b.Edit));
            continue;
        }
        // When the stage exceeds the remainder, the whole row of the current stage is marked, even
        // though its sums are not negative.
        if (FbColor && b.Row == 5)
            ActSetBaseColour(b.Edit, ActSumNegativeColor);
        else
            ColourSum(b.Edit, ActBoxValue(b.Edit));
    }
}

// --- Committing and recalculating.

bool TfmAct1::AnyExecBoxModified() const
{
    // The result only steers actSaveExec. CommitExec tests the boxes on its own and does not
    // depend on it.
    return edExecNum->isModified() || ActTextModified(memExecName) || ActTextModified(memText) ||
           ActTextModified(memDiscr) || edSumLastVip->isModified() || edSumLastOpl->isModified() ||
           edSumCurEtap->isModified() || edSumToPay->isModified() || edSumLastVipWoNDC->isModified() ||
           edSumCurEtapWoNDS->isModified() || edSumAvansWoNDC->isModified();
}

// Covers the contract sums too, since they are registered in FSumBoxes. Date boxes have no such
// mark and are handled in CommitExec by comparing days.
void TfmAct1::ClearModified()
{
    for (QLineEdit *e : {edExecNum, edNakNum, edRegion})
        e->setModified(false);
    for (QPlainTextEdit *m : {memExecName, memDiscr, memText, memDopText})
        m->document()->setModified(false);
    for (const TSumBox &b : FSumBoxes)
        b.Edit->setModified(false);
}

void TfmAct1::CommitExec()
{
    // Without a current execution nothing is written, the contract sums included.
    if (!FCurExec)
        return;
    // Only what was typed is written: a sum shown with two decimals would
    // otherwise overwrite a finer stored one.
    auto sum = [](QLineEdit *edit, double &target) {
        // A stored 10.126 thus survives being shown with two decimals, and is replaced only after
        // something was typed into its box.
        if (edit->isModified())
            target = ActBoxValue(edit);
    };
    sum(edSumDCwoNalogs, FAct->SumDCwoNalogs);
    sum(edSumDC, FAct->SumDC);
    sum(edSumNDS, FAct->SumNDS);
    TActExecution &e = *FCurExec;
    auto text = [](QLineEdit *edit, QString &target) {
        if (edit->isModified())
            target = edit->text();
    };
    auto memo = [](QPlainTextEdit *m, QString &target) {
        if (ActTextModified(m))
            target = m->toPlainText();
    };
    text(edExecNum, e.ExecNum);
    // Written without a test, as a date box has no modified mark. ActBoxDate returns the stored
    // value while the day is the same, so an untouched date with its time stays as it was.
    e.ExecDate = ActBoxDate(deExecDate, e.ExecDate);
    memo(memExecName, e.ExecName);
    text(edNakNum, e.ExecNakNum);
    e.ExecNakDate = ActBoxDate(deNakDate, e.ExecNakDate);
    text(edRegion, e.ExecRegion);
    memo(memText, e.ExecText);
    memo(memDopText, e.ExecDopText);
    memo(memDiscr, e.ExecDiscr);
    // On executions other than the first these boxes show carried sums, which must not be
    // overwritten from here.
    if (!edSumLastVipWoNDC->isReadOnly())
        sum(edSumLastVipWoNDC, e.FSumLastVipWoNDC);
    if (!edSumLastVipNeoblag->isReadOnly())
        sum(edSumLastVipNeoblag, e.FSumLastVipNeoblagNDC);
    if (edProcVip->isModified()) {
        double percent = 0;
        // A percentage that cannot be read leaves the stored one in place, where an unreadable sum
        // would become 0.
        if (ConvertFloatStr3(edProcVip->text(), percent))
            e.FProcVip = percent;
    }
    sum(edSumCurEtapWoNDS, e.FSumCurEtapWoNDS);
    sum(edSumAvansWoNDC, e.FSumAvansWoNDC);
    // The marks are dropped so that a second commit does not write the same texts over values
    // calculated in the meantime.
    ClearModified();
}

// The usual way from typed input to displayed result: commit, recalculate, then load again. The
// order matters, because loading first would replace what was typed.
void TfmAct1::RecalcExecutions()
{
    CommitExec();
    if (!FCurExec)
        return;
    FAct->Executions->RecalcVip();
    // The tabs are refreshed together with the boxes, as a changed number or date alters the
    // caption.
    LoadExecutions(FCurExec);
    ShowContractSums();
}

void TfmAct1::SwitchTab(int index)
{
    if (FLoading || index < 0)
        return;
    // The placeholder tab has no data and gives a null pointer here, which ends the switch.
    auto *next = reinterpret_cast<TActExecution *>(tabExec->tabData(index).value<quintptr>());
    if (!next)
        return;
    // The execution being left is committed and recalculated first.
    CommitExec();
    // The input just committed can change sums carried into the execution about to be shown, so
    // the list is brought up to date before loading it.
    if (FCurExec)
        FAct->Executions->RecalcVip();
    LoadExecutions(next);
}

// Runs on the timer and after steps that change the state at once. It only reads the boxes and
// does not commit them, so it cannot disturb typing.
void TfmAct1::UpdateActions()
{
    // Compares the working copy, not the boxes: text still waiting for a commit does not enable
    // saving yet.
    actSave->setEnabled(!FAct->IsEquel(*FOrigAct));
    actPrint->setEnabled(FCurExec != nullptr);
    FModifyExec = FCurExec && AnyExecBoxModified();
    actSaveExec->setEnabled(FModifyExec);
    actDelExec->setEnabled(FCurExec != nullptr);
}

// --- Field events.

bool TfmAct1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // A box losing the focus clears the highlight with row -1. Qt delivers that event before
        // the FocusIn of the next box, so the new row is the one left bold.
        for (const TSumBox &b : FSumBoxes)
            if (b.Edit == watched && b.Row >= 0)
                HighlightRow(event->type() == QEvent::FocusIn ? b.Row : -1);
        // Leaving a text of the execution commits it.
        if (event->type() == QEvent::FocusOut && !FLoading &&
            (watched == memExecName || watched == memDiscr || watched == memText || watched == memDopText))
            CommitExec();
    }
    // The events are only observed here and go on to the base class, so the boxes still handle
    // their focus themselves.
    return QDialog::eventFilter(watched, event);
}

// A row of -1 matches no caption and so sets them all back to normal weight.
void TfmAct1::HighlightRow(int row)
{
    for (int i = 0; i < int(RowCaptions.size()); ++i) {
        QFont font = RowCaptions[size_t(i)]->font();
        font.setBold(i == row);
        RowCaptions[size_t(i)]->setFont(font);
    }
}

// Called when any of several boxes is left, and goes on only if the execution number itself was
// typed in. The recalculation then commits the number, which can change the place of the execution
// among the others.
void TfmAct1::NumberOrDateLeft()
{
    if (FLoading || !FCurExec || !edExecNum->isModified())
        return;
    const QString question =
        Tr(QStringLiteral("При изменении номера или даты выполнения,")) + QLatin1Char(' ') +
        Tr(QStringLiteral("значение поля \"Выполнено за предыдущие этапы\" будет пересчитано.")) + QLatin1Char('\n') +
        Tr(QStringLiteral("Вы действительно хотите изменить номер или дату?"));
    // Any result but IDNO goes ahead, whereas DeleteExecution insists on IDYES.
    if (QVMessageBox(question, ActMessageCaption(), MB_YESNO | MB_ICONQUESTION) != IDNO)
        RecalcExecutions();
}

// At this point the box shows the new date while the execution still holds the old one. Agreement
// passes the new date on through the commit in RecalcExecutions.
void TfmAct1::ExecDateChosen()
{
    if (FLoading || !FCurExec)
        return;
    const QString question =
        Tr(QStringLiteral("При изменении номера или даты выполнения,")) + QLatin1Char(' ') +
        Tr(QStringLiteral("значение поля \"Выполнено за предыдущие этапы\" будет пересчитано.")) + QLatin1Char('\n') +
        Tr(QStringLiteral("Вы действительно хотите изменить номер или дату?"));
    if (QVMessageBox(question, ActMessageCaption(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        RecalcExecutions();
        return;
    }
    // Refusal puts the stored date back. The flag keeps that change from raising the same question
    // again.
    FLoading = true;
    ActShowDate(deExecDate, FCurExec->ExecDate);
    FLoading = false;
}

// Turns the percentage into the stage price. It comes from Enter in the percentage box or from the
// button beside it, and fromEnter tells which.
void TfmAct1::ApplyPercent(bool fromEnter)
{
    double percent = 0;
    // Nothing has been committed or changed yet, so after the message the user can correct the
    // text.
    if (!ConvertFloatStr3(edProcVip->text(), percent)) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе значения процента!")), ActMessageCaption(),
                     MB_OK | MB_ICONERROR);
        return;
    }
    if (!FCurExec)
        return;
    // What was typed elsewhere goes in before the remainder is read.
    edProcVip->setModified(false);
    // The percentage box was unmarked just before, so this commit leaves FProcVip to
    // ActApplyPercent.
    CommitExec();
    // For a contract with VAT, a remainder of 12000, the variant "Единый налог 5%" and 50 percent:
    // 12000 less a sixth is 10000, less 5% is 9500, and half of that is 4750.
    ActApplyPercent(*FAct, *FCurExec, percent);
    // This commits once more. The commit above has cleared the marks, so the old text in the price
    // box does not overwrite the new price.
    RecalcExecutions();
    // After Enter the user goes on to the calculated price and can adjust it; the button moves no
    // focus.
    if (fromEnter)
        edSumCurEtapWoNDS->setFocus();
}

// --- Executions.

void TfmAct1::AddExecution()
{
    // Sums typed into the current execution must be stored first, since the new one may carry
    // them.
    CommitExec();
    TfmExecutionAdd dialog(this);
    // Asks again until the number and day are free or the dialog is left without applying, in
    // which case nothing is added.
    for (;;) {
        dialog.Reset();
        dialog.exec();
        if (!dialog.Apply())
            return;
        if (!ActExecutionExists(*FAct->Executions, dialog.GetNumExec(), dialog.GetDateExec()))
            break;
        QVMessageBox(Tr(QStringLiteral("Выполнение с таким номером и датой уже существует.")) + QLatin1Char('\n') +
                         Tr(QStringLiteral("Укажите другой номер или дату")),
                     ActMessageCaption(), MB_OK | MB_ICONINFORMATION);
    }
    // The dialog gives a day only, so the new execution is dated at midnight.
    TActExecution *added = ActAddExecution(*FAct, dialog.GetNumExec(),
                                           QDateTime(dialog.GetDateExec(), QTime(0, 0)), FLang);
    // Null means that the remainder rounds to zero at the act's decimals. The list is unchanged
    // then and the current execution stays on show.
    if (!added) {
        QVMessageBox(Tr(QStringLiteral("Остаток по договору равен нулю.")) + QLatin1Char('\n') +
                         Tr(QStringLiteral("Добавление новых актов выполненый работ невозможно.")),
                     ActMessageCaption(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Shows the new execution, which need not be the last tab, as it goes to its place by date and
    // number.
    LoadExecutions(added);
    UpdateActions();
}

void TfmAct1::DeleteExecution()
{
    CommitExec();
    if (!FCurExec)
        return;
    // Only a "Yes" deletes: a question closed without an answer keeps it.
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите удалить выполнение?")), ActMessageCaption(),
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TCollActExecution &list = *FAct->Executions;
    list.Delete(list.GetIndexOf(FCurExec));
    // The deleted execution must not be reached through this pointer any more: a commit would
    // otherwise write into it.
    FCurExec = nullptr;
    // The executions that followed carry sums from those before them and must be worked out
    // without the deleted one.
    list.RecalcVip();
    // If that was the last one, the list is empty and LoadExecutions shows the placeholder tab
    // with the boxes disabled.
    LoadExecutions(list.GetLastExec());
    UpdateActions();
}

void TfmAct1::PrintExec()
{
    // Typed values are stored first, so that the printout agrees with the boxes.
    CommitExec();
    // Printing is supplied from outside through ActSlots; while no function is set there, the
    // command does nothing.
    if (!FCurExec || !FProj || !ActSlots().Print)
        return;
    // The working copy is handed over, so an act can be printed with changes that are not saved.
    ActSlots().Print(this, *FProj, *FCurExec, *FAct);
}

// --- Organisations.

void TfmAct1::ChooseOrganisation(bool customer)
{
    if (pnOrg->isVisible()) {
        // With the panel open, choosing a customer stops with a warning, while choosing a
        // contractor applies the panel and goes on.
        if (customer) {
            QVMessageBox(Tr(QStringLiteral("Открыта панель редактирования свойств организации.")),
                         ActMessageCaption(), MB_OK | MB_ICONWARNING);
            return;
        }
        // Applied before the choice: left open, the panel would hold the old details and could
        // write them over the new organisation.
        ApplyOrgPanel();
    }
    const auto &choose = ProjectSeam().ChooseOrganisation;
    const auto &load = ProjectSeam().LoadCompany;
    // Both functions come from the project seam, and without either of them a choice could not be
    // completed.
    if (!choose || !load)
        return;
    std::unique_ptr<TCompany> &target = customer ? FAct->ZakazComp : FAct->PodryadComp;
    int chosen = -1;
    QString name;
    if (!choose(this, target->ID, chosen, name))
        return;
    // Loaded into a separate object, so a failed load leaves the organisation in the act
    // untouched.
    auto loaded = std::make_unique<TCompany>();
    if (!load(chosen, *loaded)) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при загрузке организации из базы")) + QLatin1Char(' '),
                     ActMessageCaption(), MB_OK | MB_ICONWARNING);
        return;
    }
    target->Assign(loaded.get());
    // The whole act is shown again, which also puts the new name into its box.
    LoadAct();
}

// Opens the panel under the box of the organisation and fills it from FAct. With the panel already
// open, either of the two buttons applies and closes it.
void TfmAct1::OrgProperties(bool customer)
{
    if (pnOrg->isVisible()) {
        ApplyOrgPanel();
        return;
    }
    const TCompany &c = customer ? *FAct->ZakazComp : *FAct->PodryadComp;
    edOrgFIO->setText(c.RUK);
    edOrgDolgn->setText(c.Dolgn);
    edOrgAdr->setText(c.UAdr);
    edOrgRS->setText(c.RS);
    edOrgMFO->setText(c.MFO);
    edOrgBank->setText(c.BankName);
    edOrgOKPO->setText(c.OKPO);
    edOrgCity->setText(c.BankCity);
    QLineEdit *box = customer ? edZakaz : edPodryad;
    pnOrg->adjustSize();
    // The point just below the box is converted to window coordinates, as the panel is a child of
    // the window and the box lies inside a group.
    pnOrg->move(box->mapTo(this, QPoint(0, box->height())));
    pnOrg->raise();
    pnOrg->show();
    // 1 is the customer, 2 the contractor and 0 no panel in use; ApplyOrgPanel finds its target by
    // this number.
    FOrgSel = customer ? 1 : 2;
}

// Writes the panel into the organisation chosen by FOrgSel and closes it. With 0 nothing is
// written. The opened act gets these details only through SaveAct.
void TfmAct1::ApplyOrgPanel()
{
    TCompany *c = FOrgSel == 1 ? FAct->ZakazComp.get() : FOrgSel == 2 ? FAct->PodryadComp.get() : nullptr;
    if (c) {
        c->RUK = edOrgFIO->text();
        c->Dolgn = edOrgDolgn->text();
        c->UAdr = edOrgAdr->text();
        c->RS = edOrgRS->text();
        c->MFO = edOrgMFO->text();
        c->BankName = edOrgBank->text();
        c->OKPO = edOrgOKPO->text();
        c->BankCity = edOrgCity->text();
    }
    pnOrg->hide();
    FOrgSel = 0;
}

void TfmAct1::RefreshOrganisations()
{
    if (!FProj)
        return;
    FAct->PodryadComp->Assign(FProj->PodryadComp.get());
    // The name follows the copy of the details, so the name given by the project is the one that
    // stays.
    FAct->PodryadComp->FullName = FProj->get_NamePodryad();
    FAct->ZakazComp->Assign(FProj->ZakazComp.get());
    FAct->ZakazComp->FullName = FProj->get_NameZakaz();
    // The boxes have to follow, because the close check and SaveAct copy their text back into
    // FullName and would otherwise restore the old names.
    edPodryad->setText(FAct->PodryadComp->FullName);
    edZakaz->setText(FAct->ZakazComp->FullName);
}

// --- Saving and closing.

void TfmAct1::SaveAct()
{
    CommitExec();
    // Read from the boxes, since a name still being typed has not reached FAct through
    // editingFinished.
    FAct->PodryadComp->FullName = edPodryad->text();
    FAct->ZakazComp->FullName = edZakaz->text();
    // Copies into the act the caller passed in, so the caller sees the result in its own object.
    // The window stays open, and later changes are compared with this saved state.
    FOrigAct->Assign(*FAct);
    // Not taken back afterwards: the caller learns that the act was saved at least once, even if
    // later changes are dropped.
    FApply = true;
    UpdateActions();
}

// ---------------------------------------------------------------------------

bool ShowActWindow(QWidget *owner, TActTotal &act, int lang, TCollSmetaDocument &project, ISmeta &doc,
                   TCollDopZatrati &taxLines, const QString &taxName)
{
    // The window works on the objects passed by reference, so they must outlive this call, which
    // exec keeps waiting until the window is closed.
    TfmAct1 window(owner, taxName, &taxLines, &doc, &project, lang, &act);
    window.exec();
    return window.Apply();
}

// Must run before an act is opened through the project seam, which reaches this window by the
// function stored here.
void BindActWindow() { ProjectSeam().Act1 = ShowActWindow; }
