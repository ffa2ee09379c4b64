#pragma once
// The enumerations of the workbook model. Their numbering is that of the
// Excel 97-2003 records the writer puts them into.

#include <cstdint>

enum TvteXLSHorizontalAlignmentType : uint8_t {
    vtexlHAlignGeneral = 0,
    vtexlHAlignLeft = 1,
    vtexlHAlignCenter = 2,
    vtexlHAlignRight = 3,
    vtexlHAlignFill = 4,
    vtexlHAlignJustify = 5,
    vtexlHAlignCenterAcrossSelection = 6,
};

enum TvteXLSVerticalAlignmentType : uint8_t {
    vtexlVAlignTop = 0,
    vtexlVAlignCenter = 1,
    vtexlVAlignBottom = 2,
    vtexlVAlignJustify = 3,
};

enum TvteXLSLineStyleType : uint8_t {
    vtelsNone = 0,
    vtelsThin = 1,
    vtelsMedium = 2,
    vtelsDashed = 3,
    vtelsDotted = 4,
    vtelsThick = 5,
    vtelsDouble = 6,
    vtelsHair = 7,
    vtelsMediumDashed = 8,
    vtelsDashDot = 9,
    vtelsMediumDashDot = 10,
    vtelsDashDotDot = 11,
    vtelsMediumDashDotDot = 12,
    vtelsSlantedDashDot = 13,
};

enum TvteXLSBorderType : uint8_t {
    vtexlDiagonalDown = 0,
    vtexlDiagonalUp = 1,
    vtexlEdgeBottom = 2,
    vtexlEdgeLeft = 3,
    vtexlEdgeRight = 4,
    vtexlEdgeTop = 5,
};

enum TvteXLSFillPattern : uint8_t {
    vtefpNone = 0,
    vtefpAutomatic,
    vtefpChecker,
    vtefpCrissCross,
    vtefpDown,
    vtefpGray8,
    vtefpGray16,
    vtefpGray25,
    vtefpGray50,
    vtefpGray75,
    vtefpGrid,
    vtefpHorizontal,
    vtefpLightDown,
    vtefpLightHorizontal,
    vtefpLightUp,
    vtefpLightVertical,
    vtefpSemiGray75,
    vtefpSolid = 17,
    vtefpUp,
    vtefpVertical = 19,
};

enum TvteXLSOrientationType : uint8_t { vtexlPortrait = 0, vtexlLandscape = 1 };

enum TvteXLSOrderType : uint8_t { vtexlDownThenOver = 0, vtexlOverThenDown = 1 };

// The paper-size codes of the page setup, 0 to 66; the members named here
// are those the program uses, any other code of the range is valid.
enum TvteXLSPaperSizeType : uint16_t {
    vtexlPaperOther = 0,
    vtexlPaperLetter = 1,
    vtexlPaperLegal = 5,
    vtexlPaperA3 = 8,
    vtexlPaperA4 = 9,
    vtexlPaperA5 = 11,
    vtexlPaperA3ExtraTransverse = 66,
};

enum TvteCellDataType : uint8_t { vtecdtNumber = 0, vtecdtString = 1 };

// Colours as 0x00BBGGRR; a value with the top byte 0xFF is the system colour
// of that index (0xFF000008: the window-text colour).
using TvteColor = uint32_t;
inline constexpr TvteColor vteclBlack = 0x000000;
inline constexpr TvteColor vteclWhite = 0xFFFFFF;
inline constexpr TvteColor vteclWindowText = 0xFF000008;

// The font style set.
enum TvteFontStyle : uint8_t { vtefsBold = 1, vtefsItalic = 2, vtefsUnderline = 4, vtefsStrikeOut = 8 };
