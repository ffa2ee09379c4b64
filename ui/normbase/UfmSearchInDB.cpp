/*
 * Runs the search form in two ways. A code is checked and passed to ParentWin->FindRasc; words
 * become a condition for ListSearchHits, whose hits are gathered into a page and a list for
 * ParentWin->ShowSearchPage. The listing calls back through TSearchSteps, and processEvents inside
 * it lets the Stop and Exit buttons work; these only raise fl_StopSign and FClosing, which the
 * next Proceed call reads. showEvent restores the saved choices and GoClick saves them before each
 * search. A name search and a code search keep separate history lists outside the dialog.
 */
#include "UfmSearchInDB.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UConstStr.h"
#include "UJobStop.h"
#include "UNormBaseHost.h"
#include "UParamsDef.h"
#include "URunShowingError.h"
#include "UdmData.h"
#include "UdmSearch.h"
#include "UfmEditDB.h"
#include "UfmSbornikSelect.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// Raised by the Stop button and by reject(), lowered when a name search starts and once the stop
// question is answered. It is one flag for the program, not one per dialog.
bool fl_StopSign = false;

namespace {

int SearchMessage(const QString &text, int flags) { return QVMessageBox(text, ProgramName, flags); }

// The newest text first, an equal entry removed before.
void PutOnTop(QStringList &history, const QString &text)
{
    history.removeAll(text.trimmed());
    history.prepend(text);
}

// clear() empties the edit line, and adding items to an empty box selects the first one. The typed
// text is therefore kept aside and put back, so an empty line stays empty instead of showing the
// newest entry.
void FillHistory(QComboBox *box, const QStringList &history)
{
    const QString typed = box->currentText();
    box->clear();
    box->addItems(history);
    box->setCurrentText(typed);
}

} // namespace

TfmSearchInDB::TfmSearchInDB(QWidget *owner, TfmEditDB *parentWin, bool showHidden, const QString &bookCode)
    : QDialog(owner), FstObosnovDef(bookCode), ParentWin(parentWin), isShowSbornikHide(showHidden)
{
    setObjectName(QStringLiteral("fmSearchInDB"));
    setWindowTitle(Tr(QStringLiteral("Поиск в нормативной базе")));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(Tr(QStringLiteral("Строка поиска")), this));
    cbox_search = new QComboBox(this);
    cbox_search->setObjectName(QStringLiteral("cbox_search"));
    cbox_search->setEditable(true);
    // Enter must not add items by itself: the box only mirrors the history lists, which the search
    // methods change.
    cbox_search->setInsertPolicy(QComboBox::NoInsert);
    cbox_search->setMinimumWidth(360);
    top->addWidget(cbox_search, 1);
    aniLang = new QLabel(this);
    aniLang->setObjectName(QStringLiteral("aniLang"));
    top->addWidget(aniLang);
    layout->addLayout(top);

    auto *groups = new QHBoxLayout;
    rg_search = new QGroupBox(Tr(QStringLiteral("Параметры поиска")), this);
    rg_search->setObjectName(QStringLiteral("rg_search"));
    auto *sl = new QVBoxLayout(rg_search);
    rbObosnov = new QRadioButton(Tr(QStringLiteral("Обоснование")), rg_search);
    rbObosnov->setObjectName(QStringLiteral("rg_search0"));
    rbName = new QRadioButton(Tr(QStringLiteral("Наименование расценки")), rg_search);
    rbName->setObjectName(QStringLiteral("rg_search1"));
    sl->addWidget(rbObosnov);
    sl->addWidget(rbName);
    rbName->setChecked(true);
    groups->addWidget(rg_search);
    rg_text = new QGroupBox(Tr(QStringLiteral("Условия поиска")), this);
    rg_text->setObjectName(QStringLiteral("rg_text"));
    auto *tl = new QVBoxLayout(rg_text);
    // The position is the meaning: index i is what WriteOption saves, what showEvent restores and
    // what SearchByName casts to TSearchParams. Reordering the captions would change all three.
    const char *texts[3] = {"Одно из слов", "Все слова", "Точная фраза"};
    for (int i = 0; i < 3; ++i) {
        rbText[i] = new QRadioButton(Tr(QString::fromUtf8(texts[i])), rg_text);
        rbText[i]->setObjectName(QStringLiteral("rg_text%1").arg(i));
        tl->addWidget(rbText[i]);
    }
    rbText[spAllWords]->setChecked(true);
    chbox_word = new QCheckBox(Tr(QStringLiteral("Слово целиком")), rg_text);
    chbox_word->setObjectName(QStringLiteral("chbox_word"));
    chbox_word->hide();
    tl->addWidget(chbox_word);
    groups->addWidget(rg_text);
    layout->addLayout(groups);

    auto *area = new QGroupBox(Tr(QStringLiteral("Область поиска")), this);
    area->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *al = new QVBoxLayout(area);
    chbox_allbase = new QRadioButton(Tr(QStringLiteral("По всей базе")), area);
    chbox_allbase->setObjectName(QStringLiteral("chbox_allbase"));
    chbox_CurSbornik = new QRadioButton(Tr(QStringLiteral("Искать в текущем сборнике")), area);
    chbox_CurSbornik->setObjectName(QStringLiteral("chbox_CurSbornik"));
    chbox_books = new QRadioButton(Tr(QStringLiteral("Искать в указанной книге")), area);
    chbox_books->setObjectName(QStringLiteral("chbox_books"));
    // Buttons in a group follow the group's exclusivity instead of their own, which lets SetArea
    // switch it off for a moment.
    FAreaGroup = new QButtonGroup(this);
    for (QRadioButton *b : {chbox_allbase, chbox_CurSbornik, chbox_books}) {
        FAreaGroup->addButton(b);
        al->addWidget(b);
    }
    auto *bl = new QHBoxLayout;
    e_sborniks = new QLineEdit(area);
    e_sborniks->setObjectName(QStringLiteral("e_sborniks"));
    e_sborniks->setReadOnly(true);
    btn_sborniks = new QToolButton(area);
    btn_sborniks->setObjectName(QStringLiteral("btn_sborniks"));
    btn_sborniks->setText(QStringLiteral("..."));
    bl->addWidget(e_sborniks, 1);
    bl->addWidget(btn_sborniks);
    al->addLayout(bl);
    layout->addWidget(area);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnGo = new QPushButton(Tr(QStringLiteral("Поиск")) + QStringLiteral(" (F2)"), this);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    // In a dialog push buttons are auto-default, and Enter in the search line would click one of
    // them. With this off on all three, Enter acts through the returnPressed connection alone.
    btnGo->setAutoDefault(false);
    btnStop = new QPushButton(Tr(QStringLiteral("Стоп")), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setAutoDefault(false);
    btnExitStop = new QPushButton(Tr(QStringLiteral("Выход (ESC)")), this);
    btnExitStop->setObjectName(QStringLiteral("btnExitStop"));
    btnExitStop->setAutoDefault(false);
    buttons->addWidget(btnGo);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnExitStop);
    layout->addLayout(buttons);

    // Connected after all widgets exist, because rg_searchClick touches the text and area groups
    // too; the setChecked calls above therefore do not reach it. One connection is enough for the
    // first pair, as rbObosnov toggles in both directions.
    connect(rbObosnov, &QRadioButton::toggled, this, [this] { rg_searchClick(); });
    for (QRadioButton *b : rbText)
        connect(b, &QRadioButton::toggled, this, [this] { rg_searchClick(); });
    // The book box follows its area button.
    auto followBooks = [this] {
        const bool on = chbox_books->isChecked();
        e_sborniks->setEnabled(on);
        btn_sborniks->setEnabled(on);
    };
    connect(chbox_books, &QRadioButton::toggled, this, followBooks);
    followBooks();
    connect(btn_sborniks, &QToolButton::clicked, this, [this] { PickBooks(); });
    connect(btnGo, &QPushButton::clicked, this, [this] { GoClick(); });
    connect(btnStop, &QPushButton::clicked, this, [] { fl_StopSign = true; });
    connect(btnExitStop, &QPushButton::clicked, this, [this] { reject(); });
    // Events are processed during a search, so Enter could arrive then; FSearching keeps it from
    // starting a second search inside the first.
    connect(cbox_search->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (!FSearching)
            GoClick();
    });
}

void TfmSearchInDB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    aniLang->setText(Language == 1 ? QStringLiteral("UA") : QStringLiteral("RU"));
    aniLang->setToolTip(Language == 1 ? Tr(QStringLiteral("Украинский")) : Tr(QStringLiteral("Русский")));
    SetSearching(false);
    chbox_CurSbornik->setText(Tr(QStringLiteral("Искать в текущем сборнике")) + QLatin1Char(' ')
                              + TObosnovVEZ::GetBookS(FstObosnovDef));
    FillHistory(cbox_search, stlSearchInDB);
    const TfmSearchInDBOption o = ParamDef().fmSearchInDBOption();
    (o.rg_searchItemIndex == 0 ? rbObosnov : rbName)->setChecked(true);
    // A saved index outside 0 to 2 leaves the present choice as it is.
    if (o.rg_textItemIndex >= 0 && o.rg_textItemIndex < 3)
        rbText[o.rg_textItemIndex]->setChecked(true);
    // The area is saved as the button's object name, so renaming a button loses the saved choice.
    // An empty or unknown name leaves `saved` null, and SetArea then turns all three off.
    QRadioButton *saved = nullptr;
    for (QRadioButton *b : {chbox_allbase, chbox_CurSbornik, chbox_books})
        if (b->objectName().compare(o.chbox_CurSbornikItemIndex, Qt::CaseInsensitive) == 0)
            saved = b;
    SetArea(saved);
    chbox_word->setChecked(false);
    // Called directly because setChecked on a button that is already on emits no signal, and the
    // enabled states would not be updated.
    rg_searchClick();
}

void TfmSearchInDB::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        // SetSearching hides the button during a search, so F2 is swallowed then without starting
        // another one.
        if (btnGo->isVisible())
            btnGo->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnExitStop->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmSearchInDB::reject()
{
    // Leaving during a search ends it with what was found, without asking.
    fl_StopSign = true;
    // Proceed reads this to stop without a question, and SearchByName reads it to drop the hits.
    // During a search, QDialog::reject hides the dialog and asks its event loop to end, but exec
    // cannot return before the running SearchByName does, so the members stay alive for it.
    FClosing = true;
    QDialog::reject();
}

QRadioButton *TfmSearchInDB::AreaOn() const
{
    for (QRadioButton *b : {chbox_allbase, chbox_CurSbornik, chbox_books})
        if (b->isChecked())
            return b;
    return nullptr;
}

void TfmSearchInDB::SetArea(QRadioButton *on)
{
    // An exclusive group refuses to uncheck its checked button, so a null `on` could not clear the
    // choice without this.
    FAreaGroup->setExclusive(false);
    for (QRadioButton *b : {chbox_allbase, chbox_CurSbornik, chbox_books})
        b->setChecked(b == on);
    FAreaGroup->setExclusive(true);
}

// Runs after a change of the search kind or text condition and brings the history and enabled
// states in line with it. A change between two text conditions calls it twice, once for each
// button; the second call gives the same result.
void TfmSearchInDB::rg_searchClick()
{
    const bool byName = rbName->isChecked();
    FillHistory(cbox_search, byName ? stlSearchInDB : stlSearchInDBObosnov);
    rg_text->setEnabled(byName);
    chbox_word->setEnabled(byName && !rbText[spExactWording]->isChecked());
    chbox_CurSbornik->setEnabled(byName && !chbox_books->isChecked());
    chbox_books->setEnabled(byName && !chbox_CurSbornik->isChecked());
    cbox_search->setFocus();
}

void TfmSearchInDB::WriteOption()
{
    TfmSearchInDBOption o;
    o.rg_searchItemIndex = rbName->isChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (rbText[i]->isChecked())
            o.rg_textItemIndex = i;
    QRadioButton *on = AreaOn();
    // With no area on, the empty name is saved, and showEvent turns it back into no area.
    o.chbox_CurSbornikItemIndex = on ? on->objectName() : QString();
    o.chbox_wordItemIndex = chbox_word->isChecked();
    ParamDef().SetfmSearchInDBOption(o);
}

// FSearching and the two buttons change together here: Go is visible exactly when no search runs,
// which the F2 key relies on.
void TfmSearchInDB::SetSearching(bool on)
{
    FSearching = on;
    btnGo->setVisible(!on);
    btnStop->setVisible(on);
    if (on)
        btnStop->setFocus();
}

void TfmSearchInDB::GoClick()
{
    const bool ok = RunShowingError([this] {
        // Saved before the search, so the choices are kept even when the search fails or finds
        // nothing.
        WriteOption();
        if (rbObosnov->isChecked())
            SearchByObosnov(cbox_search->currentText());
        else
            SearchByName(cbox_search->currentText());
    });
    // SearchByName shows the Stop button before its cleanup object exists. An exception in
    // between, such as one from MakeSearchCondition, would leave the dialog in its searching state
    // without this.
    if (!ok)
        SetSearching(false);
}

void TfmSearchInDB::SearchByObosnov(const QString &typed)
{
    QString code = typed.toUpper();
    // An input of up to three characters is completed before the check; one of four or more is
    // checked as typed, apart from its case.
    if (code.size() < 4)
        code = TObosnovVEZ::MakeFullObosnov(code);
    if (!TObosnovVEZ::CheckObosnov(code)) {
        SearchMessage(Tr(QStringLiteral("Ошибка при вводе обоснования")), MB_ICONERROR);
        return;
    }
    const QString full = TObosnovVEZ::MakeFullObosnov(code);
    // Both codes are compared in full form, so a short and a full spelling of one code count as
    // equal. When they are equal FindRasc is skipped, but the dialog still closes.
    if (ParentWin && full != TObosnovVEZ::MakeFullObosnov(FstObosnovDef))
        ParentWin->FindRasc(full, true);
    PutOnTop(stlSearchInDBObosnov, typed);
    FillHistory(cbox_search, stlSearchInDBObosnov);
    // FIsFind stays false here, so fmSearchInDBDlg returns false after a code search even though
    // the dialog was accepted.
    accept();
}

void TfmSearchInDB::SearchByName(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        SearchMessage(Tr(QStringLiteral("Введите поисковый образ.")), MB_ICONINFORMATION);
        return;
    }
    if (!dmData || !dmData->DB.Connected())
        throw std::runtime_error(Tr(QStringLiteral("Нет подключения к нормативной базе")).toStdString());
    // The Stop button is shown first and the events processed next, so that it is on screen before
    // the database work begins.
    SetSearching(true);
    QCoreApplication::processEvents();

    // An empty region is what the whole base gives. Choosing "Искать в указанной книге" with no
    // books picked passes the same empty list and so searches the same area.
    QStringList region;
    if (chbox_CurSbornik->isChecked())
        region << FstObosnovDef.left(4);
    else if (chbox_books->isChecked())
        region = FBooks;
    const TSearchCondition cond = MakeSearchCondition(text, static_cast<TSearchParams>(
                                                          rbText[0]->isChecked() ? 0 : rbText[1]->isChecked() ? 1 : 2),
                                                      chbox_word->isChecked(), region, Language, !isShowSbornikHide);
    QStringList entries;
    QByteArray rows;
    int listed = 0;
    int count = 0;
    bool stopped = false;
    fl_StopSign = false;
    FClosing = false;
    // Its destructor undoes the searching state on each way out from here: normal end, early
    // return or exception. It restores exactly one override cursor, so the code below must keep
    // just one in force.
    struct TAfter {
        TfmSearchInDB *f;
        ~TAfter()
        {
            QApplication::restoreOverrideCursor();
            if (NormBaseHost) {
                NormBaseHost->SetStatusString(QString());
                NormBaseHost->SetProgressRz(0);
            }
            f->SetSearching(false);
        }
    } after{this};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TSearchSteps steps;
    // The lambdas refer to this function's locals, so `steps` must not be used after it returns.
    steps.Counted = [&](int n) {
        if (NormBaseHost)
            NormBaseHost->SetProgressRz(n);
        return n > 0;
    };
    steps.Proceed = [&] {
        // The program's end stops the search as its user's stop does,
        // without the question.
        if (TJobStop::ProgramEnding()) {
            stopped = true;
            return false;
        }
        if (!fl_StopSign)
            return true;
        // Tested before the question, so that leaving the dialog is not held up by it.
        if (FClosing)
            return false;
        // The question is asked under the normal pointer; the wait cursor is set again after it to
        // keep the count at the one TAfter restores.
        QApplication::restoreOverrideCursor();
        const int answer = SearchMessage(Tr(QStringLiteral("Остановить поиск?")), MB_YESNO | MB_ICONQUESTION);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lowered after the answer, so "No" lets the search go on without asking again until the
        // next press of Stop.
        fl_StopSign = false;
        stopped = answer == IDYES;
        return !stopped;
    };
    // Each hit goes into two results in the same order: a "short code=name" entry for the list and
    // a Windows-1251 row for the page. The suffixes " 1" and " 2", and " 3" further down, show in
    // an error text which step failed.
    steps.Hit = [&](const QString &obosnov, const QString &name) {
        try {
            entries << TObosnovVEZ::MakeShortObosnov(obosnov) + QLatin1Char('=') + name;
        } catch (const std::exception &e) {
            throw std::runtime_error(e.what() + std::string(" 1"));
        }
        try {
            rows += ToWin1251Lossy(SearchPageRow(obosnov, name, cond.Words));
        } catch (const std::exception &e) {
            throw std::runtime_error(e.what() + std::string(" 2"));
        }
        ++listed;
        if (NormBaseHost) {
            NormBaseHost->MakeProgressStepRZ();
            NormBaseHost->SetStatusString(obosnov);
        }
        // Clicks on Stop and Exit are delivered here at hits 10, 20, 30 and so on; without it they
        // would wait in the queue.
        if (listed % 10 == 0)
            QCoreApplication::processEvents();
    };
    {
        // The block ends the query object before any message is shown or the results are handed
        // over.
        TIBSQL sq(dmData->DB, dmData->IBTransaction1);
        count = ListSearchHits(sq, cond, Language, steps);
    }
    if (FClosing)
        return; // the user left the dialog: nothing is handed over
    // The limit is told when the listing reached it, not after a stop.
    if (count > SearchHitLimit && !stopped)
        SearchMessage(Tr(QStringLiteral("Количество записей в результате поиска")) + QLatin1Char(' ')
                    + Tr(QStringLiteral("по заданному условию превышает допустимое значение (")) + QString::number(SearchHitLimit)
                    + Tr(QStringLiteral(" расценок)")) + QLatin1Char('\n')
                    + Tr(QStringLiteral("Скорректируйте запрос для более эффективного поиска")),
                MB_ICONINFORMATION);
    // The dialog stays open here so the text can be changed. A search that was stopped or went
    // over the limit but has a non-zero count goes on to the page below.
    if (count == 0) {
        SearchMessage(Tr(QStringLiteral("Поиск завершен, искомый текст не найден.")), MB_ICONINFORMATION);
        cbox_search->setFocus();
        return;
    }
    QByteArray page;
    try {
        page = SearchPageHead(QStringLiteral("Microsoft Sans Serif")) + rows + SearchPageTail();
    } catch (const std::exception &e) {
        throw std::runtime_error(e.what() + std::string(" 3"));
    }
    if (ParentWin)
        ParentWin->ShowSearchPage(FromWin1251(page), entries, cond.Words);
    // A repeated text keeps its place in this history, whereas a repeated code moves to the top of
    // the other one.
    if (!stlSearchInDB.contains(text))
        stlSearchInDB.prepend(text);
    FillHistory(cbox_search, stlSearchInDB);
    // Set after the hand-over, so an exception from ShowSearchPage leaves it false.
    FIsFind = true;
    accept();
}

void TfmSearchInDB::PickBooks()
{
    RunShowingError([this] {
        if (!dmData || !dmData->DB.Connected())
            return;
        TfmSbornikSelect picker(this, dmData->DB, Language);
        picker.SetCheckedSborniks(FBooks);
        picker.exec();
        // The picker's own flag decides, not the result of exec; without it FBooks and the shown
        // line stay as they were.
        if (!picker.Apply())
            return;
        // The returned reference belongs to the picker, which ends with this block, so the list is
        // copied. Applying with nothing ticked empties it.
        FBooks = picker.GetCheckedSborniks();
        e_sborniks->setText(FBooks.join(QLatin1Char(',')));
    });
}

bool fmSearchInDBDlg(QWidget *owner, TfmEditDB *parentWin, bool showHidden, const QString &bookCode)
{
    TfmSearchInDB dialog(owner, parentWin, showHidden, bookCode);
    dialog.exec();
    return dialog.FIsFind;
}
