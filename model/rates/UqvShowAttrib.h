#pragma once
// Row colours of a rate line, kept in a bag of named values ("BackColor",
// "TextColor") that the line stores with itself. Colours are numbers in the
// stored colour form 0x00BBGGRR; the two system colours below stand for the
// window background and text of the interface, which the editor resolves
// from its palette.

#include "PropJSONU.h"

#include <cstdint>

inline constexpr int32_t clWindow = static_cast<int32_t>(0xFF000005);
inline constexpr int32_t clWindowText = static_cast<int32_t>(0xFF000008);

class TqvShowAttrib : public TPropJSON {
public:
    TqvShowAttrib() = default;

    // The stored colour; clWindow when none is stored or it is no number.
    int32_t GetBackColor();
    // Stores the colour (an RGB value in the stored colour form).
    void SetBackColor(int32_t color);
    // The same for the text, with clWindowText.
    int32_t GetTextColor();
    void SetTextColor(int32_t color);
};
