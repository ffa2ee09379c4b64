// The windows of the e-document service offscreen, against the stand-in
// service: the sending dialog's checks, the whole send, the documents
// window with its sorting, filter, link, deferred commands and leaving.

#include "Calculator.h"
#include "GuiTestSupport.h"
#include "Registry.h"
#include "ShutdownSignals.h"
#include "TestEdocService.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassUserParams.h"
#include "UShutdown.h"
#include "UVchasnoSvc.h"
#include "UfmComment.h"
#include "UfmVchasnoDocParams.h"
#include "UfmVchasnoDocs.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Serves the modal windows that open while it lives: the program's message
// boxes are answered in turn with the results given (the last one for any
// further box) and their texts kept; any other dialog goes to the handler,
// which should close it (or schedule its closing).
class TEdocModals {
public:
    // With more than one result left, a box takes the first one; the last stays in the list for
    // the boxes after it. So {IDNO, IDYES} would answer No once and Yes from then on, while an
    // empty list falls back to IDOK.
    explicit TEdocModals(QList<int> results = {IDOK}) : FResults(std::move(results))
    {
        // A modal window runs its own event loop inside the call that opened it, so the test's
        // code stands still until the window closes. The timer keeps firing in that nested loop,
        // which is how a box gets answered. The object must therefore exist before the call that
        // may open a window.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            // A dialog already handed over is skipped on later ticks, so the handler runs once for
            // it although it may stay open for many ticks.
            if (!w || !w->isVisible() || w == FLast)
                return;
            if (auto *box = dynamic_cast<TfmQVMessageBox *>(w)) {
                Texts << BoxText(box);
                Answer(box, FResults.size() > 1 ? FResults.takeFirst() : FResults.value(0, IDOK));
                return;
            }
            // Remembered before the handler is called, and even when no handler is set, so a
            // handler assigned later does not see a dialog that was already noticed. Message boxes
            // are not remembered here.
            FLast = w;
            if (Handler)
                Handler(w);
        });
        FTimer.start(10);
    }
    // Box texts in the order the boxes appeared. Tests clear it between steps to compare one
    // step's messages exactly.
    QStringList Texts;
    std::function<void(QWidget *)> Handler;

private:
    // Answers still to give; it shrinks down to its last entry.
    QList<int> FResults;
    // A QPointer turns null when the dialog is destroyed, so a later dialog that happens to get
    // the same address still counts as new.
    QPointer<QWidget> FLast;
    QTimer FTimer;
};

// Runs the event loop until the condition holds or the time is up. It does not tell which of the
// two happened, so callers check the condition again afterwards. The condition is tested first:
// one that already holds returns without handling any event.
void EdocWaitFor(const std::function<bool()> &done, int ms = 4000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class VchasnoWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal check: when it fails, the rest of the set-up and the test body are skipped.
        ASSERT_TRUE(Service.Listening());
        // Set before the machine-wide store is created, so the two settings below are written with
        // the temporary folder in force.
        Etc = std::make_unique<ScopedEnv>("BORVINA_ETC", EtcDir.path());
        TRegistryStore machine(TRegistryScope::Machine);
        machine.WriteString(VchasnoSettingsKey(), QStringLiteral("VchasnoUrl"), Service.BaseUrl());
        machine.WriteString(VchasnoSettingsKey(), QStringLiteral("VchasnoCaFile"), Service.CaFile());
        // The user parameters are shared by the whole process; the old token is kept here for
        // TearDown.
        SavedToken = std::exchange(CurUser().ps->VchasnoToken, QStringLiteral("tok-7"));
        // The whole set of slots is copied, so TearDown can put it back in one assignment,
        // whichever slots a test replaced.
        SavedSlots = VchasnoSlots();
        // Plays the organisation picker. Each call consumes one queued entry of four strings in
        // the order name, code, id, email; all four must be there, since they are read by index.
        // An empty queue acts as a cancelled choice: false is returned and the outputs stay
        // untouched.
        VchasnoSlots().SelectOrgan = [this](QWidget *, QString &name, QString &okpo, QString &id, QString &email) {
            if (Organisations.isEmpty())
                return false;
            const QStringList o = Organisations.takeFirst();
            name = o[0];
            okpo = o[1];
            id = o[2];
            email = o[3];
            return true;
        };
        // Gives the same contact for whatever organisation is asked about. Its address differs
        // from the organisations' own addresses in the tests, so a check can tell which of the two
        // sources filled the email field.
        VchasnoSlots().PersonEmail = [](QWidget *, const QString &, QString &name, QString &email, QString &dolgn) {
            name = QStringLiteral("Іван Петренко");
            email = QStringLiteral("contact@x.ua");
            dolgn = QStringLiteral("Директор");
        };
        // Records the path and reports success, so no viewer is started.
        VchasnoSlots().OpenFile = [this](const QString &path) {
            Opened << path;
            return true;
        };
        // Records the address instead of starting a browser; a test can then prove which links
        // were let out.
        VchasnoSlots().OpenUrl = [this](const QUrl &url) {
            OpenedUrls << url.toString();
            return true;
        };
        // The answer for requests a test did not script, such as a further read of comments. It is
        // valid JSON without documents, so a list request that gets it yields no rows.
        TScriptedAnswer noComments;
        noComments.Body = R"({"comments":[]})";
        Service.SetDefaultAnswer(noComments);
    }
    void TearDown() override
    {
        // The replaced slots capture this fixture, so they have to go before it is destroyed.
        VchasnoSlots() = SavedSlots;
        CurUser().ps->VchasnoToken = SavedToken;
    }

    // A documents window over the list the service gives.
    std::unique_ptr<TfmVchasnoDocs> OpenDocs(const QByteArray &list)
    {
        // Scripted before the window exists, because GetDocs below sends its request at once and
        // takes this answer.
        Service.Script(200, "OK", list);
        auto w = std::make_unique<TfmVchasnoDocs>(nullptr);
        w->VchasnoSvc().SetToken(QStringLiteral("tok-7"));
        bool shown = false;
        // EXPECT rather than ASSERT: a fatal googletest check returns without a value, which does
        // not compile in a function that returns one.
        EXPECT_TRUE(w->VchasnoSvc().GetDocs(shown));
        // Shown without a modal loop, so control comes back to the test, which then calls the
        // window's methods directly.
        w->show();
        return w;
    }

    // Reads through the view, so the row is the position on screen after sorting and filtering. A
    // cell outside the model also reads as empty text, so check the row count before relying on an
    // empty result.
    static QString Cell(TfmVchasnoDocs &w, int row, int column)
    {
        return w.DocsView().index(row, column).data().toString();
    }

    // Saves a picture of the window when BORVINA_SHOTS names a folder.
    static void Shoot(QWidget *w, const char *name)
    {
        // Without the variable nothing is drawn or written. The result of saving is not checked,
        // so a bad folder does not fail a test.
        const QString folder = qEnvironmentVariable("BORVINA_SHOTS");
        if (!folder.isEmpty())
            w->grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
    }

    TTestEdocService Service;
    QTemporaryDir EtcDir;
    QTemporaryDir Files;
    // Declared after EtcDir and so destroyed before it: the variable stops naming the folder
    // before the folder is removed.
    std::unique_ptr<ScopedEnv> Etc;
    // The expected amount texts, such as "1200.50" and "1.5", count on the point given here.
    ScopedRegionalSettings Regional{QChar('.'), QChar(' ')};
    QString SavedToken;
    TVchasnoSlots SavedSlots;
    // The picks SelectOrgan will hand out, first in, first out.
    QList<QStringList> Organisations;
    QStringList Opened;
    QStringList OpenedUrls;
};

// The dialog is filled in step by step, and Apply is pressed after each step. Every refusal must
// give exactly one message, turn to the page of the offending field and put the focus there.
TEST_F(VchasnoWindows, TheSendingDialogChecksInOrderAndShowsWhatFailed)
{
    TEdocModals boxes;
    TfmVchasnoDocParams d(nullptr, 1);
    d.show();
    auto *pages = FindByName<QTabWidget>(&d, QStringLiteral("pcMain"));
    auto *apply = FindByName<QPushButton>(&d, QStringLiteral("btApply"));
    auto *name = FindByName<QLineEdit>(&d, QStringLiteral("edName"));
    auto *amount = FindByName<QLineEdit>(&d, QStringLiteral("edAmount"));
    auto *email = FindByName<QLineEdit>(&d, QStringLiteral("edEmail"));
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("tsTypes"));
    // Pins one entry to its position, so inserting or reordering categories above it shows up
    // here.
    EXPECT_EQ(FindByName<QComboBox>(&d, QStringLiteral("cbCategory"))->itemText(16), QStringLiteral("Акт звіряння"));

    // Contacts need an organisation first.
    FindByName<QToolButton>(&d, QStringLiteral("btEmail"))->click();
    EXPECT_EQ(boxes.Texts.value(0), Tr(QStringLiteral("Укажите ЕГРПОУ")));

    double ignored = 0;
    // The expected text comes from the calculator itself, given the same broken expression as the
    // last step. The check below makes sure there is an error to compare with.
    const QString calculatorError = GetFloatStr(QStringLiteral("2*("), ignored);
    ASSERT_FALSE(calculatorError.isEmpty());
    // The steps build on each other: each one repairs what the previous one was refused for and
    // leaves the next check to fail. They cannot be reordered or run alone.
    const struct {
        std::function<void()> before;
        QString message;
        const char *page;
        const char *field;
    } steps[] = {
        {[] {}, Tr(QStringLiteral("Не указан ЕДРПОУ контрагента")), "tsCompany", "edOkpo"},
        {[&] {
             // The empty email is deliberate: the code gets filled in, so the first check passes
             // and the email check is the next to refuse.
             Organisations << QStringList{QStringLiteral("ТОВ А"), QStringLiteral("11111111"), QStringLiteral("5"),
                                          QString()};
             FindByName<QToolButton>(&d, QStringLiteral("btOkpo"))->click();
         },
         Tr(QStringLiteral("Не указан Email контрагента")), "tsCompany", "edEmail"},
        {[&] {
             // The contact fills the email, and a name of two spaces has to count as no name.
             FindByName<QToolButton>(&d, QStringLiteral("btEmail"))->click();
             name->setText(QStringLiteral("  "));
         },
         Tr(QStringLiteral("Не указано название документа")), "tsRequisites", "edName"},
        {[&] {
             name->setText(QStringLiteral("Акт"));
             amount->setText(QStringLiteral("2*("));
         },
         calculatorError, "tsRequisites", "edAmount"},
    };
    for (const auto &s : steps) {
        // Back to the first page, so the page seen after the click was chosen by the failed check
        // and not left over from the step before.
        pages->setCurrentIndex(0);
        s.before();
        boxes.Texts.clear();
        apply->click();
        EXPECT_EQ(boxes.Texts, QStringList{s.message});
        EXPECT_EQ(pages->currentWidget()->objectName(), QString::fromLatin1(s.page)) << s.page;
        // Fatal, because the next line dereferences it. The dialog's own focusWidget() is asked,
        // which works even when the window is not the active one.
        ASSERT_TRUE(d.focusWidget());
        EXPECT_EQ(d.focusWidget()->objectName(), QString::fromLatin1(s.field));
        EXPECT_TRUE(d.isVisible());
    }
    EXPECT_EQ(email->text(), QStringLiteral("contact@x.ua")) << "picked among the contacts";
    // The same organisation keeps the picked address; another brings its own.
    Organisations << QStringList{QStringLiteral("ТОВ А"), QStringLiteral("11111111"), QStringLiteral("5"),
                                 QStringLiteral("office@a.ua")}
                  << QStringList{QStringLiteral("ТОВ Б"), QStringLiteral("22222222"), QStringLiteral("6"),
                                 QStringLiteral("office@b.ua")};
    FindByName<QToolButton>(&d, QStringLiteral("btOkpo"))->click();
    EXPECT_EQ(email->text(), QStringLiteral("contact@x.ua"));
    FindByName<QToolButton>(&d, QStringLiteral("btOkpo"))->click();
    EXPECT_EQ(email->text(), QStringLiteral("office@b.ua"));
    EXPECT_EQ(FindByName<QLineEdit>(&d, QStringLiteral("edOkpo"))->text(), QStringLiteral("22222222"));

    amount->setText(QStringLiteral("1200.5"));
    boxes.Texts.clear();
    apply->click();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    // An accepted amount is rewritten with two decimals.
    EXPECT_EQ(amount->text(), QStringLiteral("1200.50"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Runs the whole command for four combinations of signing order and service answers, and compares
// the requests made and the messages shown. The list of documents is asked for after a successful
// upload, even when the send that follows fails, but not after a refused upload.
TEST_F(VchasnoWindows, SendingUploadsThenSendsWhenTheCounterpartySignsFirst)
{
    // The upper-case extension is part of the test: the preset name must be "Акт" all the same.
    const QString file = QDir(Files.path()).filePath(QStringLiteral("Акт.PDF"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 act");
    }
    // The id D-9 returned here has to come back in the address of the send request and in the
    // final list request.
    const QByteArray uploaded = R"({"documents":[{"id":"D-9","status":7000}]})";
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The order is the index chosen in cbSignOrder, and the answers are served in sequence. The
    // paths are compared without their queries. For the second case: the upload gets D-9, the send
    // gets {}, and the closing list request, for which nothing is scripted, falls to the default
    // answer.
    const struct {
        const char *what;
        int order;
        QList<QPair<int, QByteArray>> answers;
        QList<QByteArray> paths;
        QStringList messages;
    } cases[] = {
        {"the sender signs first: nothing sent", 0, {{200, uploaded}},
         {"/api/v2/documents", "/api/v2/documents"},
         {Tr(QStringLiteral("Документ готов для подписи и отправки контрагенту"))}},
        {"the counterparty first", 1, {{200, uploaded}, {200, "{}"}},
         {"/api/v2/documents", "/api/v2/documents/D-9/send", "/api/v2/documents"},
         {Tr(QStringLiteral("Документ отправлен на подпись контрагенту"))}},
        {"a failed send: the client's message only", 1, {{200, uploaded}, {500, "{}"}},
         {"/api/v2/documents", "/api/v2/documents/D-9/send", "/api/v2/documents"},
         {Tr(QStringLiteral("Ошибка отправки документа на подпись"))}},
        {"a refused upload", 0, {{401, "{}"}}, {"/api/v2/documents"},
         {Tr(QStringLiteral("Ошибка при загрузке документа в систему \"Вчасно\""))}},
    };
    for (const auto &c : cases) {
        // The service lives through all the cases, so requests of the previous one are dropped
        // before indexes are used.
        Service.ClearRequests();
        for (const auto &[status, body] : c.answers)
            Service.Script(status, status == 200 ? "OK" : "Error", body);
        TEdocModals modals;
        QString presetName;
        // Called from the timer while SendDocForSignVchasno waits in the dialog's loop. A failed
        // ASSERT in here leaves the lambda, not the test.
        modals.Handler = [&](QWidget *w) {
            auto *d = dynamic_cast<TfmVchasnoDocParams *>(w);
            ASSERT_TRUE(d);
            presetName = FindByName<QLineEdit>(d, QStringLiteral("edName"))->text();
            Organisations << QStringList{QStringLiteral("ТОВ А"), QStringLiteral("11111111"), QStringLiteral("5"),
                                         QStringLiteral("office@a.ua")};
            FindByName<QToolButton>(d, QStringLiteral("btOkpo"))->click();
            FindByName<QComboBox>(d, QStringLiteral("cbSignOrder"))->setCurrentIndex(c.order);
            FindByName<QLineEdit>(d, QStringLiteral("edAmount"))->setText(QStringLiteral("1200.5"));
            QPushButton *apply = FindByName<QPushButton>(d, QStringLiteral("btApply"));
            // The click is posted so that the handler returns first. Qt does not deliver a timer's
            // event again while it is still being handled, so a box opened by a direct click would
            // wait for an answer from a timer that cannot fire.
            QTimer::singleShot(0, apply, &QPushButton::click);
        };
        // Returns after the dialog and the requests are done, so the results can be compared
        // without waiting.
        SendDocForSignVchasno(nullptr, file, false, 0);
        EXPECT_EQ(presetName, QStringLiteral("Акт")) << c.what;
        EXPECT_EQ(modals.Texts, c.messages) << c.what;
        QList<QByteArray> paths;
        // Cuts the query off: "/api/v2/documents?ids=D-9&with_recipients=1" becomes
        // "/api/v2/documents".
        for (const TRecordedRequest &r : Service.Requests())
            paths << r.Target.left(r.Target.indexOf('?') < 0 ? r.Target.size() : r.Target.indexOf('?'));
        EXPECT_EQ(paths, c.paths) << c.what;
        // value(0) gives an empty record when no request came, so the checks below fail without an
        // index out of range.
        const QByteArray upload = Service.Requests().value(0).Target;
        // Amounts travel in hundredths: 1200.5 * 100 = 120050.
        EXPECT_TRUE(upload.contains("&amount=120050")) << upload.constData();
        EXPECT_TRUE(upload.contains("&date_document=" + today.toLatin1())) << "no date picked: today";
        // The title "Акт" as percent-encoded UTF-8, two bytes for each letter.
        EXPECT_TRUE(upload.contains("&title=%D0%90%D0%BA%D1%82")) << upload.constData();
        EXPECT_TRUE(upload.contains(c.order == 1 ? "first_sign_by=recipient" : "first_sign_by=owner"));
        // The cases with a send have a third request; it asks for the new document alone, not for
        // the whole list.
        if (c.paths.size() > 2) {
            EXPECT_EQ(Service.Requests().value(2).Target, "/api/v2/documents?ids=D-9&with_recipients=1");
        }
    }
}

// Each document carries its own edge cases. D-1 has an unknown status and category, and spaces
// around its address; D-2 has a zero amount, no address and the single recipient; D-3 has an
// address that is not a web one. By creation date the order is D-3, D-1, D-2. The raw string needs
// the delimiter j because alert(1) followed by a quote would end a plain one.
const QByteArray ThreeDocs = R"j({"documents":[
    {"id":"D-1","status":9999,"title":"Кошторис","category":99,"amount":"150","url":"  https://edo.example/d1  ",
     "date_created":"2024-03-09T10:20:30.123456+00:00"},
    {"id":"D-2","status":7008,"title":"Акт","category":3,"amount":"0","date_created":"2024-03-10T08:00:00+00:00",
     "recipients":[{"edrpou":"87654321","emails":["r@x.ua"],"name":"ТОВ Ромашка"}]},
    {"id":"D-3","status":7000,"title":"Рахунок","category":2,"url":"javascript:alert(1)",
     "date_created":"2024-03-08T08:00:00+00:00"}]})j";

// One window goes through all the stages, so the sort order left by one block is the starting
// point of the next.
TEST_F(VchasnoWindows, TheDocumentsWindowShowsSortsFiltersAndOpensLinks)
{
    const std::unique_ptr<TfmVchasnoDocs> w = OpenDocs(ThreeDocs);
    TfmVchasnoDocs &win = *w;
    // Fatal, since the empty cells expected below would also be read from rows that do not exist.
    ASSERT_EQ(win.DocsView().rowCount(), 3);
    // By creation date at first.
    EXPECT_EQ(Cell(win, 0, TVchasnoDocsModel::colTitle), QStringLiteral("Рахунок"));
    EXPECT_EQ(Cell(win, 1, TVchasnoDocsModel::colTitle), QStringLiteral("Кошторис"));
    // An unknown status or category shows nothing; 150 hundredths show 1.5;
    // no recipient leaves the counterparty's cells empty.
    EXPECT_EQ(Cell(win, 1, TVchasnoDocsModel::colStatus), QString());
    EXPECT_EQ(Cell(win, 1, TVchasnoDocsModel::colType), QString());
    EXPECT_EQ(Cell(win, 1, TVchasnoDocsModel::colAmount), QStringLiteral("1.5"));
    EXPECT_EQ(Cell(win, 1, TVchasnoDocsModel::colEmail), QString());
    EXPECT_EQ(Cell(win, 1, TVchasnoDocsModel::colRName), QString());
    EXPECT_EQ(Cell(win, 1, TVchasnoDocsModel::colEdrpou), QString());
    // The service gives UTC and the cell shows local time, so the expected text is converted too
    // and holds in any time zone.
    EXPECT_EQ(Cell(win, 1, TVchasnoDocsModel::colDate),
              QDateTime(QDate(2024, 3, 9), QTime(10, 20, 30), Qt::UTC)
                  .toLocalTime()
                  .toString(QStringLiteral("dd.MM.yyyy    hh:mm")));
    EXPECT_EQ(Cell(win, 2, TVchasnoDocsModel::colAmount), QString()) << "0 is empty";
    EXPECT_EQ(Cell(win, 2, TVchasnoDocsModel::colStatus), QStringLiteral("На документ наложены все ожидаемые подписи"));
    EXPECT_EQ(Cell(win, 2, TVchasnoDocsModel::colType), QStringLiteral("Договор"));
    EXPECT_EQ(Cell(win, 2, TVchasnoDocsModel::colRName), QStringLiteral("ТОВ Ромашка"));
    EXPECT_EQ(Cell(win, 2, TVchasnoDocsModel::colEmail), QStringLiteral("r@x.ua"));
    Shoot(&win, "vchasno-docs.png");

    // The title's marker cycles none, ascending, descending, none.
    const QString title = win.Docs().headerData(TVchasnoDocsModel::colTitle, Qt::Horizontal, Qt::DisplayRole).toString();
    // The last two rows both start with "Рахунок": it is last by title and also first by creation
    // date. There the order text and the header tell "descending" from "no sorting".
    const struct {
        QString order;
        QString header;
        QString first;
    } cycle[] = {
        {QStringLiteral("Title"), title + QStringLiteral(" \u25B2"), QStringLiteral("Акт")},
        {QStringLiteral("Title DESC"), title + QStringLiteral(" \u25BC"), QStringLiteral("Рахунок")},
        {QString(), title, QStringLiteral("Рахунок")},
    };
    for (const auto &c : cycle) {
        // One click for each row of the table, continuing from the state the previous click left.
        win.ClickDocTitle(TVchasnoDocsModel::colTitle);
        EXPECT_EQ(win.DocsSort().OrderText(TVchasnoDocsModel::FieldNames()), c.order);
        EXPECT_EQ(win.Docs().headerData(TVchasnoDocsModel::colTitle, Qt::Horizontal, Qt::DisplayRole).toString(),
                  c.header);
        EXPECT_EQ(Cell(win, 0, TVchasnoDocsModel::colTitle), c.first) << c.order.toStdString();
    }
    // One marked column in the list, several among the comments.
    win.ClickDocTitle(TVchasnoDocsModel::colTitle);
    win.ClickDocTitle(TVchasnoDocsModel::colNumber);
    // The click on the number column dropped the title from the order instead of adding to it.
    EXPECT_EQ(win.DocsSort().OrderText(TVchasnoDocsModel::FieldNames()), QStringLiteral("Number"));
    win.ClickCommentTitle(TVchasnoCommentsModel::colDate);
    win.ClickCommentTitle(TVchasnoCommentsModel::colFio);
    win.ClickCommentTitle(TVchasnoCommentsModel::colDate);
    // The second click on the date turned it to descending but kept its first place, ahead of the
    // name.
    EXPECT_EQ(win.CommentsSort().OrderText(TVchasnoCommentsModel::FieldNames()), QStringLiteral("DateCreated DESC, FIO"));

    // The filter, and its clearing.
    auto *filter = FindByName<QLineEdit>(&win, QStringLiteral("edFilter"));
    auto *clear = FindByName<QToolButton>(&win, QStringLiteral("btClearFilter"));
    EXPECT_FALSE(clear->isEnabled());
    // Lower case on purpose: it must match "ТОВ Ромашка", the recipient's name in D-2, so letter
    // case is ignored.
    filter->setText(QStringLiteral("ромашка"));
    EXPECT_EQ(win.DocsView().rowCount(), 1);
    EXPECT_TRUE(clear->isEnabled());
    // Fatal because of the dereference that follows. The current document has to be the row the
    // filter left.
    ASSERT_TRUE(win.CurrentDoc());
    EXPECT_EQ(win.CurrentDoc()->Id, QStringLiteral("D-2"));
    clear->click();
    EXPECT_TRUE(filter->text().isEmpty());
    EXPECT_EQ(win.DocsView().rowCount(), 3);
    EXPECT_FALSE(clear->isEnabled());

    // The link cell opens the trimmed web address; nothing else leaves.
    win.ClickDocTitle(TVchasnoDocsModel::colNumber);
    // The number column was still ascending from the earlier block, so two clicks lead through
    // descending to no sorting. The rows are then by creation date again: D-3, D-1, D-2.
    win.ClickDocTitle(TVchasnoDocsModel::colNumber);
    for (int r = 0; r < 3; ++r)
        win.OpenLinkAt(win.DocsView().index(r, TVchasnoDocsModel::colUrlDispl));
    // The title column is no link, so this call must add nothing to the opened addresses.
    win.OpenLinkAt(win.DocsView().index(0, TVchasnoDocsModel::colTitle));
    EXPECT_EQ(OpenedUrls, QStringList{QStringLiteral("https://edo.example/d1")});
    // The booleans add up to the number of rows without a hint. That is D-2 alone, so the address
    // of D-3 is still shown as a hint although it is not opened.
    EXPECT_EQ(win.DocsView().index(1, TVchasnoDocsModel::colUrlDispl).data(Qt::ToolTipRole).toString().isEmpty() +
                  win.DocsView().index(0, TVchasnoDocsModel::colUrlDispl).data(Qt::ToolTipRole).toString().isEmpty() +
                  win.DocsView().index(2, TVchasnoDocsModel::colUrlDispl).data(Qt::ToolTipRole).toString().isEmpty(),
              1)
        << "two rows with an address have it as hint";
}

// A request runs the event loop while it waits, so a user can give another command in the middle
// of it. The timers here play that user: they fire at 100 ms, inside an answer delayed by 500 ms.
TEST_F(VchasnoWindows, CommandsDuringARequestWaitForItsEnd)
{
    const std::unique_ptr<TfmVchasnoDocs> w = OpenDocs(ThreeDocs);
    TfmVchasnoDocs &win = *w;
    // "Просмотр PDF" twice while the first download runs: the PDF opens
    // once more after it.
    TScriptedAnswer slowPdf;
    slowPdf.DelayMs = 500;
    slowPdf.Body = "%PDF-1.4 first";
    Service.Script(slowPdf);
    Service.Script(200, "OK", "%PDF-1.4 second");
    // Keeps the downloaded files inside the temporary folder.
    win.VchasnoSvc().SetDownloadFolder(Files.path());
    // Has to be armed before the call below, which does not return until the first download ends.
    QTimer::singleShot(100, &win, [&] { win.PdfView(); });
    win.PdfView();
    // The second command was put off, not run inside the first, so one file is open at this point.
    EXPECT_EQ(Opened.size(), 1);
    EdocWaitFor([&] { return Opened.size() == 2; });
    EXPECT_EQ(Opened.size(), 2);

    // "Выход" during a request keeps the window open; the next tick closes it.
    TScriptedAnswer slowComments;
    slowComments.DelayMs = 500;
    slowComments.Body = R"({"comments":[]})";
    Service.Script(slowComments);
    // Starts as false, so the check below also fails if the timer did not fire during the request.
    bool openDuring = false;
    QTimer::singleShot(100, &win, [&] {
        FindByName<QAction>(&win, QStringLiteral("actExit"))->trigger();
        openDuring = win.isVisible();
    });
    win.LoadComments();
    EXPECT_TRUE(openDuring);
    // The request is over but the event loop has not run since, so the postponed closing is still
    // to come.
    EXPECT_TRUE(win.isVisible());
    EdocWaitFor([&] { return !win.isVisible(); });
    EXPECT_FALSE(win.isVisible());
}

// The fault this guards against: a request of the documents window under
// way when the program was asked to end kept the window open (its closing
// waits for the request) until the service answered or the request timed
// out, past the program's deadline. The signal goes through the program's
// handler while the window waits for an answer the service keeps back: the
// request is dropped at once, as after a time-out, the window closes, and
// the late answer is not taken. A shut-down cannot be undone in a process:
// the run is in a child.
using VchasnoWindowsDeathTest = VchasnoWindows;

TEST_F(VchasnoWindowsDeathTest, ASignalDuringARequestDropsItAndTheWindowCloses)
{
    // In this style the child starts the test program afresh and runs this test from its
    // beginning, instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checks in the child reach the parent through the exit code: failures are counted and passed
    // to ChildEndWith, and code 0 is expected.
    EXPECT_EXIT(
        {
            int failures = 0;
            TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); });
            const std::unique_ptr<TfmVchasnoDocs> w = OpenDocs(ThreeDocs);
            w->hide();
            TScriptedAnswer late;
            late.DelayMs = 30000;
            late.Body = R"({"comments":[{"text":"late"}]})";
            Service.Script(late);
            bool raised = false;
            QTimer signal;
            QObject::connect(&signal, &QTimer::timeout, [&] {
                // The timer has a zero interval and so polls on every turn of the loop; the signal
                // is held back until the request is really under way, and sent once.
                if (!raised && w->VchasnoSvc().WorkInProgress()) {
                    raised = true;
                    ::raise(SIGTERM);
                }
            });
            signal.start(0);
            QTimer::singleShot(0, w.get(), [&] { w->LoadComments(); });
            w->exec();
            failures += ChildCheck(raised, "the signal came during the request");
            failures += ChildCheck(!w->isVisible(), "the window closed");
            failures += ChildCheck(w->Comments().rowCount() == 0, "the late answer not taken");
            ChildEndWith(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

// Covers the comment dialog by itself, then posting a comment, then deleting a document, the last
// two in one documents window.
TEST_F(VchasnoWindows, CommentsAreAddedAndABlankOneIsRefused)
{
    TfmComment dialog(nullptr);
    dialog.show();
    // Spaces and a line break only: the text is blank after trimming although it is not empty.
    dialog.Memo()->setPlainText(QStringLiteral("   \n "));
    FindByName<QPushButton>(&dialog, QStringLiteral("btApply"))->click();
    EXPECT_TRUE(dialog.isVisible()) << "a blank comment is refused";
    dialog.Memo()->setPlainText(QStringLiteral(" Погоджено "));
    FindByName<QPushButton>(&dialog, QStringLiteral("btApply"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The surrounding spaces are cut off by the dialog, so the caller gets the trimmed text.
    EXPECT_EQ(dialog.Text(), QStringLiteral("Погоджено"));

    const std::unique_ptr<TfmVchasnoDocs> w = OpenDocs(ThreeDocs);
    // Drops the requests made while opening the window, so index 0 below is the posted comment.
    Service.ClearRequests();
    Service.Script(201, "Created", "{}");
    // The posted text comes back in capitals and in the second place, so neither a case-sensitive
    // match nor a selection left on the first row would pass.
    Service.Script(200, "OK", R"({"comments":[
        {"date_created":"2024-03-11T08:00:00Z","text":"старий","author":{"first_name":"Олена","last_name":"Коваль"}},
        {"date_created":"2024-03-12T08:00:00Z","text":"ПОГОДЖЕНО","author":{"first_name":"Іван","last_name":"Петренко"}}]})");
    w->PostComment(QStringLiteral("Погоджено"));
    // Two requests: the post itself and the reading of the comments after it.
    ASSERT_EQ(Service.Requests().size(), 2);
    EXPECT_EQ(Service.Requests()[0].Target, "/api/v2/documents/" + w->CurrentDoc()->Id.toLatin1() + "/comments");
    ASSERT_EQ(w->CommentsView().rowCount(), 2);
    const QModelIndex current = w->CommentsGrid()->currentIndex();
    EXPECT_EQ(current.row(), 1) << "the new comment is selected";
    EXPECT_EQ(w->CommentsView().index(1, TVchasnoCommentsModel::colFio).data().toString(),
              QStringLiteral("Іван Петренко"));
    Shoot(w.get(), "vchasno-docs-comments.png");

    // Deleting asks, deletes and reads the list again.
    TEdocModals yes({IDYES});
    Service.ClearRequests();
    Service.Script(200, "OK", "{}");
    Service.Script(200, "OK", R"({"documents":[{"id":"D-2","title":"Акт"}]})");
    // Kept before deleting, because the current document is a different one afterwards.
    const QString id = w->CurrentDoc()->Id;
    w->DeleteDoc();
    EXPECT_EQ(yes.Texts, QStringList{Tr(QStringLiteral("Удалить документ из системы \"Вчасно\"?"))});
    // At least two, as reading the list again may be followed by further requests of the window.
    ASSERT_GE(Service.Requests().size(), 2);
    EXPECT_EQ(Service.Requests()[0].Method, "DELETE");
    EXPECT_EQ(Service.Requests()[0].Target, "/api/v2/documents/" + id.toLatin1());
    EXPECT_EQ(w->DocsView().rowCount(), 1);
}

TEST_F(VchasnoWindows, OpeningTheWindowTellsWhenThereIsNothingToShow)
{
    const struct {
        const char *what;
        int status;
        QByteArray body;
        QStringList messages;
    } cases[] = {
        {"an empty list", 200, R"({"documents":[]})", {Tr(QStringLiteral("Список документов пустой"))}},
        {"an error status: the client's text", 500, "{}", {QStringLiteral("500 Error")}},
        {"a refusal", 401, "{}", {Tr(QStringLiteral("Ошибка при получении списка документов"))}},
    };
    for (const auto &c : cases) {
        // The reason phrase matters: with status 500 the expected box text "500 Error" is made of
        // the scripted status and this word.
        Service.Script(c.status, c.status == 200 ? "OK" : (c.status == 401 ? "Unauthorized" : "Error"), c.body);
        TEdocModals boxes;
        // Has to return by itself: in these cases the box is the only modal window the test
        // serves.
        ShowVchasnoDocs(nullptr);
        EXPECT_EQ(boxes.Texts, c.messages) << c.what;
    }
    // Without a token the command says where to enter one.
    CurUser().ps->VchasnoToken.clear();
    TEdocModals boxes;
    EXPECT_FALSE(CheckVchasnoAccess());
    // Fatal, because the text is then read by index.
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("Вчасно")));
}

TEST_F(VchasnoWindows, TheSendingDialogLooks)
{
    TfmVchasnoDocParams d(nullptr, 1);
    d.SetDocName(QStringLiteral("Кошторис №7"));
    d.show();
    Shoot(&d, "vchasno-send-types.png");
    FindByName<QTabWidget>(&d, QStringLiteral("pcMain"))->setCurrentIndex(1);
    // With the cursor at the start and nothing selected, a long preset name shows its beginning.
    EXPECT_EQ(FindByName<QLineEdit>(&d, QStringLiteral("edName"))->cursorPosition(), 0);
    EXPECT_FALSE(FindByName<QLineEdit>(&d, QStringLiteral("edName"))->hasSelectedText());
    Shoot(&d, "vchasno-send-requisites.png");
    FindByName<QTabWidget>(&d, QStringLiteral("pcMain"))->setCurrentIndex(2);
    Shoot(&d, "vchasno-send-company.png");
    d.close();
}

} // namespace
