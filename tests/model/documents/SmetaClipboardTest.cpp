// Estimates through the clipboard format of the structure page: the bytes
// of the format, a paste after the focused estimate under new GUIDs, and
// damaged streams that give no estimate.

#include "ProjectStorageSupport.h"
#include "Streams.h"
#include "UClassAct.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "URascClipboard.h"
#include "USmetaClipboard.h"

#include <gtest/gtest.h>

namespace {

// Estimates go through the clipboard bytes and back in memory: a source project is filled,
// WriteSmetsClip writes chosen estimates to a stream, ReadSmetsClip reads them for a target
// project, and PasteSmetsIntoProject inserts what was read. The second test stops at the reading
// step and feeds it altered bytes. Both rely on the kinds that the constructor prepares and the
// destructor resets, since that state is global and would reach later tests.
class SmetaClipboardTest : public ::testing::Test {
protected:
    SmetaClipboardTest() { PrepareProjectKinds(1); }
    ~SmetaClipboardTest() override
    {
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }
    // The project owns the estimate; the returned pointer is borrowed and valid only while the
    // project keeps it.
    static TSmetaDocument *AddSmeta(TCollSmetaDocument &project, int type, const QString &name)
    {
        std::unique_ptr<TSmetaDocument> smeta = project.CreateSmeta(type);
        smeta->CodeSelf = GetNewId();
        smeta->NameStrojka = name;
        // Starting from 0 makes the later check for 2 meaningful: the pasted state cannot simply
        // be the source's.
        smeta->StateDoc = 0;
        return project.Add(std::move(smeta));
    }
    static QStringList Names(const TCollSmetaDocument &project)
    {
        QStringList out;
        for (int i = 0; i < project.GetCount(); ++i)
            out << project.GetItem(i)->NameStrojka;
        return out;
    }
};

TEST_F(SmetaClipboardTest, EstimatesGoAfterTheFocusedOneUnderNewGuids)
{
    TCollSmetaDocument source;
    source.Guid = GetNewId();
    auto *a = static_cast<TSmetaDocumentBase *>(AddSmeta(source, tdBase, QStringLiteral("A")));
    AppendRate(*a->Rasc, 10, 2, 3);
    a->ActTotal->ActNum = QStringLiteral("7");
    TSmetaDocument *b = AddSmeta(source, tdSMR, QStringLiteral("B"));

    TMemoryStream stream;
    // The null entry is skipped and not counted, so the stream starts with 2, not 3.
    WriteSmetsClip(stream, {a, nullptr, b});
    // The count, then the first estimate's type and length.
    stream.Rewind();
    EXPECT_EQ(stream.ReadInt32(), 2);
    EXPECT_EQ(stream.ReadInt32(), tdBase);
    const int32_t length = stream.ReadInt32();
    EXPECT_GT(length, 0);
    // The length covers only the bytes after its own field, so this skip lands on the second
    // estimate's type.
    stream.SetPosition(stream.Position() + length);
    EXPECT_EQ(stream.ReadInt32(), tdSMR);

    TCollSmetaDocument target;
    target.Guid = GetNewId();
    TSmetaDocument *x = AddSmeta(target, tdBase, QStringLiteral("X"));
    AddSmeta(target, tdBase, QStringLiteral("Y"));
    QStringList guids;
    // Both rounds paste the same bytes after X, so the second pair lands between X and the first
    // pair.
    for (int round = 0; round < 2; ++round) {
        TMemoryStream in(stream.Bytes());
        TSmetaDocument *last = PasteSmetsIntoProject(target, ReadSmetsClip(in, target), x);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->NameStrojka, QStringLiteral("B"));
    }
    // Each paste follows X in the copied order.
    EXPECT_EQ(Names(target), QStringList({"X", "A", "B", "A", "B", "Y"}));
    // Indexes 1 to 4 are the pasted estimates; X stays at 0 and Y ends at 5.
    for (int i : {1, 2, 3, 4}) {
        SCOPED_TRACE(i);
        TSmetaDocument *p = target.GetItem(i);
        guids << p->CodeSelf;
        EXPECT_EQ(p->Parent, target.Guid);
        EXPECT_EQ(p->StateDoc, 2);
        EXPECT_TRUE(p->RascModify);
        EXPECT_TRUE(p->ModifyKoef);
        EXPECT_TRUE(p->ActTotal->ActNum.isEmpty());
    }
    guids << a->CodeSelf << b->CodeSelf;
    guids.removeDuplicates();
    // Four pasted GUIDs plus the two source ones; a GUID kept or repeated by a paste would lower
    // the count.
    EXPECT_EQ(guids.size(), 6);
    // The lines came along.
    EXPECT_EQ(static_cast<TSmetaDocumentBase *>(target.GetItem(1))->Rasc->Count(), 1);
    EXPECT_EQ(target.GetItem(1)->TypeSmeta, tdBase);
    EXPECT_EQ(target.GetItem(2)->TypeSmeta, tdSMR);
}

TEST_F(SmetaClipboardTest, ADamagedStreamGivesNoEstimate)
{
    TCollSmetaDocument source;
    TSmetaDocument *a = AddSmeta(source, tdBase, QStringLiteral("A"));
    TMemoryStream good;
    WriteSmetsClip(good, {a});
    const QByteArray bytes = good.Bytes();

    // Overwrites four bytes in a copy, leaving the size unchanged. Offset 0 is the count, 4 the
    // first type, 8 the first length.
    auto patched = [&](int offset, int32_t value) {
        QByteArray b = bytes;
        TMemoryStream s(b);
        s.SetPosition(offset);
        s.WriteInt32(value);
        return s.Bytes();
    };
    // A length equal to the whole stream is already too long, because 12 bytes precede the
    // estimate's data.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"count beyond the stream", patched(0, 1000)},
        {"negative count", patched(0, -1)},
        {"unknown type", patched(4, 999)},
        {"length beyond the stream", patched(8, int32_t(bytes.size()))},
        {"negative length", patched(8, -5)},
        {"cut short", bytes.left(bytes.size() - 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TCollSmetaDocument target;
        TMemoryStream in(c.bytes);
        try {
            ReadSmetsClip(in, target);
            ADD_FAILURE() << "read";
        } catch (const EClipboardRecord &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), PasteSmetaErrorText());
        }
        // The target is passed to the reader, yet a failed read must leave it empty.
        EXPECT_EQ(target.GetCount(), 0);
    }
}

} // namespace
