/*
 * Keeps one store per named format and hands out pointers into the stores instead of copies.
 * RegisterC gives each name its index, SetAsHandle and SetAsHandleEx fill a store, and the getters
 * return something only while its Has flag is set. Line n of both comment lists describes item n
 * of a rate payload, so DeleteByIndex rebuilds payload and lists together. ClipBoardSP builds the
 * shared instance with the formats in the fixed order the cb constants rely on.
 */
#include "UQVClipboard.h"

#include "UClassLogFile.h"
#include "UtilSaveStream.h"

// The position in this array becomes the format's index, so it must match the cb constants in the
// header: SMETABASE stands sixth and cbSmetaBase is 5. Inserting a name in the middle would shift
// every role after it.
const QString ClipboardFormatNames[15] = {
    QStringLiteral("RASCFROMBASE"),       QStringLiteral("RASCFROMBASESEND"),    QStringLiteral("RASCFROMPROJBASE"),
    QStringLiteral("RASCFROMPROJOBS"),    QStringLiteral("RASCFROMPROJRES"),     QStringLiteral("SMETABASE"),
    QStringLiteral("PROJECT"),            QStringLiteral("KOEFFICENT"),          QStringLiteral("COLLPROCENT"),
    QStringLiteral("RASCOBSERVEBASE"),    QStringLiteral("RASCOBSERVEBASESEND"), QStringLiteral("RASCNESTANDCHMBASE"),
    QStringLiteral("RASCNESTANDCHMBASESEND"), QStringLiteral("RASCOSSBASE"),   QStringLiteral("SIGNS"),
};

namespace {

// The extent of one item of a rate format: state, state comment, kind
// code, basis code, then the record with its 32-bit length.
void SkipRateItem(TStream &s)
{
    s.ReadInt32();
    StrFromStream(s);
    s.ReadInt32();
    StrFromStream(s);
    const int32_t length = s.ReadInt32();
    // The length comes from the payload itself, so it is checked before the jump: with 10 bytes
    // left, a length of 11 or -1 throws, while 10 moves exactly to the end.
    if (length < 0 || length > s.Remaining())
        throw EReadError();
    s.SetPosition(s.Position() + length);
}

} // namespace

int TQVCLipboard::RegisterC(const QString &name)
{
    for (int i = 0; i < Count(); ++i)
        if (v[size_t(i)]->name == name)
            return i;
    auto store = std::make_unique<TRecClpBQV>();
    store->name = name;
    store->Num = Count();
    // Stores are held by pointer and never removed, so an index stays valid, and a stream pointer
    // handed out earlier survives the growth of the vector.
    v.push_back(std::move(store));
    return Count() - 1;
}

const QString &TQVCLipboard::FormatName(int index) const
{
    // The function returns a reference, so the empty name needs an object that outlives the call.
    static const QString none;
    return InRange(index) ? v[size_t(index)]->name : none;
}

TMemoryStream *TQVCLipboard::GetAsHandle(int index)
{
    return HasFormat(index) ? &v[size_t(index)]->mem : nullptr;
}

TMemoryStream *TQVCLipboard::GetAsHandle(int index, QString &comment1, QString &comment2)
{
    if (!HasFormat(index))
        return nullptr;
    TRecClpBQV &r = *v[size_t(index)];
    comment1 = r.Comment1.join(QLatin1Char('\n'));
    comment2 = r.Comment2.join(QLatin1Char('\n'));
    return &r.mem;
}

void TQVCLipboard::GetAsHandle(int index, TMemoryStream *&stream, const QStringList *&comment1,
                               const QStringList *&comment2)
{
    if (!HasFormat(index))
        return;
    TRecClpBQV &r = *v[size_t(index)];
    // The caller gets the store's own stream and lists, so a later SetAsHandle or Clear of this
    // format changes what these pointers show.
    stream = &r.mem;
    comment1 = &r.Comment1;
    comment2 = &r.Comment2;
}

bool TQVCLipboard::GetCommentsAsHandle(int index, const QStringList *&comment1, const QStringList *&comment2)
{
    if (!HasFormat(index))
        return false;
    comment1 = &v[size_t(index)]->Comment1;
    comment2 = &v[size_t(index)]->Comment2;
    return true;
}

void TQVCLipboard::SetAsHandle(int index, TStream &stream, const QStringList *comment1, const QStringList *comment2)
{
    SetAsHandleEx(index, stream, comment1 ? comment1->join(QLatin1Char('\n')) : QString(),
                  comment2 ? comment2->join(QLatin1Char('\n')) : QString());
}

void TQVCLipboard::SetAsHandleEx(int index, TStream &stream, const QString &comment1, const QString &comment2)
{
    if (!InRange(index))
        return;
    TRecClpBQV &r = *v[size_t(index)];
    // The caller's read position is put back after the copy. The bytes pass through a separate
    // stream, so the source may even be this store's own payload.
    const int64_t back = stream.Position();
    TMemoryStream copy;
    stream.Rewind();
    copy.CopyFrom(stream, stream.Size());
    stream.SetPosition(back);
    r.mem.SetBytes(copy.Bytes());
    r.Has = true;
    // The lists take the texts as a list's text would: one line per line.
    const auto lines = [](const QString &text) {
        // The text "a\r\nb\n" splits into "a\r", "b" and an empty last part; the empty part is
        // dropped and the carriage return cut, which leaves "a" and "b". An empty text gives an
        // empty list, and of several empty lines at the end only one is dropped.
        QStringList l = text.split(QLatin1Char('\n'));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        for (QString &line : l)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        return l;
    };
    r.Comment1 = lines(comment1);
    r.Comment2 = lines(comment2);
}

void TQVCLipboard::DeleteByIndex(int format, int ItemIndex)
{
    if (format != cbRascBase && format != cbRascObsBase && format != cbRascNestandCHM)
        return;
    TMemoryStream *payload = GetAsHandle(format);
    if (!payload)
        return;
    // Works on a copy of the payload, so the store's read position does not move and an early
    // return leaves the store untouched.
    TMemoryStream in(payload->Bytes());
    TMemoryStream out;
    try {
        const int32_t count = in.ReadInt32();
        if (ItemIndex < 0 || ItemIndex >= count)
            return;
        // The new count is written first, then every other record is copied byte for byte. With 3
        // items and ItemIndex 1, the output holds the count 2 followed by items 0 and 2.
        out.WriteInt32(count - 1);
        for (int32_t i = 0; i < count; ++i) {
            const int64_t start = in.Position();
            SkipRateItem(in);
            if (i == ItemIndex)
                continue;
            const int64_t end = in.Position();
            out.WriteBuffer(in.Bytes().constData() + start, end - start);
        }
    } catch (const EStreamError &e) {
        // A payload that does not hold what its count says stays as it is.
        LogFile->Write(QStringLiteral("DeleteByIndex: ") + QString::fromUtf8(e.what()));
        return;
    }
    TRecClpBQV &r = *v[size_t(format)];
    QStringList comment1 = r.Comment1;
    QStringList comment2 = r.Comment2;
    // A list may be shorter than the payload, so each is checked by itself.
    if (ItemIndex < comment1.size())
        comment1.removeAt(ItemIndex);
    if (ItemIndex < comment2.size())
        comment2.removeAt(ItemIndex);
    // The output stands at its end after the writing, which does no harm as SetAsHandleEx rewinds
    // before it copies. Deleting the only item leaves a payload with count 0, and HasFormat still
    // returns true.
    SetAsHandle(format, out, &comment1, &comment2);
}

bool TQVCLipboard::HasFormat(int index) const { return InRange(index) && v[size_t(index)]->Has; }

void TQVCLipboard::Clear(int index)
{
    if (InRange(index)) {
        TRecClpBQV &r = *v[size_t(index)];
        r.Has = false;
        r.mem.Clear();
        r.Comment1.clear();
        r.Comment2.clear();
    }
    CopyPlusStr.clear();
}

void TQVCLipboard::Clear()
{
    for (auto &r : v) {
        r->Has = false;
        r->mem.Clear();
    }
    CopyPlusStr.clear();
}

TQVCLipboard &ClipBoardSP()
{
    static const std::unique_ptr<TQVCLipboard> instance = [] {
        auto c = std::make_unique<TQVCLipboard>();
        for (const QString &name : ClipboardFormatNames)
            c->RegisterC(name);
        // Two roles for estimates of other kinds share the estimates' format.
        c->RegisterC(QStringLiteral("SMETABASE"));
        // The name is already registered, so RegisterC returns index 5 again and Count stays at
        // 15.
        c->RegisterC(QStringLiteral("SMETABASE"));
        return c;
    }();
    return *instance;
}
