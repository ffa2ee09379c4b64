// The archive dialog offscreen: restoring files with one unreadable among
// them, saving books into a file (and into a missing folder), stopping a
// save, and the stream modes the update packages use.

#include "ArchivDbSupport.h"
#include "UArchivText.h"

#include "GuiTestSupport.h"
#include "ShutdownSignals.h"
#include "TestSupport.h"
#include "UShutdown.h"
#include "UfmBaseArchive.h"
#include "UdmData.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>

namespace {

// Walks the tree depth first and takes the first column of every item, nested ones included, so
// messages can be found at any level.
QStringList TreeTexts(QTreeWidget *tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

// Answers the program's message boxes that open while it lives, in turn
// with the results given (the last one for any further box), keeping their
// texts.
class TBoxAnswerer {
public:
    // The timer keeps running inside the nested event loop of a modal box, which is how a box can
    // be answered while the code that opened it is still blocked. The handler captures this, so
    // the object has to stay where it was built.
    explicit TBoxAnswerer(QList<int> results) : FResults(std::move(results))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *box = dynamic_cast<TfmQVMessageBox *>(QApplication::activeModalWidget());
            // Nothing is consumed from the results until a program box is really on screen; the
            // next tick looks again.
            if (!box || !box->isVisible())
                return;
            // The text has to be read before the answer, which ends the box.
            Texts << BoxText(box);
            // With {IDYES, IDOK} the first box takes IDYES and leaves one result, and every later
            // box gets IDOK without removing it. An empty list also answers IDOK.
            Answer(box, FResults.size() > 1 ? FResults.takeFirst() : FResults.value(0, IDOK));
        });
        FTimer.start(20);
    }
    QStringList Texts;

private:
    QList<int> FResults;
    // Declared last and so destroyed first: no tick can reach the texts or the results once they
    // are gone.
    QTimer FTimer;
};

// The dialog works on the database behind the global dmData. The fixture points it at a data
// module opened on the test's own target database, so restores land there; the tests that save
// point it at the sample base for a while.
class ArchivDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Source = new TArchivSampleDb(); }
    static void TearDownTestSuite()
    {
        delete Source;
        Source = nullptr;
    }
    void SetUp() override
    {
        Dm.DB.SetAccount(DefaultIBAccount());
        Dm.DB.SetDatabaseName(Target.Dbs.Normative());
        Dm.DB.Open();
        // The previous pointer is kept so that TearDown can put it back.
        Saved = std::exchange(dmData, &Dm);
    }
    void TearDown() override
    {
        // Put back first, so that the global no longer refers to the fixture's module while that
        // is being closed. This also covers a test that left early with dmData set to its own
        // local module.
        dmData = Saved;
        // Counting rows or running the dialog may leave a transaction open, and it is finished
        // before the connection closes.
        if (Dm.DB.DefaultTransaction().InTransaction())
            Dm.DB.DefaultTransaction().Commit();
        Dm.DB.Close();
    }
    // Returns the full path inside the test's temporary folder, which is removed together with the
    // fixture.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = Dir.filePath(name);
        TMemoryStream(bytes).SaveToFile(path);
        return path;
    }
    // Reads through the same connection the dialog uses. An empty result counts as 0, so a missing
    // row shows up as a failed number and not as an index out of range.
    int TargetCount(const QString &sql)
    {
        const QStringList rows = QueryRows(Dm.DB, sql);
        return rows.isEmpty() ? 0 : rows[0].toInt();
    }

    static TArchivSampleDb *Source;
    // The tests compare captions and messages in Russian, so the language is fixed while the
    // fixture lives.
    ScopedLanguage Ru{QStringLiteral("ru")};
    // Declared before Dm and so destroyed after it: the module goes away while its database still
    // exists.
    TArchivTargetDb Target;
    TdmData Dm;
    TdmData *Saved = nullptr;
    QTemporaryDir Dir;
};
TArchivSampleDb *ArchivDialog::Source = nullptr;

// The readable files are restored; the one that cannot be read is listed,
// said at once, and the run does not end as a success (it ended with
// "Архив успешно восстановлен" as if every file was in).
TEST_F(ArchivDialog, RestoresTheReadableFilesAndListsTheOther)
{
    const QString first = WriteFile(QStringLiteral("p1.spa"), Source->FullArchive(QStringLiteral("П1"), false));
    const QString second = Dir.filePath(QStringLiteral("unreadable.spa"));
    // The unreadable entry is placed between two good ones, so the test also shows that the run
    // goes on after a failure.
    ASSERT_TRUE(QDir().mkpath(second)); // a folder: no file to read
    const QString third = WriteFile(QStringLiteral("i1.spa"), Source->FullArchive(QStringLiteral("И1"), false));
    QString finalText;
    // Mode 1 opens the window for restoring. The call blocks in the modal window, and the second
    // function works on it from inside.
    WithModal([] { ShowBaseArchive(nullptr, 1); },
              [&](QWidget *w) {
                  auto *dlg = static_cast<TfmBaseArchive *>(w);
                  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Восстановление из архива"));
                  EXPECT_FALSE(FindByName<QWidget>(dlg, QStringLiteral("pnOptions"))->isVisible());
                  // Stands in for the system file chooser, which nobody could answer in an
                  // offscreen run.
                  dlg->AskOpenFiles = [&](QWidget *) { return QStringList{first, second, third}; };
                  FindByName<QPushButton>(dlg, QStringLiteral("btnAdd"))->click();
                  EXPECT_TRUE(FindByName<QPushButton>(dlg, QStringLiteral("btnMore"))->isEnabled());
                  EXPECT_FALSE(FindByName<QPlainTextEdit>(dlg, QStringLiteral("memContents"))->toPlainText().isEmpty())
                      << "the first file's contents";
                  // The click does not return until the job ends and its box is answered, so a
                  // second handler is needed for the box above the dialog.
                  WithModalOver(dlg, [&] { FindByName<QPushButton>(dlg, QStringLiteral("btnStart"))->click(); },
                                [&](QWidget *box) {
                                    finalText = BoxText(box);
                                    Answer(box, IDOK);
                                });
                  // The message goes on after this text, so the lines are joined and searched for
                  // the part and not compared whole.
                  EXPECT_TRUE(TreeTexts(FindByName<QTreeWidget>(dlg, QStringLiteral("tvMessages")))
                                  .join(u'\n')
                                  .contains(QStringLiteral("//Ошибка при чтении файла архива: ")));
                  auto *files = FindByName<QListWidget>(dlg, QStringLiteral("lstFiles"));
                  // Item 1 is the folder; its place in the list matches its place in the chosen
                  // files.
                  EXPECT_FALSE(files->item(1)->flags() & Qt::ItemIsEnabled);
                  dlg->close();
              });
    // A later box would overwrite finalText, so a success message after the error would fail this
    // check.
    EXPECT_TRUE(finalText.startsWith(QStringLiteral("Ошибка при чтении файла архива!\n") +
                                     QDir::toNativeSeparators(second)))
        << "the only box names the file not read: " << finalText.toStdString();
    // П1 from the first file and И1 from the third: the failure in between neither stopped the run
    // nor undid the first restore.
    EXPECT_EQ(TargetCount(QStringLiteral("select count(*) from BOOK")), 2);
    EXPECT_EQ(TargetCount(QStringLiteral("select count(*) from RASC where OBOSNOV starting with '00И1'")),
              Source->Count(QStringLiteral("select count(*) from RASC where OBOSNOV starting with '00И1'")));
}

// The information of a file whose content list is beyond its limit shows
// none of the list: the reader refuses it before the text is built.
TEST_F(ArchivDialog, AContentListBeyondItsLimitIsNeverShown)
{
    TArchivBase a;
    a.Prim = QStringLiteral("примітка");
    // One line above the limit, the smallest list that must be refused. WriteArchive does not
    // refuse it, which makes it possible to produce such a file here.
    a.wl = QStringList(ArchivMaxContentLines + 1, QStringLiteral("П1"));
    TMemoryStream bytes;
    a.WriteArchive(bytes);
    const QString file = WriteFile(QStringLiteral("long.spa"), bytes.Bytes());
    WithModal([] { ShowBaseArchive(nullptr, 1); },
              [&](QWidget *w) {
                  auto *dlg = static_cast<TfmBaseArchive *>(w);
                  dlg->AskOpenFiles = [&](QWidget *) { return QStringList{file}; };
                  FindByName<QPushButton>(dlg, QStringLiteral("btnAdd"))->click();
                  auto *contents = FindByName<QPlainTextEdit>(dlg, QStringLiteral("memContents"));
                  // An empty text document still has one block, so 1 together with the empty text
                  // below means that no line was put in.
                  EXPECT_EQ(contents->document()->blockCount(), 1);
                  EXPECT_TRUE(contents->toPlainText().isEmpty());
                  // The note comes ahead of the content list in the reading order, so it is
                  // already available when the list is refused.
                  EXPECT_EQ(FindByName<QPlainTextEdit>(dlg, QStringLiteral("memInfoPrim"))->toPlainText(),
                            QStringLiteral("примітка"))
                      << "what was read before the refusal";
                  dlg->close();
              });
}

TEST_F(ArchivDialog, ADamagedFileIsRolledBackNamedAndNotReportedAsSuccess)
{
    const QByteArray good = Source->FullArchive(QStringLiteral("П1"), false);
    // The header stays readable and the fault sits in the second rate, so the error appears after
    // the restore has begun and there is something to roll back.
    const QString damaged = WriteFile(QStringLiteral("bad.spa"), WithBadSecondRate(good));
    QStringList boxes;
    WithModal([] { ShowBaseArchive(nullptr, 1); },
              [&](QWidget *w) {
                  auto *dlg = static_cast<TfmBaseArchive *>(w);
                  dlg->AskOpenFiles = [&](QWidget *) { return QStringList{damaged}; };
                  FindByName<QPushButton>(dlg, QStringLiteral("btnAdd"))->click();
                  WithModalOver(dlg, [&] { FindByName<QPushButton>(dlg, QStringLiteral("btnStart"))->click(); },
                                [&](QWidget *box) {
                                    boxes << BoxText(box);
                                    Answer(box, IDOK);
                                });
                  // Lets events queued by the finished job be handled before its result is asked
                  // for.
                  ProcessEvents();
                  EXPECT_FALSE(dlg->Succeeded());
                  dlg->close();
              });
    // Exactly one box means that no success message followed the error.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Архив поврежден!"))) << boxes[0].toStdString();
    // The target starts without books or rates, so any row found here would be a remnant of the
    // failed restore.
    EXPECT_EQ(TargetCount(QStringLiteral("select count(*) from BOOK")), 0);
    EXPECT_EQ(TargetCount(QStringLiteral("select count(*) from RASC")), 0);
}

// Every archive the restore refuses or cannot finish is named in its error
// box above the reason: a header cut short, a content list beyond its
// limit, a file that is no archive (refused headers), and a body length
// beyond the file (a damaged body). The names show as written.
TEST_F(ArchivDialog, EveryRefusedArchiveIsNamedInItsBox)
{
    const QByteArray good = Source->FullArchive(QStringLiteral("П1"), false);
    // The header length is measured on a real archive, so the cuts and patches below hit the
    // intended place even if the header's size changes with its contents.
    const qsizetype headerSize = HeaderSize(good);
    TArchivBase longList;
    longList.wl = QStringList(ArchivMaxContentLines + 1, QStringLiteral("П1"));
    TMemoryStream longBytes;
    longList.WriteArchive(longBytes);
    QByteArray badLength = good;
    // The body length is a 64-bit little-endian number directly after the header. Writing the size
    // of the whole file there is bound to be too much: in a file of 1000 bytes with a header of
    // 200, 792 bytes follow the length field while it would claim 1000.
    const int64_t length = qToLittleEndian(int64_t(good.size()));
    // Eight bytes replace eight, so the rest of the archive keeps its position and the length is
    // the one thing wrong.
    badLength.replace(headerSize, 8, reinterpret_cast<const char *>(&length), 8);
    const struct {
        QString file;
        QString why;
    } cases[] = {
        {WriteFile(QStringLiteral("обрізаний <1> & \"ко\".spa"), good.left(headerSize - 3)),
         QStringLiteral("Архив поврежден!")},
        {WriteFile(QStringLiteral("long.spa"), longBytes.Bytes()), QStringLiteral("Архив поврежден!")},
        {WriteFile(QStringLiteral("<не архів>.spa"), QByteArray("not an archive at all")),
         QStringLiteral("Файл не является архивом программы \"Ольвента - Борвина\"")},
        {WriteFile(QStringLiteral("length.spa"), badLength), QStringLiteral("Архив поврежден!")},
    };
    // All four files go into a single run, which also shows that a refused file does not keep the
    // next from being tried.
    QStringList files;
    for (const auto &c : cases)
        files << c.file;
    // The single IDOK serves every box, however many open.
    TBoxAnswerer answer({IDOK});
    WithModal([] { ShowBaseArchive(nullptr, 1); },
              [&](QWidget *w) {
                  auto *dlg = static_cast<TfmBaseArchive *>(w);
                  dlg->AskOpenFiles = [&](QWidget *) { return files; };
                  FindByName<QPushButton>(dlg, QStringLiteral("btnAdd"))->click();
                  FindByName<QPushButton>(dlg, QStringLiteral("btnStart"))->click();
                  ProcessEvents();
                  EXPECT_FALSE(dlg->Succeeded());
                  dlg->close();
              });
    // A fatal check, because the loop below reads one text per case.
    ASSERT_EQ(answer.Texts.size(), std::size(cases)) << answer.Texts.join(u'|').toStdString();
    // The boxes must come in the order of the files. Each holds the path, a line break and the
    // reason, and the whole text is compared, so characters such as < and & must appear unescaped.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(answer.Texts[int(i)].toStdString(),
                  (QDir::toNativeSeparators(cases[i].file) + QLatin1Char('\n') + cases[i].why).toStdString());
    // None of the four files may leave a book behind, including the one whose header was good.
    EXPECT_EQ(TargetCount(QStringLiteral("select count(*) from BOOK")), 0);
}

TEST_F(ArchivDialog, SavesCheckedBooksIntoAFileAndRefusesAMissingFolder)
{
    // The dialog archives the database of the data module: the sample one.
    TdmData source;
    source.DB.SetAccount(DefaultIBAccount());
    source.DB.SetDatabaseName(Source->Dbs.Normative());
    source.DB.Open();
    // From here the dialog lists and saves the books of the sample base. TearDown restores the
    // pointer if a fatal check ends the test before the last line does.
    dmData = &source;
    const QString missing = Dir.filePath(QStringLiteral("no/such/folder/a.spa"));
    const QString good = Dir.filePath(QStringLiteral("books.spa"));
    // The save has to replace a file that is already there. If the old text remained, reading the
    // archive back below would fail.
    TMemoryStream(QByteArray("an earlier file")).SaveToFile(good);
    // The failing target goes first, so the successful save also shows that the failure left
    // nothing in the way of the next one.
    for (const QString &target : {missing, good}) {
        SCOPED_TRACE(target.toStdString());
        QStringList boxes;
        WithModal([] { ShowBaseArchive(nullptr, 0); },
                  [&](QWidget *w) {
                      auto *dlg = static_cast<TfmBaseArchive *>(w);
                      EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Создание архива"));
                      EXPECT_FALSE(FindByName<QPushButton>(dlg, QStringLiteral("btnMore"))->isVisible());
                      auto *tree = FindByName<QTreeWidget>(dlg, QStringLiteral("tvBooks"));
                      int checked = 0;
                      // Items without a parent are skipped, as they are groups and not books. The
                      // dot and space after П1 matter: a caption beginning with П10 does not
                      // match.
                      for (QTreeWidgetItemIterator it(tree); *it; ++it)
                          if ((*it)->parent() && (*it)->text(0).startsWith(QStringLiteral("П1. "))) {
                              (*it)->setCheckState(0, Qt::Checked);
                              ++checked;
                          }
                      // Makes sure the caption was found once; with no book checked, the later
                      // checks would fail for a misleading reason.
                      EXPECT_EQ(checked, 1);
                      FindByName<QPlainTextEdit>(dlg, QStringLiteral("memPrim"))->setPlainText(QStringLiteral("Примітка"));
                      FindByName<QCheckBox>(dlg, QStringLiteral("chkTech"))->setChecked(true);
                      // Answers with the target path without opening a file chooser; btnAdd below
                      // asks for it.
                      dlg->AskSaveFile = [&](QWidget *) { return target; };
                      FindByName<QPushButton>(dlg, QStringLiteral("btnAdd"))->click();
                      WithModalOver(dlg, [&] { FindByName<QPushButton>(dlg, QStringLiteral("btnStart"))->click(); },
                                    [&](QWidget *box) {
                                        boxes << BoxText(box);
                                        Answer(box, IDOK);
                                    });
                      // The failure has to appear in the message list of the window as well as in
                      // the box checked after it closes.
                      if (target == missing) {
                          EXPECT_TRUE(TreeTexts(FindByName<QTreeWidget>(dlg, QStringLiteral("tvMessages")))
                                          .contains(QStringLiteral("//Ошибка в имени файла архива!")));
                      }
                      dlg->close();
                  });
        ASSERT_EQ(boxes.size(), 1);
        if (target == missing) {
            // The message names the file that could not be made.
            EXPECT_EQ(boxes[0].section(QLatin1Char('\n'), 0, 0), QStringLiteral("Ошибка при создании файла архива!"));
            EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(missing))) << boxes[0].toStdString();
            // The missing folder must not be created along the way with the file in it.
            EXPECT_FALSE(QFile::exists(missing));
            // There is no archive to read for this target, so the checks of its contents are
            // skipped.
            continue;
        }
        EXPECT_EQ(boxes[0], QStringLiteral("Архив создан успешно!"));
        TMemoryStream in;
        in.LoadFromFile(good);
        TArchivBase a;
        QString error;
        ASSERT_TRUE(a.ReadArchive(in, error));
        EXPECT_EQ(a.Prim, QStringLiteral("Примітка"));
        // The list opens with a line for the chosen option, then gives the book in its full form:
        // П1 becomes 00П1.
        EXPECT_EQ(a.wl, (QStringList{QStringLiteral("Технические части по сборникам"), QStringLiteral("00П1")}));
        EXPECT_EQ(CountItems(in.Bytes()).Books, 1);
        // Technical parts are present because chkTech was ticked, so the box in the window really
        // reaches the save.
        EXPECT_GT(CountItems(in.Bytes()).TchHtmls, 0);
    }
    // The local module is about to be destroyed, so the global must point elsewhere first.
    dmData = &Dm;
}

TEST_F(ArchivDialog, AStoppedSaveWritesNothing)
{
    TdmData source;
    source.DB.SetAccount(DefaultIBAccount());
    source.DB.SetDatabaseName(Source->Dbs.Normative());
    source.DB.Open();
    dmData = &source;
    const QString file = Dir.filePath(QStringLiteral("stopped.spa"));
    QStringList boxes;
    WithModal([] { ShowBaseArchive(nullptr, 0); },
              [&](QWidget *w) {
                  auto *dlg = static_cast<TfmBaseArchive *>(w);
                  auto *tree = FindByName<QTreeWidget>(dlg, QStringLiteral("tvBooks"));
                  // All books are checked to give the save enough work to be interrupted.
                  for (QTreeWidgetItemIterator it(tree); *it; ++it)
                      if ((*it)->parent())
                          (*it)->setCheckState(0, Qt::Checked);
                  dlg->AskSaveFile = [&](QWidget *) { return file; };
                  FindByName<QPushButton>(dlg, QStringLiteral("btnAdd"))->click();
                  // As soon as the save reports, "Стоп" and "Yes".
                  TBoxAnswerer answer({IDYES, IDOK});
                  // Queued before the start button is pressed, so it fires the first time the
                  // running save lets events through. A direct click here would come before there
                  // was anything to stop.
                  QTimer::singleShot(0, dlg, [dlg] { FindByName<QPushButton>(dlg, QStringLiteral("btnStop"))->click(); });
                  FindByName<QPushButton>(dlg, QStringLiteral("btnStart"))->click();
                  // Copied out because the answerer ends with this function, while the texts are
                  // compared after the window has closed.
                  boxes = answer.Texts;
                  dlg->close();
              });
    dmData = &Dm;
    // Both the texts and their order count: first the question, answered with Yes, then the notice
    // that the save was interrupted. A success message would be an extra entry.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Вы действительно хотите прервать операцию?"),
                                  QStringLiteral("Архивация была прервана пользователем!")}));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The fault this guards against: a save or a restore under way when the
// program was asked to end went on to its end (the window refusing to
// close meanwhile), so the program's deadline came first. The signal goes
// through the program's handler while the job runs, with work left; the
// job ends at its next item as a confirmed stop ends it, its window closes,
// and nothing of it is kept: no archive file, no restored book. A shut-down
// cannot be undone in a process: each run in a child of its own.
using ArchivDialogDeathTest = ArchivDialog;

// Runs once for a save and once for a restore, each with its own exit check. The child adds up its
// failed checks and ends with the result, so the parent learns of them through the exit code.
TEST_F(ArchivDialogDeathTest, ASignalWhileTheJobRunsEndsItAndClosesTheWindow)
{
    // In this style the child starts the test program afresh and runs the test again up to the
    // exit check, instead of continuing from a fork of a process that may have threads. The
    // fixture and the files above are therefore set up in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString archive = WriteFile(QStringLiteral("p1.spa"), Source->FullArchive(QStringLiteral("П1"), false));
    const QString saved = Dir.filePath(QStringLiteral("stopped.spa"));
    // The numbers are passed on to ShowBaseArchive as its mode: 0 saves, 1 restores.
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "a save" : "a restore");
        // The parent passes the test if the child exits with code 0. The empty pattern places no
        // demand on the child's error output.
        EXPECT_EXIT(
            {
                int failures = 0;
                TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); });
                TdmData source;
                if (mode == 0) {
                    // Just the save needs the sample base; the restore keeps the fixture's module
                    // and so writes to the target.
                    source.DB.SetAccount(DefaultIBAccount());
                    source.DB.SetDatabaseName(Source->Dbs.Normative());
                    source.DB.Open();
                    dmData = &source;
                }
                // The window's files, and its start as the button starts it.
                bool started = false;
                QTimer start;
                QObject::connect(&start, &QTimer::timeout, [&] {
                    // The timer is started before the window exists, so the first ticks may find
                    // no dialog and simply wait for the next.
                    auto *dlg = dynamic_cast<TfmBaseArchive *>(QApplication::activeModalWidget());
                    if (started || !dlg)
                        return;
                    // Set before the clicks, since the job runs its own event processing and the
                    // timer keeps ticking. Set afterwards, a tick during the job would press the
                    // buttons again.
                    started = true;
                    if (mode == 0) {
                        auto *tree = FindByName<QTreeWidget>(dlg, QStringLiteral("tvBooks"));
                        for (QTreeWidgetItemIterator it(tree); *it; ++it)
                            if ((*it)->parent())
                                (*it)->setCheckState(0, Qt::Checked);
                        dlg->AskSaveFile = [&](QWidget *) { return saved; };
                    } else {
                        dlg->AskOpenFiles = [&](QWidget *) { return QStringList{archive}; };
                    }
                    FindByName<QPushButton>(dlg, QStringLiteral("btnAdd"))->click();
                    // Returns once the job has ended, which here has to happen through the signal
                    // and not through a press of the stop button.
                    FindByName<QPushButton>(dlg, QStringLiteral("btnStart"))->click();
                });
                start.start(0);
                TSignalWhileRunning signal(SIGTERM, QStringLiteral("pbProgress"));
                ShowBaseArchive(nullptr, mode);
                dmData = &Dm;
                failures += ChildCheck(started && signal.Raised, "the signal came while the job ran");
                failures += ChildCheck(ShutdownBegun(), "the shut-down begun");
                if (mode == 0)
                    failures += ChildCheck(!QFileInfo::exists(saved), "no archive written");
                else
                    failures += ChildCheck(TargetCount(QStringLiteral("select count(*) from RASC")) == 0 &&
                                               TargetCount(QStringLiteral("select count(*) from BOOK")) == 0,
                                           "nothing of the restore kept");
                ChildEndWith(failures);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(ArchivDialog, StreamModesOfTheUpdatePackages)
{
    // Mode 2 with rates only takes nothing else.
    TdmData source;
    source.DB.SetAccount(DefaultIBAccount());
    source.DB.SetDatabaseName(Source->Dbs.Normative());
    source.DB.Open();
    // The first half of the test saves from the sample base, the second half loads into the
    // target; the switch is made between them.
    dmData = &source;
    TMemoryStream rates;
    // The other options are on as well, yet they must add nothing when only rates are wanted.
    EXPECT_TRUE(SaveArchive({QStringLiteral("П1-1-1")}, rates, true, 1, true, true, true, true));
    // The stream comes back at its start, so a caller can hand it on to a load without rewinding,
    // as is done with books below.
    EXPECT_EQ(rates.Position(), 0);
    const TArchivCounts n = CountItems(rates.Bytes());
    EXPECT_EQ(n.Rates, 1);
    EXPECT_EQ(n.Books + n.Koeffs + n.Poprs + n.TchHtmls, 0);
    TMemoryStream books;
    // A fatal check, because the loads below need this archive. The book is given in its full
    // form, 00П1, where the dialog's tests list П1.
    ASSERT_TRUE(SaveArchive({QStringLiteral("00П1")}, books, true, 1, false, false, false, true));
    dmData = &Dm;

    // Mode 3: an empty stream does nothing; a good one restores; a damaged
    // one is shown, rolled back and reported to the caller.
    TMemoryStream empty;
    // No data is not an error: the call reports success and opens no box that would be left
    // waiting for an answer.
    EXPECT_TRUE(LoadArchive(empty));
    EXPECT_TRUE(LoadArchive(books));
    EXPECT_EQ(TargetCount(QStringLiteral("select count(*) from BOOK")), 1);
    // Taken after the good restore, so the failed one has real rows it could spoil.
    const TArchivRows before = ReadRows(Dm.DB);
    TMemoryStream bad(WithUnevenCorrection(books.Bytes()));
    // Created just before the damaged load, as the box blocks the call until something answers it.
    TBoxAnswerer answer({IDOK});
    // The error comes back as false and not as an exception, so a caller has to look at the
    // result.
    EXPECT_FALSE(LoadArchive(bad));
    ASSERT_EQ(answer.Texts.size(), 1);
    EXPECT_TRUE(answer.Texts[0].contains(QStringLiteral("Архив поврежден!")));
    // The same book is in the damaged archive, so its rows would have been replaced; equality
    // shows they were all brought back.
    EXPECT_EQ(ReadRows(Dm.DB), before);
}

} // namespace
