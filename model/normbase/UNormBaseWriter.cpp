/*
 * Stores a normative base held in memory as database rows, and makes the XML contents of a family
 * of books. WriteNormBase drives the work with one query object that the helpers share: families,
 * books with their tables and rates, corrections, technical parts, name tables, then coefficients.
 * A helper binds the values of a record, runs the insert and then raises a counter, so the counts
 * stand for inserts that did not throw. The base is written as it is held, with no check of codes
 * or links, so CheckNormBase has to come first. MakeFamilyContents works from memory alone and
 * therefore can run before any book row exists.
 */
#include "UNormBaseWriter.h"

#include "IBDatabase.h"
#include "IBSQL.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UIBRascenkaDB.h"
#include "UKoeffBase.h"
#include "UdmData.h"
#include "Win1251.h"

#include <QXmlStreamWriter>

namespace {

// Runs the statement once with the values the binder gives; the text stays
// prepared between calls with the same SQL.
template <class Bind>
void Exec(TIBSQL &q, const QString &sql, Bind bind)
{
    // The text has to be set before the binder runs, because the binder looks its parameters up by
    // name in this statement.
    q.SetSQL(sql);
    bind(q);
    q.ExecQuery();
    // Frees the shared query for the next statement. When the binder or the insert throws, this
    // line is passed over and the handler in WriteNormBase closes the query instead.
    q.Close();
}

// The parameter names are passed in because the tables name their language pairs differently:
// NAMERU and NAMEUA, NAME_RU and NAME_UA, CITY and CITY_UA.
void SetNames(TIBSQL &q, const char *ru, const char *ua, const TNbNames &names)
{
    q.ParamByName(QString::fromLatin1(ru)).SetString(names.Ru);
    q.ParamByName(QString::fromLatin1(ua)).SetString(names.Ua);
}

// Counts and reports the rows written.
class TProgressCounter {
public:
    // The total is the number of rates in the base, so Step has to be called for rates and for no
    // other rows; otherwise the last report would come too early.
    TProgressCounter(const TNormBaseProgress &progress, int total) : FProgress(progress), FTotal(total) {}
    void Step()
    {
        ++FDone;
        // An empty callback is tested first, since calling an empty std::function throws. With 250
        // rates the reports come at 100, 200 and 250; with 200 rates the last one falls together
        // with a hundred and is sent once. A base without rates reports nothing.
        if (FProgress && (FDone % 100 == 0 || FDone == FTotal))
            FProgress(FDone, FTotal);
    }

private:
    // A reference, so the counter must not outlive the callback given to WriteNormBase.
    const TNormBaseProgress &FProgress;
    int FTotal;
    int FDone = 0;
};

// The contents are derived from the books in memory, which is why the family rows can be written
// before the rows of their books.
void WriteFamilies(TIBSQL &q, const TNormBase &base, TNormBaseCounts &n)
{
    for (const TNbFamily &f : base.Families) {
        // Made once for each family, outside the binder, because the same bytes go into both
        // columns.
        const QByteArray contents = MakeFamilyContents(base, f.TpBook);
        Exec(q,
             QStringLiteral("insert into LISTBOOK (TPBOOK, NAME, NAMEUA, CHAPTER, CHAPTERUA) "
                            "values (:TPBOOK, :NAME, :NAMEUA, :CHAPTER, :CHAPTERUA)"),
             [&](TIBSQL &s) {
                 s.ParamByName(QStringLiteral("TPBOOK")).SetInteger(f.TpBook);
                 SetNames(s, "NAME", "NAMEUA", f.Name);
                 // One document for both languages: every position carries
                 // both names.
                 for (const char *column : {"CHAPTER", "CHAPTERUA"}) {
                     // A family without books has no document at all, and its columns become NULL
                     // instead of an empty value.
                     if (contents.isEmpty())
                         s.ParamByName(QString::fromLatin1(column)).SetNull();
                     else
                         s.ParamByName(QString::fromLatin1(column)).SetBytes(contents);
                 }
             });
        ++n.Families;
    }
}

// The counter belongs to the caller and runs on from book to book, so progress covers the whole
// base and not a single book.
void WriteBook(TIBSQL &q, const TNbBook &b, TNormBaseCounts &n, TProgressCounter &progress)
{
    Exec(q,
         QStringLiteral("insert into BOOK (OBOSNOV, TPBASE, TPBOOK, NAMERU, NAMEUA, STATE, STATE_COMMENT, TCH, BOOKTIP) "
                        "values (:OBOSNOV, :TPBASE, :TPBOOK, :NAMERU, :NAMEUA, :STATE, :STATE_COMMENT, :TCH, :BOOKTIP)"),
         [&](TIBSQL &s) {
             s.ParamByName(QStringLiteral("OBOSNOV")).SetString(b.Code);
             s.ParamByName(QStringLiteral("TPBASE")).SetInteger(b.TpBase);
             s.ParamByName(QStringLiteral("TPBOOK")).SetInteger(b.TpBook);
             SetNames(s, "NAMERU", "NAMEUA", b.Name);
             s.ParamByName(QStringLiteral("STATE")).SetInteger(b.State);
             s.ParamByName(QStringLiteral("STATE_COMMENT")).SetString(b.StateComment);
             // The document and its extension are stored as a pair: without a document both
             // columns are NULL, even when TechExt has a value.
             if (b.TechDoc.isEmpty()) {
                 s.ParamByName(QStringLiteral("TCH")).SetNull();
                 s.ParamByName(QStringLiteral("BOOKTIP")).SetNull();
             } else {
                 s.ParamByName(QStringLiteral("TCH")).SetBytes(PackBookTechPart(b.TechDoc));
                 s.ParamByName(QStringLiteral("BOOKTIP")).SetString(b.TechExt);
             }
         });
    ++n.Books;
    // A table row has no column for its book; what ties the two together is the code in OBOSNOV,
    // so the code must lie in that book.
    for (const TNbTable &t : b.Tables) {
        Exec(q,
             QStringLiteral("insert into TABLES (OBOSNOV, TPTABLE, NAMERU, NAMEUA, STATE) "
                            "values (:OBOSNOV, :TPTABLE, :NAMERU, :NAMEUA, :STATE)"),
             [&](TIBSQL &s) {
                 s.ParamByName(QStringLiteral("OBOSNOV")).SetString(t.Code);
                 s.ParamByName(QStringLiteral("TPTABLE")).SetInteger(t.TpTable);
                 SetNames(s, "NAMERU", "NAMEUA", t.Name);
                 s.ParamByName(QStringLiteral("STATE")).SetInteger(t.State);
             });
        ++n.Tables;
    }
    for (const TNbRate &r : b.Rates) {
        // Record is dereferenced without a test, so a rate must own a record by the time it gets
        // here. The state travels beside the record as a value of its own.
        InsertIBRascRow(q, *r.Record, r.State);
        ++n.Rates;
        progress.Step();
    }
}

void WriteCorrections(TIBSQL &q, const TNormBase &base, TNormBaseCounts &n)
{
    for (const TNbCorrection &c : base.Corrections) {
        // A new stream for each correction, so that the bytes of one record are not appended to
        // those of the one before.
        TMemoryStream pr;
        c.Popr->SaveToStreamBase(pr);
        Exec(q, QStringLiteral("insert into POPR (CODE, PR) values (:CODE, :PR)"), [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("CODE")).SetString(c.Popr->Code);
            s.ParamByName(QStringLiteral("PR")).SetBytes(pr.Bytes());
        });
        ++n.Corrections;
        // One POPRLINK row for each range of codes, tied to its correction by the repeated code. A
        // correction without ranges gets its POPR row and no links.
        for (const TNbRange &l : c.Links) {
            Exec(q,
                 QStringLiteral("insert into POPRLINK (CODEPOPR, OBOSNOV1, OBOSNOV2) values (:CODEPOPR, :OBOSNOV1, :OBOSNOV2)"),
                 [&](TIBSQL &s) {
                     s.ParamByName(QStringLiteral("CODEPOPR")).SetString(c.Popr->Code);
                     s.ParamByName(QStringLiteral("OBOSNOV1")).SetString(l.Low);
                     s.ParamByName(QStringLiteral("OBOSNOV2")).SetString(l.High);
                 });
            ++n.CorrectionLinks;
        }
    }
}

void WriteTechParts(TIBSQL &q, const TNormBase &base, TNormBaseCounts &n)
{
    for (const TNbTechPart &t : base.TechParts) {
        Exec(q, QStringLiteral("insert into TCH (CODE, TCHTYPE, DATA) values (:CODE, :TCHTYPE, :DATA)"), [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("CODE")).SetInteger(t.Code);
            s.ParamByName(QStringLiteral("TCHTYPE")).SetInteger(t.Type);
            s.ParamByName(QStringLiteral("DATA")).SetBytes(PackTchHtml(t.Html));
        });
        // The link rows repeat the part's code in CODETCH. They enter no counter: TechParts counts
        // the parts themselves.
        for (const TNbRange &l : t.Links)
            Exec(q,
                 QStringLiteral("insert into TCHLINK (OBOSNOV1, OBOSNOV2, CODETCH) values (:OBOSNOV1, :OBOSNOV2, :CODETCH)"),
                 [&](TIBSQL &s) {
                     s.ParamByName(QStringLiteral("OBOSNOV1")).SetString(l.Low);
                     s.ParamByName(QStringLiteral("OBOSNOV2")).SetString(l.High);
                     s.ParamByName(QStringLiteral("CODETCH")).SetInteger(t.Code);
                 });
        ++n.TechParts;
    }
}

// Six small tables share the counter OtherRows. Rows that others refer to come first: the table
// types before the dates that name them in TABLETYPE_ID, and the dates before the costs that name
// them in ID_DATE.
void WriteNameTables(TIBSQL &q, const TNormBase &base, TNormBaseCounts &n)
{
    for (const TNbNamedId &w : base.WorkKinds) {
        Exec(q, QStringLiteral("insert into VIDRAB (ID, NAMERU, NAMEUA) values (:ID, :NAMERU, :NAMEUA)"),
             [&](TIBSQL &s) {
                 s.ParamByName(QStringLiteral("ID")).SetInteger(w.Id);
                 SetNames(s, "NAMERU", "NAMEUA", w.Name);
             });
        ++n.OtherRows;
    }
    for (const TNbNamedId &e : base.ConstElements) {
        Exec(q, QStringLiteral("insert into CONSTELEM (ID, NAME_RU, NAME_UA) values (:ID, :NAME_RU, :NAME_UA)"),
             [&](TIBSQL &s) {
                 s.ParamByName(QStringLiteral("ID")).SetInteger(e.Id);
                 SetNames(s, "NAME_RU", "NAME_UA", e.Name);
             });
        ++n.OtherRows;
    }
    // This table has a single name column, so the Russian name is stored and a Ukrainian one is
    // left out.
    for (const TNbNamedId &t : base.SmrTableTypes) {
        Exec(q, QStringLiteral("insert into SMR_TABLESTYPE (ID, NAME) values (:ID, :NAME)"), [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("ID")).SetInteger(t.Id);
            s.ParamByName(QStringLiteral("NAME")).SetString(t.Name.Ru);
        });
        ++n.OtherRows;
    }
    for (const TNbSmrDate &d : base.SmrDates) {
        Exec(q,
             QStringLiteral("insert into SMR_DATES (ID, DATE_, NAME, NAME_UA, PRIM, TABLETYPE_ID) "
                            "values (:ID, :DATE_, :NAME, :NAME_UA, :PRIM, :TABLETYPE_ID)"),
             [&](TIBSQL &s) {
                 s.ParamByName(QStringLiteral("ID")).SetInteger(d.Id);
                 s.ParamByName(QStringLiteral("DATE_")).SetDate(d.Date);
                 SetNames(s, "NAME", "NAME_UA", d.Letter);
                 s.ParamByName(QStringLiteral("PRIM")).SetString(d.Note);
                 s.ParamByName(QStringLiteral("TABLETYPE_ID")).SetInteger(d.TableType);
             });
        ++n.OtherRows;
    }
    for (const TNbSmrCost &c : base.SmrCosts) {
        Exec(q,
             QStringLiteral("insert into SMR_COSTBUILD (ID, ID_DATE, NUM, CITY, CITY_UA, SUMMA, TABLETYPE_ID) "
                            "values (:ID, :ID_DATE, :NUM, :CITY, :CITY_UA, :SUMMA, :TABLETYPE_ID)"),
             [&](TIBSQL &s) {
                 s.ParamByName(QStringLiteral("ID")).SetInteger(c.Id);
                 s.ParamByName(QStringLiteral("ID_DATE")).SetInteger(c.DateId);
                 s.ParamByName(QStringLiteral("NUM")).SetInteger(c.Num);
                 SetNames(s, "CITY", "CITY_UA", c.City);
                 s.ParamByName(QStringLiteral("SUMMA")).SetDouble(c.Summa);
                 s.ParamByName(QStringLiteral("TABLETYPE_ID")).SetInteger(c.TableType);
             });
        ++n.OtherRows;
    }
    // These rows have no ID column. The year is bound as text but the month as a number, following
    // the types of the fields.
    for (const TNbSmrIndex &i : base.SmrIndex) {
        Exec(q,
             QStringLiteral("insert into SMR_INDEX (ID_YEAR, ID_MONTH, TABLETYPE_ID, KOEFF) "
                            "values (:ID_YEAR, :ID_MONTH, :TABLETYPE_ID, :KOEFF)"),
             [&](TIBSQL &s) {
                 s.ParamByName(QStringLiteral("ID_YEAR")).SetString(i.Year);
                 s.ParamByName(QStringLiteral("ID_MONTH")).SetInteger(i.Month);
                 s.ParamByName(QStringLiteral("TABLETYPE_ID")).SetInteger(i.TableType);
                 s.ParamByName(QStringLiteral("KOEFF")).SetDouble(i.Koeff);
             });
        ++n.OtherRows;
    }
}

} // namespace

// Books keep the order they have in the base, and tables the order they have in their book. The
// scan passes over all books on each call, so the books of a family need not stand next to each
// other.
QByteArray MakeFamilyContents(const TNormBase &base, int tpBook)
{
    QString xml;
    // The writer fills a string, which has no byte encoding yet; the XML declaration is therefore
    // put in front by hand at the end.
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartElement(QStringLiteral("CONTENTS"));
    bool any = false;
    // Writes attributes, so it has to be called right after writeStartElement, before a child
    // element is opened or the element is closed.
    const auto position = [&](const TNbNames &names, const QString &code, int state, const QString &comment) {
        w.writeAttribute(QStringLiteral("NR"), names.Ru);
        w.writeAttribute(QStringLiteral("NU"), names.Ua);
        w.writeAttribute(QStringLiteral("OB"), TObosnovVEZ::MakeShortObosnov(code));
        // State 0 leaves out both attributes, the comment too. State 2 with the comment "<A>"
        // gives STATE="2" and STATE_COMMENT="{A}".
        if (state != 0) {
            w.writeAttribute(QStringLiteral("STATE"), QString::number(state));
            // The contents keep "<" and ">" of the comment as "{" and "}".
            QString c = comment;
            c.replace(u'<', u'{').replace(u'>', u'}');
            w.writeAttribute(QStringLiteral("STATE_COMMENT"), c);
        }
    };
    for (const TNbBook &b : base.Books) {
        if (b.TpBook != tpBook)
            continue;
        any = true;
        w.writeStartElement(QStringLiteral("SOSTAV"));
        // A book's code is first brought to its full form, because the position helper shortens
        // whatever it is given; table codes are handed over as they are.
        position(b.Name, TObosnovVEZ::MakeFullObosnov(b.Code), b.State, b.StateComment);
        for (const TNbTable &t : b.Tables) {
            w.writeStartElement(QStringLiteral("SOSTAV"));
            // The state is the table's own but the comment is the book's. A table with a state
            // other than 0 in a book of state 0 thus shows a comment that the book's own element
            // leaves out.
            position(t.Name, t.Code, t.State, b.StateComment);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    // Without a matching book the bare CONTENTS element is thrown away, and the empty result is
    // what WriteFamilies turns into NULL.
    if (!any)
        return QByteArray();
    // The encoding named in the declaration must agree with the conversion beside it; changing one
    // without the other would make the Cyrillic names unreadable to an XML parser.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n") + ToWin1251(xml) + '\n';
}

TNormBaseCounts WriteNormBase(TIBDatabase &db, const TNormBase &base, const TNormBaseProgress &progress)
{
    TNormBaseCounts n;
    TIBSQL q(db);
    TProgressCounter counter(progress, base.RateCount());
    try {
        WriteFamilies(q, base, n);
        for (const TNbBook &b : base.Books)
            WriteBook(q, b, n, counter);
        WriteCorrections(q, base, n);
        WriteTechParts(q, base, n);
        WriteNameTables(q, base, n);
        for (const auto &k : base.Koeffs) {
            // The coefficient pointer is dereferenced here, so the list must hold no empty
            // entries.
            InsertKoeffToBase(q, *k);
            ++n.Koeffs;
        }
        // Makes the rows lasting but keeps the transaction open, so that the same query can go on
        // with the index set.
        q.Transaction().CommitRetaining();
        // The mark of the current index set commits its steps itself.
        if (!base.CurrentIndexSet.isEmpty())
            SetDefaultIndexGroup(base.CurrentIndexSet, q);
        // Ends the transaction that the retaining commit left open, also when there is no current
        // index set to mark.
        q.Transaction().Commit();
    } catch (...) {
        // The exception may have come between opening and closing a statement, so the query is
        // closed before its transaction is rolled back.
        q.Close();
        // The failure can also strike when no transaction is active, and then there is nothing to
        // roll back.
        if (q.Transaction().InTransaction())
            q.Transaction().Rollback();
        throw;
    }
    return n;
}
