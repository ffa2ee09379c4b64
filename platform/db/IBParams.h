#pragma once
// The named-parameter scanner of statements: ":NAME" markers become the
// positional markers of the client library. String literals ('...' and, as
// SQL dialect 1 reads them, "..."), comments (-- to the end of the line and
// /* ... */) are copied unchanged and never scanned. A name is a letter,
// digit, "_" or "$" sequence after the colon; names compare without regard
// to case.

#include <QString>
#include <QStringList>

struct TIBParsedSQL {
    QString Text;      // the statement with "?" in place of every :NAME
    QStringList Names; // the upper-cased name of every "?", in order
};

TIBParsedSQL IBParseParams(const QString &sql);
