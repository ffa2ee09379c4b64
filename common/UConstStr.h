#pragma once
// Program-wide constants and the few settings of the program that are fixed
// at start.

#include "UClassTypeAndConst.h"

#include <QString>

#include <cstdint>

// Title of the application and caption of message boxes.
inline const QString ProgramName = QStringLiteral("Ольвента - БОРВИНА");
// Font of menus and tool bars of the main windows.
inline const QString FFontMenu = QStringLiteral("Verdana");
inline constexpr int FFontMenuSize = 9;
// Date of the program version by language (0 Russian, 1 Ukrainian).
inline const QString stClientDateVersion[2] = {QStringLiteral("03 августа 2026г."), QStringLiteral("03 серпня 2026р.")};
// The language captions: by interface language, then language.
inline const QString (&LangCaption)[2][2] = LangArr;

// Language index of the user interface at start.
inline int Language = 0;
// Folder of the page swap files of the page recorder (empty: the default).
inline QString sPagesSwapPath;
// The program's temporary folder; set at start.
inline QString TempQVDir;
// Splash-screen mode; set at start.
inline int ShowZastavka = 0;
// The report window offers its designer before building a report (the
// command-line switch "UNASDESIGNER" of the main program).
inline bool UnasDisigner = false;

// Switch of the build: large tool buttons.
inline constexpr bool flLargeBtn = false;
// The developer and editor modes of the normative base window: false in
// every run; nothing in the program sets them, only tests do.
inline bool flDevelMode = false;
inline bool flEditorMode = false;

// The program's release as two-digit year and quarter: archives made by a
// later release are refused.
inline constexpr int RoundKG = 26;
inline constexpr int RoundT = 3;

// Signature at the start of every client-server request.
inline constexpr uint16_t CallSig = 0x45BB;
