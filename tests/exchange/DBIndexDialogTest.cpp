// The window of the search-name rebuild offscreen: the user's run with its
// end message, a stop confirmed in the middle, a run that fails on a row
// another connection holds, and the unattended run of the update installer
// with its outcome.

#include "ArchivDbSupport.h"

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UIBRascenkaDB.h"
#include "UdmData.h"
#include "UfmDBIndex.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

class DBIndexDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dm.DB.SetAccount(DefaultIBAccount());
        Dm.DB.SetDatabaseName(Sample.Dbs.Normative());
        Dm.DB.Open();
        Saved = std::exchange(dmData, &Dm);
        ExecCommit(Dm.DB, QStringLiteral("update RASC set SEARCHNAME = null"));
        Total = Sample.Count(QStringLiteral("select count(*) from RASC"));
    }
    void TearDown() override
    {
        dmData = Saved;
        if (Dm.DB.DefaultTransaction().InTransaction())
            Dm.DB.DefaultTransaction().Commit();
        Dm.DB.Close();
    }
    int Indexed()
    {
        const QStringList rows = QueryRows(Dm.DB, QStringLiteral("select count(*) from RASC where SEARCHNAME is not null"));
        return rows.isEmpty() ? 0 : rows[0].toInt();
    }

    ScopedLanguage Ru{QStringLiteral("ru")};
    TArchivSampleDb Sample;
    TdmData Dm;
    TdmData *Saved = nullptr;
    int Total = 0;
};

TEST_F(DBIndexDialog, TheUsersRunIndexesEveryRateAndSaysSo)
{
    QString endText;
    WithModal([] { ShowDBIndex(nullptr); },
              [&](QWidget *w) {
                  EXPECT_EQ(w->windowTitle(), QStringLiteral("Индексация базы для поиска"));
                  EXPECT_TRUE(FindByName<QLabel>(w, QStringLiteral("lbText"))->isVisible());
                  EXPECT_FALSE(FindByName<QPushButton>(w, QStringLiteral("btnStop"))->isVisible());
                  EXPECT_FALSE(FindByName<QProgressBar>(w, QStringLiteral("pbProgress"))->isVisible());
                  WithModalOver(w, [&] { FindByName<QPushButton>(w, QStringLiteral("btnStart"))->click(); },
                                [&](QWidget *box) {
                                    endText = BoxText(box);
                                    Answer(box, IDOK);
                                });
                  // Everything back as it was before the run.
                  EXPECT_FALSE(FindByName<QProgressBar>(w, QStringLiteral("pbProgress"))->isVisible());
                  EXPECT_TRUE(FindByName<QLabel>(w, QStringLiteral("lbCounter"))->text().isEmpty());
                  EXPECT_TRUE(FindByName<QPushButton>(w, QStringLiteral("btnExit"))->isEnabled());
                  FindByName<QPushButton>(w, QStringLiteral("btnExit"))->click();
              });
    EXPECT_EQ(endText, QStringLiteral("Индексация имен расценок в нормативной базе завершена."));
    EXPECT_EQ(Indexed(), Total);
}

TEST_F(DBIndexDialog, AStopAskedInTheMiddleEndsTheRunWhenConfirmed)
{
    // Enough rates for the run to reach the moments where clicks are served
    // (every 100 rows).
    {
        TIBSQL q(Dm.DB);
        for (int i = 1; i <= 300; ++i) {
            TIBRascenkaUa r;
            r.setObosnov(QStringLiteral("П1-2-%1").arg(i));
            r.SetName(0, QStringLiteral("Проект %1").arg(i));
            WriteIBRascRow(q, r);
        }
        Dm.DB.DefaultTransaction().CommitRetaining();
    }
    Total = Sample.Count(QStringLiteral("select count(*) from RASC"));
    ASSERT_GT(Total, 300);
    QStringList questions;
    QTimer clicker;
    WithModal([] { ShowDBIndex(nullptr); },
              [&](QWidget *w) {
                  auto *stop = FindByName<QPushButton>(w, QStringLiteral("btnStop"));
                  // The first chance to click "Прервать" is answered No, the
                  // second Yes; then the end message.
                  int answered = 0;
                  QObject::connect(&clicker, &QTimer::timeout, [&] {
                      if (auto *box = dynamic_cast<TfmQVMessageBox *>(QApplication::activeModalWidget())) {
                          questions << BoxText(box);
                          Answer(box, ++answered == 1 ? IDNO : answered == 2 ? IDYES : IDOK);
                      } else if (stop->isVisible()) {
                          stop->click();
                      }
                  });
                  clicker.start(0);
                  FindByName<QPushButton>(w, QStringLiteral("btnStart"))->click();
                  clicker.stop();
                  FindByName<QPushButton>(w, QStringLiteral("btnExit"))->click();
              },
              30000);
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[0], QStringLiteral("Вы действительно хотите прервать операцию переиндексации базы данных?"));
    EXPECT_EQ(questions[1], questions[0]) << "No goes on, and a second click asks again";
    EXPECT_EQ(questions[2], QStringLiteral("Индексация имен расценок в нормативной базе не завершена.\n"
                                           "Операция прервана пользователем."))
        << "a stopped run is not told as done";
    const int done = Indexed();
    EXPECT_GT(done, 0);
    EXPECT_LT(done, Total) << "the rows after the stop keep no search name";
}

// The fault this guards against: a run that failed told the user it was
// done. One rate's row is held by another attachment's update, not
// committed: the rebuild's own update of that row is refused, the run ends
// there, and its end message says so, with the database's reason.
TEST_F(DBIndexDialog, ARunThatFailsOnALockedRowSaysSoWithTheReason)
{
    const QStringList codes = QueryRows(Dm.DB, QStringLiteral("select OBOSNOV from RASC order by OBOSNOV"));
    ASSERT_GT(codes.size(), 3);
    TIBDatabase other;
    other.SetAccount(DefaultIBAccount());
    other.SetDatabaseName(Sample.Dbs.Normative());
    other.Open();
    TIBSQL hold(other);
    hold.SetSQL(QStringLiteral("update RASC set SEARCHNAME = 'HELD' where OBOSNOV = '%1'").arg(codes[2]));
    hold.ExecQuery();
    hold.Close();
    ASSERT_TRUE(other.DefaultTransaction().InTransaction()) << "the update stays uncommitted";

    QString endText;
    WithModal([] { ShowDBIndex(nullptr); },
              [&](QWidget *w) {
                  WithModalOver(w, [&] { FindByName<QPushButton>(w, QStringLiteral("btnStart"))->click(); },
                                [&](QWidget *box) {
                                    endText = BoxText(box);
                                    Answer(box, IDOK);
                                });
                  FindByName<QPushButton>(w, QStringLiteral("btnExit"))->click();
              });
    other.DefaultTransaction().Rollback();
    other.Close();
    const QString lead = QStringLiteral("Индексация имен расценок в нормативной базе не завершена.\n");
    EXPECT_TRUE(endText.startsWith(lead)) << endText.toStdString();
    EXPECT_TRUE(endText.contains(QStringLiteral("deadlock")) || endText.contains(QStringLiteral("conflict")))
        << "the database's reason: " << endText.toStdString();
    EXPECT_LT(Indexed(), Total) << "the rows after the held one are not reached";
}

TEST_F(DBIndexDialog, TheUnattendedRunClosesItselfAndReportsItsOutcome)
{
    EXPECT_TRUE(Srv_DBIndexMake());
    EXPECT_EQ(Indexed(), Total);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A rate whose record cannot be read stops the run: not finished.
    const QStringList codes = QueryRows(Dm.DB, QStringLiteral("select OBOSNOV from RASC order by OBOSNOV"));
    ASSERT_GT(codes.size(), 2);
    ExecCommit(Dm.DB, QStringLiteral("update RASC set RS = :B where OBOSNOV = '%1'").arg(codes[1]),
               QByteArray("\x01\x00\xff\xff\xff\x7f\x00\x00", 8));
    EXPECT_FALSE(Srv_DBIndexMake());
}

} // namespace
