#pragma once
// Writes a normative base held in memory (UNormBase.h) into a normative
// database at the current structure (schema upgrades run) that holds no
// normative rows yet: the installation step does it for the sample base,
// benchmarks for a synthetic one, tests for either.
//
// Rows are written with the program's own writers: rate records through
// InsertIBRascRow (enciphered V7 records with their search names),
// corrections through TPopravka's enciphered record, coefficients through
// InsertKoeffToBase and SetDefaultIndexGroup, technical parts as compressed
// containers (PackTchHtml) and per-book documents (PackBookTechPart). The
// contents of every family (LISTBOOK.CHAPTER, CHAPTERUA) are made from its
// books and tables as an XML document.
//
// Everything runs in the database's default transaction and is committed
// once, before the current index set is marked (that step commits on its
// own); a failure rolls back what is not committed yet and passes on, so
// the caller discards a database whose write failed (the installation
// step removes the files).

#include "UNormBase.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TIBDatabase;

// How many rows of each kind a write stored.
struct TNormBaseCounts {
    int Families = 0;
    int Books = 0;
    int Tables = 0;
    int Rates = 0;
    int Corrections = 0;
    int CorrectionLinks = 0;
    int Koeffs = 0;
    int TechParts = 0;
    int OtherRows = 0; // kinds of works, constructive elements, construction-cost rows
};

// Progress of a long write: rows done and rows in all.
using TNormBaseProgress = std::function<void(int done, int total)>;

TNormBaseCounts WriteNormBase(TIBDatabase &db, const TNormBase &base, const TNormBaseProgress &progress = {});

// The contents of one family of books (LISTBOOK.CHAPTER): an XML document
// in Windows-1251 whose top SOSTAV elements are the family's books and
// their children the books' tables (names in both languages, short codes,
// states other than 0 with the book's comment).
QByteArray MakeFamilyContents(const TNormBase &base, int tpBook);
