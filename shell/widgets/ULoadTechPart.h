#pragma once
// Opening the older per-book technical part of a price collection with the
// desktop's program for its kind of document.

#include <QString>

// Writes the book's technical part of the basis code to a temporary file
// (TdmData::GetTechPart) under the hourglass cursor and opens it with the
// desktop; true when it was opened, else false and the error text for the
// user.
bool LoadTechPart(const QString &basis, QString &error);
