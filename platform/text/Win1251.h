#pragma once
// The one Windows-1251 codec of the program. Stored texts (property streams,
// protocol records, database columns, archives) are Windows-1251 bytes; in
// memory they are QString. Every byte 0x80-0xFF maps to exactly one character
// and back (0x98, unassigned in the code page, maps to U+0098), so any byte
// string survives a round trip unchanged.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <stdexcept>

// A text that has no Windows-1251 form, or is too long for where it is stored.
class ECodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The character of one Windows-1251 byte.
QChar Win1251Char(unsigned char byte);
// The Windows-1251 byte of one character; false when it has none.
bool Win1251Byte(QChar ch, unsigned char &byte);

QString FromWin1251(QByteArrayView bytes);
// Raises ECodecError naming the first character that has no Windows-1251 form.
QByteArray ToWin1251(const QString &text);
// The same into `out`, which has room for text.size() bytes.
void ToWin1251(const QString &text, char *out);
// Characters without a Windows-1251 form become '?'; for logs and display only.
QByteArray ToWin1251Lossy(const QString &text);
bool CanEncodeWin1251(const QString &text);

// Byte length of the Windows-1251 form (one byte per character once encodable).
inline qsizetype Win1251Length(const QString &text) { return text.size(); }
// Raises ECodecError when the text cannot be stored in at most maxBytes bytes.
void CheckWin1251(const QString &text, qsizetype maxBytes, const QString &what = QString());

// Case mapping of the Windows-1251 letters: Latin, the Russian alphabet and
// the letters of the other Cyrillic pairs of the code page (Ё/ё, Є/є, І/і,
// Ї/ї, Ґ/ґ, Ў/ў and the Serbian-Macedonian ones).
unsigned char Win1251Upper(unsigned char byte);
unsigned char Win1251Lower(unsigned char byte);
QString UpperWin1251(const QString &text);
QString LowerWin1251(const QString &text);

// Ordering of texts by their Windows-1251 bytes (<0, 0, >0). Characters
// without a Windows-1251 form sort after every byte, by their code.
int CompareWin1251(const QString &a, const QString &b);
// The same ordering after upper-casing both texts.
int CompareTextWin1251(const QString &a, const QString &b);
