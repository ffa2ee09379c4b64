#pragma once
// Signature lines of a printed document: the block of posts and names that
// the printers and report models put at the end of a document, each line in
// Russian and Ukrainian, with whether it is printed and whether it is a
// heading line. A block has 16 fixed slots; Count says how many of them are
// in use, counted from slot 0. The defaults depend on the printed-document
// kind (the kinds of the print options, UClassPrint.h).
//
// Language index of the text pairs: 0 Russian, 1 Ukrainian.

#include "Streams.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// A line: the post and the person's name.
class TPodpis {
public:
    QString Dolg[2];
    QString Name[2];
    // The line is printed.
    bool IsPrint = false;
    // A heading line (the report models publish "*" for it).
    bool IsFreeString = false;

    // int16 -2, then a tagged block whose tag 1 holds the four texts,
    // IsPrint and IsFreeString.
    void SaveToStream(TStream &stream) const;
    // Either the tagged form or the older plain form (the first int16 is
    // then the byte count of Dolg[0]; no IsFreeString, which becomes
    // false). In the tagged form the four texts are required (a short one
    // is the stream's read error); a missing IsPrint or IsFreeString keeps
    // its value.
    void LoadFromStream(TStream &stream);
};

class TCollPodpis {
public:
    static constexpr int SlotCount = 16;

    TCollPodpis();
    TCollPodpis(const TCollPodpis &) = delete;
    TCollPodpis &operator=(const TCollPodpis &) = delete;

    // The common defaults and Count 16.
    void Clear();
    // The common defaults, then the changes of the printed-document kind.
    void Clear(int kind);

    int Count() const { return FCount; }
    // Slot 0-15; none outside.
    TPodpis *Item(int index) const;

    // The stored count, then the first Count lines.
    void SaveToStream(TStream &stream) const;
    // Reads the count and the lines into the first slots; slots beyond a
    // smaller count keep what they held. Lines beyond the 16 slots are read
    // and dropped (Count then becomes 16). A negative count, or a short
    // count or line, is the stream's read error; the slots read so far keep
    // what was read.
    void LoadFromStream(TStream &stream);
    // Count and the first Count slots become the other block's.
    void Assign(const TCollPodpis &other);

private:
    std::array<std::unique_ptr<TPodpis>, SlotCount> FItem;
    int32_t FCount = SlotCount;
};
