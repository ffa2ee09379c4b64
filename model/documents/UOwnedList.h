#pragma once
// The owning list of the documents model: items in order, owned by the
// list, reached by index (none outside the range) and read from a stored
// count followed by the items' own records.

#include "UtilSaveStream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class TOwnedList {
public:
    void Clear() { FItem.clear(); }
    int Count() const { return static_cast<int>(FItem.size()); }
    // None outside 0..Count-1.
    T *Item(int index) const { return index >= 0 && index < Count() ? FItem[size_t(index)].get() : nullptr; }
    // Appends; returns the index.
    int Add(std::unique_ptr<T> item)
    {
        FItem.push_back(std::move(item));
        return Count() - 1;
    }
    // Right after `after`; at the end when `after` is not in the list.
    int InsertAfter(std::unique_ptr<T> item, const T *after)
    {
        const int at = IndexOf(after);
        if (at < 0)
            return Add(std::move(item));
        FItem.insert(FItem.begin() + at + 1, std::move(item));
        return at + 1;
    }
    // Frees the item; nothing outside the range.
    void Delete(int index)
    {
        if (index >= 0 && index < Count())
            FItem.erase(FItem.begin() + index);
    }
    // -1 when the item is not in the list.
    int IndexOf(const T *item) const
    {
        for (int i = 0; i < Count(); ++i)
            if (FItem[size_t(i)].get() == item)
                return i;
        return -1;
    }
    // The first item the predicate accepts; -1 when none.
    template <class Pred>
    int FindIndex(Pred pred) const
    {
        for (int i = 0; i < Count(); ++i)
            if (pred(*FItem[size_t(i)]))
                return i;
        return -1;
    }

    // Orders the items by `less` (a strict order of two items); items that
    // compare equal keep their order.
    template <class Less>
    void Sort(Less less)
    {
        std::stable_sort(FItem.begin(), FItem.end(),
                         [&less](const std::unique_ptr<T> &a, const std::unique_ptr<T> &b) { return less(*a, *b); });
    }

    // Reads a 32-bit count (checked against what the stream holds, every
    // record taking at least minItemBytes) and appends that many items made
    // by `make`, each read by its LoadFromStream after it is appended: a
    // record that breaks off leaves what was read of it in the list.
    template <class Make>
    void LoadItems(TStream &stream, int64_t minItemBytes, Make make)
    {
        const int32_t count = ReadListCount(stream, minItemBytes);
        for (int32_t i = 0; i < count; ++i)
            Item(Add(make()))->LoadFromStream(stream);
    }
    void LoadItems(TStream &stream, int64_t minItemBytes)
    {
        LoadItems(stream, minItemBytes, [] { return std::make_unique<T>(); });
    }
    // The count, then each item's record.
    void SaveItems(TStream &stream) const
    {
        stream.WriteInt32(Count());
        for (const auto &item : FItem)
            item->SaveToStream(stream);
    }

    auto begin() const { return FItem.begin(); }
    auto end() const { return FItem.end(); }

private:
    std::vector<std::unique_ptr<T>> FItem;
};
