#pragma once
// The program's own clipboard: rates, estimate lines, estimates, projects,
// coefficients, kinds of work and signature lines travel between the
// windows of the main program through it, never through the system's
// clipboard. One store per named format: the payload, two lists that
// describe the items for display (for the rate formats the basis codes and
// the names, one line per item) and whether the store holds data. A
// separate list names the rates gathered by copying with accumulation; the
// main window shows it as the hint of its paste commands.
//
// It lives in memory only, on the GUI thread; the stores are shared by
// every window without locking.

#include "Streams.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One format's store.
struct TRecClpBQV {
    QString name;
    int Num = 0;
    TMemoryStream mem;
    bool Has = false;
    QStringList Comment1;
    QStringList Comment2;
};

class TQVCLipboard {
public:
    TQVCLipboard() = default;
    TQVCLipboard(const TQVCLipboard &) = delete;
    TQVCLipboard &operator=(const TQVCLipboard &) = delete;

    // The index of the format of that exact name, or a new empty store.
    int RegisterC(const QString &name);
    int Count() const { return static_cast<int>(v.size()); }
    const QString &FormatName(int index) const;

    // The store's payload; none when the index is out of range or the store
    // is empty.
    TMemoryStream *GetAsHandle(int index);
    // The same with the two lists as texts (lines joined by line breaks).
    TMemoryStream *GetAsHandle(int index, QString &comment1, QString &comment2);
    // The payload and the two lists themselves; the out values are left
    // alone when there is nothing.
    void GetAsHandle(int index, TMemoryStream *&stream, const QStringList *&comment1, const QStringList *&comment2);
    // True and the two lists when the store holds data.
    bool GetCommentsAsHandle(int index, const QStringList *&comment1, const QStringList *&comment2);

    // The whole stream (from its start) and the lists' texts into the store,
    // which then holds data; a missing list is an empty text. Out of range:
    // nothing. The copy-plus list is not touched.
    void SetAsHandle(int index, TStream &stream, const QStringList *comment1, const QStringList *comment2);
    void SetAsHandleEx(int index, TStream &stream, const QString &comment1, const QString &comment2);

    // Removes one item of a rate format (cbRascBase, cbRascObsBase,
    // cbRascNestandCHM; the others stay as they are): its record, and its
    // lines of the two lists.
    void DeleteByIndex(int format, int ItemIndex);

    bool HasFormat(int index) const;
    // Empties that store and the copy-plus list (the list even when the
    // index is out of range).
    void Clear(int index);
    // Every store counts as empty again and the copy-plus list is emptied.
    void Clear();

    // The copy-plus list joined by line breaks (none after the last line).
    QString GetHintText() const { return CopyPlusStr.join(QLatin1Char('\n')); }

    // One line per rate gathered by the last copy and the accumulating
    // copies after it.
    QStringList CopyPlusStr;

private:
    bool InRange(int index) const { return index >= 0 && index < Count(); }
    std::vector<std::unique_ptr<TRecClpBQV>> v;
};

// The formats the program registers, in this order: each role is the index
// its name gets.
inline constexpr int cbRascBase = 0;            // "RASCFROMBASE"
inline constexpr int cbRascBaseSend = 1;        // "RASCFROMBASESEND"
inline constexpr int cbRascProjBase = 2;        // "RASCFROMPROJBASE"
inline constexpr int cbRascProjObs = 3;         // "RASCFROMPROJOBS"
inline constexpr int cbRascProjRes = 4;         // "RASCFROMPROJRES"
inline constexpr int cbSmetaBase = 5;           // "SMETABASE"
inline constexpr int cbProj = 6;                // "PROJECT"
inline constexpr int cbKoeff = 7;               // "KOEFFICENT"
inline constexpr int cbCollProc = 8;            // "COLLPROCENT"
inline constexpr int cbRascObsBase = 9;         // "RASCOBSERVEBASE"
inline constexpr int cbRascObsBaseSend = 10;    // "RASCOBSERVEBASESEND"
inline constexpr int cbRascNestandCHM = 11;     // "RASCNESTANDCHMBASE"
inline constexpr int cbRascNestandCHMSend = 12; // "RASCNESTANDCHMBASESEND"
inline constexpr int cbRascOSS = 13;            // "RASCOSSBASE"
inline constexpr int cbSigns = 14;              // "SIGNS"
// The names, by index.
extern const QString ClipboardFormatNames[15];

// The process-wide clipboard (ClipBoardSP) with its fifteen formats, made at
// its first use.
TQVCLipboard &ClipBoardSP();
