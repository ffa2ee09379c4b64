/*
 * Checks the "what's new" window, the about window and the editor of favourite collections,
 * including what each leaves behind in files, user settings and callbacks. Web links, printing,
 * saving, redrawing and opening the normative base are replaced by lambdas that record the call in
 * the fixture, so a test compares counters and lists afterwards. Because those lambdas hold a
 * pointer to the fixture, the hooks are set in SetUp and cleared in TearDown. Modal windows are
 * driven from callbacks that run while the opening call is blocked.
 */
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UClassUserParams.h"
#include "UShellLinks.h"
#include "UShellSlots.h"
#include "UfmFavouriteDB.h"
#include "UfmListDilers.h"
#include "UfmWhatsNew.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Gives each test its own temporary folder with the Help/Add path that the notes are read from,
// and catches opened links and print requests.
class ShellInfoWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("Help/Add")));
        SetWebLinkOpener([this](const QUrl &url) { Opened << url.toString(); });
        TfmWhatsNew::SetPrinter([this](QTextDocument &) { ++Printed; });
    }
    void TearDown() override
    {
        // The installed lambdas capture this fixture, so they must be gone before it is destroyed.
        SetWebLinkOpener({});
        TfmWhatsNew::SetPrinter({});
    }
    // wtn.htm holds notes still to be shown at login; declining them turns the file into wtn.old,
    // which is then used on demand.
    QString Notes() const { return Folder.filePath(QStringLiteral("Help/Add/wtn.htm")); }
    QString OldNotes() const { return Folder.filePath(QStringLiteral("Help/Add/wtn.old")); }
    // Opening with WriteOnly truncates an existing file, and the QFile destructor flushes and
    // closes it, so the content is complete on return.
    void Write(const QString &file, const QByteArray &html)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    }

    ScopedLanguage Language{QStringLiteral("ru")};
    // The folder and the notes in it are deleted together with the fixture.
    QTemporaryDir Folder;
    QStringList Opened;
    int Printed = 0;
};


// The steps depend on their order, since each starts from the files the previous one left: new
// notes, old notes alone, both files, and finally neither.
TEST_F(ShellInfoWindows, WhatsNewIsShownUntilDeclinedThenOnDemandOnly)
{
    Write(Notes(), "<html><body><p>Новое в версии</p><a href=\"https://borvina.example/x\">w</a>"
                   "<a href=\"file:///etc/passwd\">f</a></body></html>");
    // Login: shown with the box; ticking it moves the notes aside.
    WithModal([&] { ShowWhatsNew(nullptr, false, Folder.path()); },
              [&](QWidget *dialog) {
                  auto *viewer = FindByName<QTextBrowser>(dialog, QStringLiteral("viewer"));
                  EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Новое в версии")));
                  auto *box = FindByName<QCheckBox>(dialog, QStringLiteral("chDel"));
                  EXPECT_TRUE(box->isVisible());
                  // Only the web link leaves the program.
                  emit viewer->anchorClicked(QUrl(QStringLiteral("https://borvina.example/x")));
                  // Emitted right after the web link, yet Opened must end up with a single entry,
                  // so the file scheme is dropped before it reaches the opener.
                  emit viewer->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
                  box->setChecked(true);
                  FindByName<QPushButton>(dialog, QStringLiteral("BitBtn2"))->click();
              });
    EXPECT_EQ(Opened, QStringList{QStringLiteral("https://borvina.example/x")});
    EXPECT_FALSE(QFileInfo::exists(Notes()));
    EXPECT_TRUE(QFileInfo::exists(OldNotes()));

    // Next login: nothing.
    ShowWhatsNew(nullptr, false, Folder.path());

    // On demand: the old notes without the box; closing without ticking
    // keeps them.
    WithModal([&] { ShowWhatsNew(nullptr, true, Folder.path()); },
              [&](QWidget *dialog) {
                  EXPECT_FALSE(FindByName<QCheckBox>(dialog, QStringLiteral("chDel"))->isVisible());
                  dialog->close();
              });
    EXPECT_TRUE(QFileInfo::exists(OldNotes()));

    // A new installation brings new notes: shown again, and declining them
    // replaces the old ones.
    Write(Notes(), "<p>Ещё новее</p>");
    // At this point wtn.old already exists, so declining has to replace it; a plain QFile::rename
    // does not overwrite an existing target. The window is closed with close() here and with the
    // button earlier, so both ways must honour the tick.
    WithModal([&] { ShowWhatsNew(nullptr, false, Folder.path()); },
              [&](QWidget *dialog) {
                  FindByName<QCheckBox>(dialog, QStringLiteral("chDel"))->setChecked(true);
                  dialog->close();
              });
    QFile old(OldNotes());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // Comparing the content, not just the presence of the file, proves that the earlier old notes
    // were replaced.
    EXPECT_EQ(old.readAll(), QByteArray("<p>Ещё новее</p>"));
    EXPECT_FALSE(QFileInfo::exists(Notes()));

    // Neither file: nothing at login; on demand the user is told why.
    QFile::remove(OldNotes());
    // Called outside WithModal because no window may open here; there is no callback to close one.
    ShowWhatsNew(nullptr, false, Folder.path());
    WithModal([&] { ShowWhatsNew(nullptr, true, Folder.path()); },
              [&](QWidget *box) {
                  EXPECT_TRUE(BoxText(box).startsWith(QStringLiteral("Описание изменений этой версии не найдено.")));
                  Answer(box, IDOK);
              });
}

// Answering No must leave the counter at 0 and answering Yes must raise it to 1. Closing without
// ticking the box keeps the notes for the next login.
TEST_F(ShellInfoWindows, WhatsNewPrintsOnlyWhenConfirmed)
{
    Write(Notes(), "<p>x</p>");
    WithModal([&] { ShowWhatsNew(nullptr, false, Folder.path()); },
              [&](QWidget *dialog) {
                  auto *print = FindByName<QPushButton>(dialog, QStringLiteral("BitBtn1"));
                  WithModalOver(dialog, [&] { print->click(); },
                                [&](QWidget *box) {
                                    EXPECT_EQ(BoxText(box),
                                              QStringLiteral("Вы действительно хотите распечатать \"Что нового\" ?"));
                                    Answer(box, IDNO);
                                });
                  EXPECT_EQ(Printed, 0);
                  WithModalOver(dialog, [&] { print->click(); }, [&](QWidget *box) { Answer(box, IDYES); });
                  EXPECT_EQ(Printed, 1);
                  dialog->close();
              });
    EXPECT_TRUE(QFileInfo::exists(Notes()));
}

// The version label is compared as a whole, so a new version or date has to be entered here as
// well, while the page is only searched for two phrases in its plain text.
TEST_F(ShellInfoWindows, AboutShowsTheVersionAndThePage)
{
    WithModal([&] { ShowListOfDilers(nullptr, 1); },
              [&](QWidget *dialog) {
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("О программе"));
                  EXPECT_EQ(FindByName<QLabel>(dialog, QStringLiteral("lb_upg"))->text(),
                            QStringLiteral("Версия 5.8.5 от 03 августа 2026г."));
                  const QString text = FindByName<QTextBrowser>(dialog, QStringLiteral("viewer"))->toPlainText();
                  EXPECT_TRUE(text.contains(QStringLiteral("БОРВИНА")));
                  EXPECT_TRUE(text.contains(QStringLiteral("сметной документации")));
                  dialog->close();
              });
}

// --- Favourites

namespace {

// Answers the next message box that opens after `current` (a box shown
// while the current one's answer is handled).
void AnswerNextBox(QWidget *current, int result, QString *text)
{
    // The expected box opens inside a nested event loop while the current one is being answered,
    // and a timer still fires there. It lives on the heap because this function returns long
    // before the box appears.
    auto *poll = new QTimer;
    // QPointer becomes null when the earlier box is destroyed, so a new box that happens to get
    // the same address is not mistaken for it.
    QPointer<QWidget> previous = current;
    QObject::connect(poll, &QTimer::timeout, [poll, previous, result, text] {
        QWidget *box = QApplication::activeModalWidget();
        // Once the first box closes, the editor below may become the active modal window again;
        // the cast skips it, and polling goes on until a visible message box other than the
        // previous one is found.
        if (!box || box == previous || !box->isVisible() || !dynamic_cast<TfmQVMessageBox *>(box))
            return;
        // Stopped before answering so that no further tick handles a box twice. The timer is
        // released with deleteLater because its own signal is still being delivered.
        poll->stop();
        poll->deleteLater();
        *text = BoxText(box);
        Answer(box, result);
    });
    poll->start(5);
}

// Adds a list of favourites and recording callbacks on top of the base fixture. CurUser() and
// ShellSlots() are shared between tests, so TearDown restores both.
class Favourites : public ShellInfoWindows {
protected:
    void SetUp() override
    {
        ShellInfoWindows::SetUp();
        // The entries cover both names, the first name alone, the second alone and two equal
        // names. А4 stands last on purpose of the sorting check: sorted by code, it must come
        // first.
        CurUser().FavoriteSbornki = {QStringLiteral("П1 : Проектные@Проєктні"), QStringLiteral("И2 : Изыскания@"),
                                     QStringLiteral("Э3 : @Експертиза"), QStringLiteral("А4 : Автоматизация@Автоматизація")};
        CurUser().FavSbornikSort = false;
        // Throws before recording when FailSave is set, so Saved counts successful saves alone.
        ShellSlots().SaveUserParams = [this] {
            if (FailSave)
                throw std::runtime_error("database gone");
            Saved << CurUser().FavoriteSbornki;
        };
        ShellSlots().RedrawMDIChildren = [this] { ++Redrawn; };
        ShellSlots().OpenNormBaseByObosnov = [this](const QString &code) { Went << code; };
    }
    void TearDown() override
    {
        // Replaces the whole table with a default one, which drops the lambdas that capture this
        // fixture.
        ShellSlots() = TShellSlots();
        CurUser().FavoriteSbornki.clear();
        CurUser().FavSbornikSort = false;
        ShellInfoWindows::TearDown();
    }
    // Reads column 1, the code, in display order; column 2 holds the name.
    static QStringList Codes(const TfmFavouriteDB &form)
    {
        QStringList codes;
        for (int i = 0; i < form.vtKoef->topLevelItemCount(); ++i)
            codes << form.vtKoef->topLevelItem(i)->text(1);
        return codes;
    }

    bool FailSave = false;
    QList<QStringList> Saved;
    int Redrawn = 0;
    QStringList Went;
};


// An entry is a code, " : ", and two names split by "@". Language 0 takes the first name and 1 the
// second, falling back to the other when the chosen one is empty: "И2 : Изыскания@" with 1 gives
// "Изыскания". Without "@" the single name serves both languages, and "Б6" alone gives an empty
// name.
TEST_F(Favourites, EntriesShowTheNameOfTheLanguageOrTheOther)
{
    struct Case {
        const char *entry;
        int lang;
        const char *code, *name;
    } cases[] = {
        {"П1 : Проектные@Проєктні", 0, "П1", "Проектные"}, {"П1 : Проектные@Проєктні", 1, "П1", "Проєктні"},
        {"И2 : Изыскания@", 1, "И2", "Изыскания"},          {"Э3 : @Експертиза", 0, "Э3", "Експертиза"},
        {"К5 : Без украинского", 1, "К5", "Без украинского"}, {"Б6", 0, "Б6", ""},
    };
    for (const Case &c : cases) {
        const TFavRec rec = FavouriteEntry(QString::fromUtf8(c.entry), c.lang);
        EXPECT_EQ(rec.Obosnov, QString::fromUtf8(c.code)) << c.entry;
        EXPECT_EQ(rec.Name, QString::fromUtf8(c.name)) << c.entry;
    }
}

// Works on one form throughout, so each expected list builds on the previous edit. The form edits
// a copy, and the user's own list changes only when the save button is clicked.
TEST_F(Favourites, EditingMovesDeletesAndSavesTheCopy)
{
    TfmFavouriteDB form(nullptr, 1);
    EXPECT_EQ(Codes(form), (QStringList{"П1", "И2", "Э3", "А4"}));
    // The form is opened with language 1, and this entry has just a second name.
    EXPECT_EQ(form.vtKoef->topLevelItem(2)->text(2), QStringLiteral("Експертиза"));
    EXPECT_FALSE(form.btnSave->isEnabled());

    // Up on the first entry does nothing; Down on the last does nothing.
    form.btnFavUp->click();
    EXPECT_FALSE(form.Modified());
    form.vtKoef->setCurrentItem(form.vtKoef->topLevelItem(3));
    // Selected() is a zero-based index, so 3 is the last of the four entries.
    EXPECT_EQ(form.Selected(), 3);
    form.btnFavDown->click();
    EXPECT_FALSE(form.Modified());

    // А4 moves from index 3 to 2 and trades places with Э3. The selection follows the moved entry,
    // so a repeated click would go on moving the same one.
    form.btnFavUp->click();
    EXPECT_EQ(Codes(form), (QStringList{"П1", "И2", "А4", "Э3"}));
    EXPECT_EQ(form.Selected(), 2);
    EXPECT_TRUE(form.btnSave->isEnabled());
    // The user's list is untouched until saved.
    EXPECT_EQ(CurUser().FavoriteSbornki.at(2), QStringLiteral("Э3 : @Експертиза"));

    // Deleting a middle entry selects the one that moved into its place.
    form.vtKoef->setCurrentItem(form.vtKoef->topLevelItem(1));
    // Removing И2 at index 1 shifts А4 into that index, and the selection stays there.
    form.btnFavDel->click();
    EXPECT_EQ(Codes(form), (QStringList{"П1", "А4", "Э3"}));
    EXPECT_EQ(form.vtKoef->currentItem()->text(1), QStringLiteral("А4"));
    // Deleting the last entry leaves the selection past the end: nothing more
    // is deleted.
    form.vtKoef->setCurrentItem(form.vtKoef->topLevelItem(2));
    form.btnFavDel->click();
    form.btnFavDel->click();
    EXPECT_EQ(Codes(form), (QStringList{"П1", "А4"}));

    form.btnSave->click();
    // One save reaches the callback with exactly the edited copy, the open windows are redrawn
    // once, and the button is disabled again because nothing is pending.
    ASSERT_EQ(Saved.size(), 1);
    EXPECT_EQ(Saved.first(), form.Copy());
    EXPECT_EQ(CurUser().FavoriteSbornki, form.Copy());
    EXPECT_EQ(Redrawn, 1);
    EXPECT_FALSE(form.btnSave->isEnabled());
}

// The sorting switch is a setting applied directly to the user's list, not an edit of the copy, so
// Modified() stays false. Manual moves are disabled while it is on.
TEST_F(Favourites, AutoSortingChangesTheUsersListAtOnceAndDisablesMoving)
{
    TfmFavouriteDB form(nullptr, 0);
    form.chbox_FavSort->setChecked(true);
    EXPECT_TRUE(CurUser().FavSbornikSort);
    EXPECT_FALSE(form.btnFavUp->isEnabled());
    EXPECT_FALSE(form.btnFavDown->isEnabled());
    EXPECT_EQ(CurUser().FavoriteSbornki.first().left(2), QStringLiteral("А4"));
    EXPECT_EQ(Codes(form).first(), QStringLiteral("П1")); // the copy keeps its order
    EXPECT_FALSE(form.Modified());
    form.chbox_FavSort->setChecked(false);
    EXPECT_FALSE(CurUser().FavSbornikSort);
    EXPECT_TRUE(form.btnFavUp->isEnabled());
    // Closing after only switching asks nothing.
    form.show();
    // With nothing modified, close() returns without a question; a box here would have no callback
    // to answer it.
    form.close();
    EXPECT_FALSE(form.isVisible());
}

// Three attempts to close go through one editor: Cancel, Yes with a save that throws, and Yes with
// a save that works. Only the last may close it.
TEST_F(Favourites, ClosingAsksAndAFailedSaveKeepsTheEditorOpen)
{
    WithModal([&] { FavouritesEdit(nullptr, 0); },
              [&](QWidget *dialog) {
                  auto *form = static_cast<TfmFavouriteDB *>(dialog);
                  // Deletes the entry selected on opening, which marks the copy as modified and
                  // leaves three of the four entries in it.
                  form->btnFavDel->click();
                  auto *close = FindByName<QPushButton>(dialog, QStringLiteral("btnClose"));
                  // Cancel keeps it open.
                  WithModalOver(dialog, [&] { close->click(); },
                                [&](QWidget *box) {
                                    EXPECT_EQ(BoxText(box), QStringLiteral("Список \"Избранное\" был отредактирован. \n"
                                                                           "Сохранить изменений?"));
                                    Answer(box, IDCANCEL);
                                });
                  EXPECT_TRUE(dialog->isVisible());
                  // Yes with a failing save: told, still open, still marked.
                  FailSave = true;
                  QString errorText;
                  WithModalOver(dialog, [&] { close->click(); },
                                [&](QWidget *box) {
                                    // The watcher must be started before the answer is given,
                                    // because Yes leads straight into the failing save and its
                                    // error box.
                                    AnswerNextBox(box, IDOK, &errorText);
                                    Answer(box, IDYES);
                                });
                  EXPECT_TRUE(errorText.contains(QStringLiteral("database gone")));
                  EXPECT_TRUE(dialog->isVisible());
                  EXPECT_TRUE(form->Modified());
                  // A failed save leaves the user's list at its four entries, while the
                  // three-entry copy stays in the editor for another try.
                  EXPECT_EQ(CurUser().FavoriteSbornki.size(), 4);
                  // Yes saving: closes.
                  FailSave = false;
                  WithModalOver(dialog, [&] { close->click(); }, [&](QWidget *box) { Answer(box, IDYES); });
              });
    // The failed attempt threw before it was recorded, so the one entry belongs to the last save.
    EXPECT_EQ(Saved.size(), 1);
    EXPECT_EQ(CurUser().FavoriteSbornki.size(), 3);
}

// F2 acts on the selected row, index 1, and the callback receives its code "И2" without the name.
TEST_F(Favourites, GoOpensTheNormativeBaseAtTheSelectedCollection)
{
    WithModal([&] { FavouritesEdit(nullptr, 0); },
              [&](QWidget *dialog) {
                  auto *tree = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
                  tree->setCurrentItem(tree->topLevelItem(1));
                  TypeKey(dialog, Qt::Key_F2);
              });
    EXPECT_EQ(Went, QStringList{QStringLiteral("И2")});
}

} // namespace
} // namespace
