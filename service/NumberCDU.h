#pragma once
// The service's configuration record: the service answers its clients only
// while it has one (code 67), which it makes when the parameter file exists.

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr uint8_t ServiceConfigCode = 67;

class TNumberCD {
public:
    TNumberCD() = default;
    explicit TNumberCD(uint8_t code) : Code(code) {}
    void Assign(const TNumberCD &source) { *this = source; }

    // The databases are reached through the local server (a maintenance
    // run sets it in its own copy).
    bool Local = false;
    uint8_t Code = 0;
    // The service's work mode; 3 while it serves clients.
    int WorkMode = 0;
};

// The records of the service; the look-up considers the first one only.
class TCollNumberCD {
public:
    void Clear() { FItems.clear(); }
    TNumberCD &Add(uint8_t code);
    int Count() const { return static_cast<int>(FItems.size()); }
    // The first record when its code matches, else none.
    TNumberCD *Find(uint8_t code) const;

private:
    std::vector<std::unique_ptr<TNumberCD>> FItems;
};
