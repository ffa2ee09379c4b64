/*
 * Keeps the sixteen signature lines of a printed document, fills them with default posts and
 * stores them. The defaults are built in two layers: the common posts first, then the changes of
 * the document kind. A line is saved in a tagged form behind a mark, and loading looks at the
 * first number to tell that form from the older plain one. Copying a block goes through the same
 * save and load, so a field left out of the stream would also be lost in a copy.
 */
#include "UClassPodpisi.h"

#include "UStreamAssign.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

namespace {

// Marks the tagged form of a line; an older line starts with the byte count
// of its first text (-1 or more).
constexpr int16_t TaggedLineMark = -2;

// Older stores kept the blank signature line in the name.
const QString BlankSignature = QStringLiteral("/__________________/");

// Each line takes at least its mark and the end of its block.
constexpr int64_t MinLineBytes = 4;

void SetPost(TPodpis &line, const QString &ru, const QString &ua)
{
    line.Dolg[0] = ru;
    line.Dolg[1] = ua;
}

// The first text of an older line, whose byte count is already read; a
// count of -1 is an empty text.
QString OlderFirstText(TStream &stream, int16_t count)
{
    // Nothing more is read here for 0 or -1, so the stream already stands at the next text.
    if (count <= 0)
        return QString();
    // Checked before the buffer is made, so a count larger than the rest of the stream ends in a
    // read error and not in a partly filled text.
    if (count > stream.Remaining())
        throw EReadError();
    QByteArray bytes(count, Qt::Uninitialized);
    stream.ReadBuffer(bytes.data(), count);
    return FromWin1251(bytes);
}

} // namespace

void TPodpis::SaveToStream(TStream &stream) const
{
    stream.WriteValue<int16_t>(TaggedLineMark);
    // Sixteen for every print form of every estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    TMemoryStream &p = w.Payload();
    StrToStream(p, Dolg[0]);
    StrToStream(p, Dolg[1]);
    StrToStream(p, Name[0]);
    StrToStream(p, Name[1]);
    p.WriteBool(IsPrint);
    p.WriteBool(IsFreeString);
    w.Put(1);
    w.End();
}

void TPodpis::LoadFromStream(TStream &stream)
{
    // This number decides the form: -2 announces a tagged block, while 8, for example, is an older
    // line whose first text takes 8 bytes.
    const int16_t first = stream.ReadValue<int16_t>();
    if (first >= TaggedLineMark + 1) {
        Dolg[0] = OlderFirstText(stream, first);
        StrFromStream(stream, Dolg[1]);
        StrFromStream(stream, Name[0]);
        StrFromStream(stream, Name[1]);
        IsPrint = stream.ReadBool();
        IsFreeString = false;
        return;
    }
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        // GetPropertyS has already taken the whole tag from the stream, so an unknown one can be
        // passed over without losing the place.
        if (code != 1)
            continue;
        StrFromStream(p, Dolg[0]);
        StrFromStream(p, Dolg[1]);
        StrFromStream(p, Name[0]);
        StrFromStream(p, Name[1]);
        if (p.Remaining() >= 1)
            IsPrint = p.ReadBool();
        if (p.Remaining() >= 1)
            IsFreeString = p.ReadBool();
    }
}

TCollPodpis::TCollPodpis()
{
    // The lines are created once. Clear and loading write into these objects and do not replace
    // them, so a pointer from Item stays good as long as the block lives.
    for (auto &slot : FItem)
        slot = std::make_unique<TPodpis>();
    Clear();
}

TPodpis *TCollPodpis::Item(int index) const
{
    return index >= 0 && index < SlotCount ? FItem[size_t(index)].get() : nullptr;
}

void TCollPodpis::Clear()
{
    // Resets the whole line, so names and switches of an earlier use do not survive under the new
    // posts.
    for (auto &slot : FItem)
        *slot = TPodpis();
    SetPost(*FItem[0], QStringLiteral("Руководитель проектной организации"), QStringLiteral("Керівник проєктної організації"));
    SetPost(*FItem[1], QStringLiteral("Директор"), QStringLiteral("Директор"));
    SetPost(*FItem[2], QStringLiteral("Главный инженер проекта"), QStringLiteral("Головний інженер проєкту"));
    FItem[2]->IsPrint = true;
    SetPost(*FItem[3], QStringLiteral("Смету составил"), QStringLiteral("Кошторис склав"));
    FItem[3]->IsPrint = true;
    SetPost(*FItem[4], QStringLiteral("Смету проверил"), QStringLiteral("Кошторис перевірив"));
    FCount = SlotCount;
}

void TCollPodpis::Clear(int kind)
{
    // The cases below state just the differences from the common defaults, where slots 2 and 3 are
    // already printed. Kind 0 therefore ends with slots 0, 2 and 3 printed.
    Clear();
    auto line = [this](int slot) -> TPodpis & { return *FItem[size_t(slot)]; };
    switch (kind) {
    case 0:
        line(0).IsPrint = true;
        break;
    case 4: {
        const QString seal = QStringLiteral("М.П.");
        SetPost(line(0), seal, seal);
        line(0).IsFreeString = true;
        SetPost(line(1), QStringLiteral("Руководитель организации-заказчика"), QStringLiteral("Керівник організації-замовника"));
        SetPost(line(2), QString(), QString());
        line(2).IsFreeString = true;
        SetPost(line(3), seal, seal);
        line(3).IsFreeString = true;
        SetPost(line(4), QStringLiteral("Руководитель проектной организации-генерального проектировщика"),
                QStringLiteral("Керівник проєктної організації-генерального проєктувальника"));
        SetPost(line(5), QStringLiteral("Договорную цену составил"), QStringLiteral("Договірну ціну склав"));
        for (int i = 0; i <= 5; ++i)
            line(i).IsPrint = true;
        break;
    }
    case 8:
    case 12:
        line(0).IsPrint = true;
        SetPost(line(3), QStringLiteral("Эксперт"), QStringLiteral("Експерт"));
        line(3).IsPrint = true;
        break;
    case 10:
        SetPost(line(0), QStringLiteral("ИСПОЛНИТЕЛЬ"), QStringLiteral("ВИКОНАВЕЦЬ"));
        line(0).IsPrint = true;
        SetPost(line(1), QStringLiteral("ЗАКАЗЧИК"), QStringLiteral("ЗАМОВНИК"));
        line(1).IsPrint = true;
        // Needed because the common defaults have put posts in these slots and switched slots 2
        // and 3 on.
        for (int i = 2; i <= 4; ++i) {
            SetPost(line(i), QString(), QString());
            line(i).IsPrint = false;
        }
        break;
    default:
        break;
    }
}

void TCollPodpis::SaveToStream(TStream &stream) const
{
    stream.WriteInt32(FCount);
    for (int i = 0; i < FCount && i < SlotCount; ++i)
        FItem[size_t(i)]->SaveToStream(stream);
}

void TCollPodpis::LoadFromStream(TStream &stream)
{
    const int32_t count = ReadListCount(stream, MinLineBytes);
    FCount = count < SlotCount ? count : SlotCount;
    // Takes the lines beyond slot 15. They must still be read, or the data after the block would
    // be read from the wrong place: a stored count of 20 fills 16 slots and reads 4 lines into
    // this one.
    TPodpis dropped;
    for (int32_t i = 0; i < count; ++i) {
        TPodpis &line = i < SlotCount ? *FItem[size_t(i)] : dropped;
        line.LoadFromStream(stream);
        // Runs for both forms of a line, so a name that is just the blank signature becomes empty
        // after a load.
        for (QString &name : line.Name)
            if (name == BlankSignature)
                name.clear();
    }
}

void TCollPodpis::Assign(const TCollPodpis &other)
{
    AssignThroughStream(*this, other);
}
