#include "UConnected.h"

#include "Streams.h"
#include "Util.h"
#include "Util3.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

namespace {

constexpr int FillerRecords = 24;

// A count of entries, refused when they could not fit in what remains.
int32_t ReadCount(TStream &stream, int64_t minEntryBytes)
{
    return ReadListCount(stream, minEntryBytes);
}

} // namespace

bool FitsConnectedFields(const QString &name, const QString &ip, const QString &userName, const QString &storedText)
{
    return Win1251Length(name) <= MaxWorkstationNameBytes && Win1251Length(ip) <= MaxWorkstationIPBytes
        && Win1251Length(userName) <= MaxWorkstationUserBytes && Win1251Length(storedText) <= MaxWorkstationStoredBytes;
}

int TConnectedList::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (CompareTextWin1251(FItems[i].first, name) == 0)
            return static_cast<int>(i);
    return -1;
}

TConnectedInfo *TConnectedList::Find(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &Info(i);
}

TConnectedInfo &TConnectedList::Add(const QString &name)
{
    FItems.emplace_back(name, std::make_unique<TConnectedInfo>());
    return *FItems.back().second;
}

void TConnectedList::Delete(int i) { FItems.erase(FItems.begin() + i); }

QByteArray TConnectedList::SaveToBytes(const TStreamI &key) const
{
    TMemoryStream s;
    const QString filler = GetNewId();
    for (int n = 1; n <= FillerRecords; ++n) {
        s.WriteValue<uint32_t>(static_cast<uint32_t>(n));
        StrToStream(s, filler);
    }
    s.WriteValue<uint32_t>(static_cast<uint32_t>(FItems.size()));
    for (const auto &[name, info] : FItems) {
        StrToStream(s, UpperWin1251(name));
        StrToStream(s, info->IP);
        s.WriteValue<uint32_t>(static_cast<uint32_t>(info->Port));
    }
    s.WriteValue<uint32_t>(static_cast<uint32_t>(FItems.size()));
    for (const auto &item : FItems)
        StrToStream(s, item.second->UserName);
    s.WriteValue<uint32_t>(static_cast<uint32_t>(FItems.size()));
    for (const auto &item : FItems)
        StrToStream(s, item.second->StoredText);
    key.SaveToStream(s);
    return s.Bytes();
}

void TConnectedList::LoadFromBytes(QByteArray bytes, const TStreamI &key, int maxEntries)
{
    if (bytes.isEmpty()) {
        FItems.clear();
        return;
    }
    TMemoryStream s(std::move(bytes));
    key.LoadFromStream(s);
    for (int n = 0; n < FillerRecords; ++n) {
        s.ReadValue<uint32_t>();
        StrFromStream(s);
    }
    TConnectedList loaded;
    for (int32_t n = ReadCount(s, 8); n > 0; --n) {
        TConnectedInfo &info = loaded.Add(UpperWin1251(StrFromStream(s)));
        info.IP = StrFromStream(s);
        info.Port = s.ReadInt32();
    }
    // The later blocks are optional: read only when more than the cipher's
    // padding follows.
    const auto readTexts = [&](QString TConnectedInfo::*field) {
        if (s.Remaining() <= 4)
            return;
        const int32_t n = ReadCount(s, 2);
        for (int32_t i = 0; i < n; ++i) {
            const QString text = StrFromStream(s);
            if (i < loaded.Count())
                loaded.Info(i).*field = text;
        }
    };
    readTexts(&TConnectedInfo::UserName);
    readTexts(&TConnectedInfo::StoredText);
    std::erase_if(loaded.FItems, [](const auto &item) {
        return !FitsConnectedFields(item.first, item.second->IP, item.second->UserName, item.second->StoredText);
    });
    if (static_cast<int64_t>(loaded.FItems.size()) > maxEntries)
        loaded.FItems.resize(static_cast<size_t>(maxEntries));
    FItems = std::move(loaded.FItems);
}
