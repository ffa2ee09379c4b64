#pragma once
// Character sets of the identifiers of coefficient and correction formulas.

#include <QChar>
#include <QString>

#include <cstdint>
#include <initializer_list>

// A set of Windows-1251 characters; characters without a Windows-1251 form
// are never members.
class TCharSet {
public:
    struct Range {
        unsigned char First, Last;
    };
    constexpr TCharSet(std::initializer_list<Range> ranges)
    {
        for (Range r : ranges)
            for (unsigned b = r.First; b <= r.Last; ++b)
                FBits[b / 64] |= uint64_t(1) << (b % 64);
    }
    constexpr bool ContainsByte(unsigned char b) const { return (FBits[b / 64] >> (b % 64)) & 1; }
    bool Contains(QChar c) const;

private:
    uint64_t FBits[4] = {0, 0, 0, 0};
};

// Characters that end an identifier in a formula.
inline constexpr TCharSet FormulaDelimiters{{' ', ' '}, {'(', '+'}, {'-', '-'}, {'/', '/'}};
// Characters that may begin an identifier: A-Z, a-z, А-Я, а-я.
inline constexpr TCharSet FormulaVarsFirstSymb{{'A', 'Z'}, {'a', 'z'}, {192, 255}};
// Characters that may continue it: 0-9, A-Z, "_", a-z, А-Я, а-я.
inline constexpr TCharSet FormulaVarsSymbols{{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}, {192, 255}};
