// The page store: the recorded bytes, the page index and replay.
#include "FakeDC.h"
#include "TestSupport.h"
#include "UClassLogFile.h"
#include "uPrPage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program log in a temporary file for the lifetime of the object.
class ScopedLog {
public:
    // The log is a global that the last OpenLogFile call redirects, so with two of these objects
    // alive the newer one receives the messages.
    ScopedLog() { OpenLogFile(FDir.filePath(QStringLiteral("test.log"))); }
    // The destructor body runs before FDir is destroyed, so the log is reopened elsewhere before
    // its directory is removed.
    ~ScopedLog() { OpenLogFile(QString()); }
    QString All() const { return LogFile->Lines().join(QChar('\n')); }

private:
    QTemporaryDir FDir;
};

// Expects Play to succeed for every page number it is given, including those outside the
// recording, which count as nothing to draw rather than as a failure.
QStringList Replay(const TMyMetaPage &store, int page, double sx = 1, double sy = 1, int ox = 0, int oy = 0)
{
    TFakeDC dc;
    EXPECT_TRUE(store.Play(page, dc, sx, sy, ox, oy));
    return dc.Calls;
}

} // namespace

TEST(PageStore, RecordsTheThreeCommandsByteForByte)
{
    TMyMetaPage store;
    store.ClearMyPages();
    store.NewPage();
    store.SelectObject(3);
    store.Text(10, 20, 300, -1, QStringLiteral("Аб"), 0x125);
    store.Line(1, 2, 3, 4);
    // Each command is one byte followed by its fields in little-endian order. Coordinates take
    // four bytes, so -1 is ffffffff; the format and the text length take two each, and the text is
    // one Windows-1251 byte per character, c0 e1 for the two letters here.
    EXPECT_EQ(store.Bytes(), Hex("00 03000000"
                                 "01 0a000000 14000000 2c010000 ffffffff 2501 0200 c0e1"
                                 "02 01000000 02000000 03000000 04000000"));
    // CountPages is the index of the last page, not the number of pages: 0 means one page and -1
    // means none.
    EXPECT_EQ(store.CountPages, 0);
    // Count is in commands, while Position is a byte offset into the stream.
    EXPECT_EQ(store.Entry(0).Count, 3);
    EXPECT_EQ(store.Entry(0).Position, 0);

    // Scale 1 and no offsets give back the recorded device pixels exactly.
    EXPECT_EQ(Replay(store, 0), (QStringList{QStringLiteral("font 3"), QStringLiteral("text 10,20,300,-1 293 Аб"),
                                             QStringLiteral("line 1,2,3,4")}));
}

TEST(PageStore, EmptyTextStoresNoBytesAndDrawsNothing)
{
    TMyMetaPage store;
    store.NewPage();
    store.Text(1, 2, 3, 4, QString(), 0);
    // The command is still written and counted, with a length of zero: 1 + 16 + 2 + 2 = 21 bytes.
    // Only the replay leaves it out.
    EXPECT_EQ(store.Bytes(), Hex("01 01000000 02000000 03000000 04000000 0000 0000"));
    EXPECT_EQ(store.Entry(0).Count, 1);
    EXPECT_TRUE(Replay(store, 0).isEmpty());
}

TEST(PageStore, ReplayScalesRoundingHalvesToEvenThenSubtractsTheOffsets)
{
    TMyMetaPage store;
    store.NewPage();
    store.Line(1, 3, 5, 7);
    store.Text(1, 3, 5, 7, QStringLiteral("x"), 0);
    EXPECT_EQ(Replay(store, 0, 0.5, 0.5), (QStringList{QStringLiteral("line 0,2,2,4"), QStringLiteral("text 0,2,2,4 0 x")}));
    // x is 0 - 10 = -10 and 2 - 10 = -8. y scales by 1.5 to 4.5 and 10.5, which round to 4 and 10,
    // and subtracting -10 gives 14 and 20.
    EXPECT_EQ(Replay(store, 0, 0.5, 1.5, 10, -10),
              (QStringList{QStringLiteral("line -10,14,-8,20"), QStringLiteral("text -10,14,-8,20 0 x")}));
}

TEST(PageStore, PagesReplayOnlyTheirOwnCommands)
{
    TMyMetaPage store;
    store.ClearMyPages();
    store.NewPage();
    store.Line(0, 0, 1, 1);
    store.NewPage(); // a page with nothing on it
    store.NewPage();
    store.SelectObject(7);
    store.Line(2, 2, 3, 3);
    EXPECT_EQ(store.CountPages, 2);
    EXPECT_EQ(Replay(store, 0), QStringList{QStringLiteral("line 0,0,1,1")});
    EXPECT_TRUE(Replay(store, 1).isEmpty());
    EXPECT_EQ(Replay(store, 2), (QStringList{QStringLiteral("font 7"), QStringLiteral("line 2,2,3,3")}));
    // A line takes 1 + 4 × 4 = 17 bytes. Page 0 holds one line and page 1 adds nothing, so page 2
    // starts at byte 17.
    EXPECT_EQ(store.Entry(2).Position, 17);

    // Outside 0 to CountPages nothing is drawn and nothing raises.
    for (int page : {-1, 3, 1000})
        EXPECT_TRUE(Replay(store, page).isEmpty()) << page;

    // A replay leaves the recording where it was.
    store.Line(4, 4, 5, 5);
    EXPECT_EQ(Replay(store, 2), (QStringList{QStringLiteral("font 7"), QStringLiteral("line 2,2,3,3"),
                                             QStringLiteral("line 4,4,5,5")}));

    store.ClearMyPages();
    EXPECT_EQ(store.CountPages, -1);
    EXPECT_TRUE(store.Bytes().isEmpty());
    EXPECT_TRUE(Replay(store, 0).isEmpty());
}

TEST(PageStore, TheIndexGrowsByTwoHundredAtPage201)
{
    TMyMetaPage store;
    EXPECT_EQ(store.IndexSize(), 0);
    store.NewPage(); // a store never cleared starts its index on the first page
    EXPECT_EQ(store.IndexSize(), 200);

    // Clearing drops the pages but keeps the index at its size, so the next 200 pages fit without
    // growth.
    store.ClearMyPages();
    EXPECT_EQ(store.IndexSize(), 200);
    for (int page = 0; page < 200; ++page) {
        store.NewPage();
        store.Line(page, 0, page, 1);
    }
    EXPECT_EQ(store.IndexSize(), 200);
    store.NewPage();
    store.Line(200, 0, 200, 1);
    EXPECT_EQ(store.IndexSize(), 400);
    EXPECT_EQ(store.CountPages, 200);
    // Pages on both sides of the boundary are replayed, to show that growth keeps the old entries
    // and that the new one points at its own commands.
    EXPECT_EQ(Replay(store, 200), QStringList{QStringLiteral("line 200,0,200,1")});
    EXPECT_EQ(Replay(store, 199), QStringList{QStringLiteral("line 199,0,199,1")});
}

TEST(PageStore, RecordingBeforeTheFirstPageIsRefused)
{
    TMyMetaPage store;
    EXPECT_THROW(store.Line(0, 0, 1, 1), EPrPageError);
    store.NewPage();
    store.Line(0, 0, 1, 1);
    // Clearing leaves no current page, so recording is refused again until NewPage, just as in a
    // new store.
    store.ClearMyPages();
    EXPECT_THROW(store.SelectObject(1), EPrPageError);
    EXPECT_THROW(store.Text(0, 0, 1, 1, QStringLiteral("a"), 0), EPrPageError);
    // A refused call must not leave a partial command behind, since replay reads the stream
    // command by command.
    EXPECT_TRUE(store.Bytes().isEmpty());
}

TEST(PageStore, AnOverlongTextIsCutAndLoggedAndTheStreamStaysWhole)
{
    ScopedLog log;
    TMyMetaPage store;
    store.NewPage();
    const QString longText = QString(40000, QChar(u'ж'));
    store.Text(0, 0, 10, 10, longText, 0);
    store.Line(1, 1, 2, 2);
    // 21 bytes of text command without its characters, the characters that were kept, and 17 bytes
    // for the line.
    EXPECT_EQ(store.Bytes().size(), 21 + MaxRecordedText + 17);

    TFakeDC dc;
    ASSERT_TRUE(store.Play(0, dc, 1, 1, 0, 0));
    ASSERT_EQ(dc.Calls.size(), 2);
    EXPECT_EQ(dc.Calls[0], QStringLiteral("text 0,0,10,10 0 ") + QString(MaxRecordedText, QChar(u'ж')));
    // The line replays correctly only if the stored length matches the bytes kept; otherwise the
    // rest of the text would be read as commands.
    EXPECT_EQ(dc.Calls[1], QStringLiteral("line 1,1,2,2"));
    EXPECT_TRUE(log.All().contains(QStringLiteral("40000"))) << log.All().toStdString();

    // Exactly the limit is kept whole and not logged.
    ScopedLog quiet;
    store.Text(0, 0, 1, 1, QString(MaxRecordedText, QChar('a')), 0);
    EXPECT_TRUE(quiet.All().isEmpty());
}

TEST(PageStore, CharactersWithoutAWindows1251FormBecomeQuestionMarks)
{
    ScopedLog log;
    TMyMetaPage store;
    store.NewPage();
    store.Text(0, 0, 1, 1, QStringLiteral("Сума ✓ €"), 0);
    // The check mark has no Windows-1251 code and is replaced, while the euro sign has one and
    // survives.
    EXPECT_EQ(Replay(store, 0), QStringList{QStringLiteral("text 0,0,1,1 0 Сума ? €")});
    EXPECT_FALSE(log.All().isEmpty());
}

TEST(PageStore, AFailingDeviceEndsThePageWithoutRaising)
{
    ScopedLog log;
    TMyMetaPage store;
    store.NewPage();
    store.SelectObject(1);
    store.Line(0, 0, 1, 1);
    store.Line(2, 2, 3, 3);
    TFakeDC dc;
    dc.FailDrawing = true;
    // Starts as true, so the false checked below can only come from Play.
    bool played = true;
    EXPECT_NO_THROW(played = store.Play(0, dc, 1, 1, 0, 0));
    EXPECT_FALSE(played);
    // The fake device raises in its draw calls but not in SelectFont, so the font change is noted
    // before the first line fails.
    EXPECT_EQ(dc.Calls, QStringList{QStringLiteral("font 1")});
    EXPECT_TRUE(log.All().contains(QStringLiteral("device lost")));
}
