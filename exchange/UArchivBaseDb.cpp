// Writing archives from the normative database and restoring them into it.

#include "UArchivBase.h"

#include "IBSQL.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UJobStop.h"
#include "UKoeffBase.h"
#include "Win1251.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>

#include <optional>

namespace {

constexpr double ArchivMsPerDay = 86400000.0;

// The time left of a run, in days: what the done part took, scaled to
// what is left.
double ArchivTimeLeft(const QElapsedTimer &timer, int done, int total)
{
    // Nothing done yet would divide by zero, and nothing left needs no estimate; 0 means no time
    // in both cases.
    if (done <= 0 || done >= total)
        return 0;
    // With 10 of 40 items done in 30000 ms this is 30000 / 10 * 30 = 90000 ms, or about 0.00104
    // days. The conversion to double comes first, so the division keeps its fraction.
    return double(timer.elapsed()) / done * (total - done) / ArchivMsPerDay;
}

// The progress of a run, and its safe points: after each report the run's
// stop is asked, and a stop unwinds the run from there (EJobStopped).
class TArchivReporter {
public:
    // Both references are kept as references, so the progress function and the stop must outlive
    // the reporter.
    TArchivReporter(const TArchivProgress &progress, TJobStop &stop) : FProgress(progress), FStop(stop) {}
    void operator()(const QString &block, const QString &item = QString(), int maximum = 0, double timeLeft = 0,
                    int position = 0) const
    {
        if (FProgress)
            FProgress(block, item, maximum, timeLeft, position);
        // Asked after the display call, because that call may process the window message with
        // which the user asks to stop. Without a progress function the run shows nothing but can
        // still be stopped.
        FStop.Check();
    }
    // The labels emptied: no safe point (the run is over, or unwinding).
    void Clear() const
    {
        if (FProgress)
            FProgress(QString(), QString(), 0, 0, 0);
    }

private:
    const TArchivProgress &FProgress;
    TJobStop &FStop;
};

// Returns the first column of the first row, or 0 when there is no row. It reuses the query and
// leaves it closed, so a caller may not be stepping through q at the time. The binding runs after
// SetSQL, since the parameters belong to the new statement.
int ArchivCount(TIBSQL &q, const QString &sql, const std::function<void(TIBSQL &)> &bind)
{
    q.Close();
    q.SetSQL(sql);
    bind(q);
    q.ExecQuery();
    const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return n;
}

} // namespace

QStringList ArchivCorrectionPrefixes(const QStringList &books)
{
    QStringList prefixes = books;
    // Looks into the books given, not into the growing result, so an added prefix cannot bring in
    // another. For the books "1И" and "2" the result is "1И", "2", "00И0".
    const auto any = [&](const QString &part) {
        return std::any_of(books.begin(), books.end(), [&](const QString &b) { return b.contains(part); });
    };
    if (any(QStringLiteral("И")))
        prefixes << QStringLiteral("00И0");
    if (any(QStringLiteral("0К")))
        prefixes << QStringLiteral("00К0");
    if (any(QStringLiteral("ЗУ")))
        prefixes << QStringLiteral("0ЗУ0");
    if (any(QStringLiteral("ТК")))
        prefixes << QStringLiteral("0ТК0");
    return prefixes;
}

namespace {

// The bound lists of a correction: empty text means no bounds.
QStringList ArchivSplitBounds(const QString &text)
{
    // Splitting an empty text would give a list of one empty string, and the restore would store
    // it as a range.
    return text.isEmpty() ? QStringList() : text.split(u';');
}

// Keeps the order of first appearance in the list, while the set only speeds up the test. The two
// must be used as a pair from the start, or a value already in the list is added again.
void ArchivAppendOnce(QStringList &list, QSet<QString> &seen, const QString &value)
{
    if (!seen.contains(value)) {
        seen.insert(value);
        list.append(value);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Writing.

void TArchivBase::SaveArchive(const QString &workList, TIBSQL &query, QString &error, const TArchivProgress &progress,
                              TStream &target)
{
    // Each step reads rows with the query and packs them into its section between BeginCompress
    // and EndCompress; WriteArchive then writes all sections at once. As the target is touched
    // nowhere else, an error or a stop in a step leaves it as it was. The order matters for rates
    // and tables: the rates step collects the table codes that the tables step looks up.
    const TArchivReporter report(progress, Stop);
    error.clear();
    report(Tr(QStringLiteral("Начало архивации")));
    QStringList starts, ends;
    // The two lists run in parallel: the rates step takes entry r of both as the bounds of one
    // range.
    ReadObosnovDiap(workList, starts, ends);

    QStringList books, bookTypes;
    // When only rates are wanted the two lists stay empty. The technical parts step does not test
    // that option itself and relies on this to find no books.
    if (!IsSaveRascOnly) {
        QSet<QString> seenBooks, seenTypes;
        for (const QString &start : starts) {
            ArchivAppendOnce(books, seenBooks, TObosnovVEZ::GetBook(start));
            ArchivAppendOnce(bookTypes, seenTypes, QString::number(GetTPBook(start, true)));
        }
    }
    TIBSQL &q = query;
    TIBSQL q2(q.Database(), q.Transaction());

    // Corrections.
    if ((IsSavePopr == 1 || IsSavePopr == 2) && !IsSaveRascOnly) {
        report(Tr(QStringLiteral("Сохранение поправок")));
        const QStringList prefixes = IsSavePopr == 1 ? ArchivCorrectionPrefixes(books) : starts;
        int total = 0;
        for (const QString &prefix : prefixes)
            total += ArchivCount(q, QStringLiteral("select count(*) from POPR where CODE starting with :P"),
                                 [&](TIBSQL &s) { s.ParamByName(QStringLiteral("P")).SetString(prefix); });
        APoprs->BeginCompress();
        int written = 0;
        for (const QString &prefix : prefixes) {
            // The codes are gathered and the cursor closed before the first correction is loaded,
            // so no result set stays open across the loading, packing and reports.
            QStringList codes;
            q.Close();
            q.SetSQL(QStringLiteral("select CODE from POPR where CODE starting with :P order by CODE"));
            q.ParamByName(QStringLiteral("P")).SetString(prefix);
            q.ExecQuery();
            for (; !q.Eof(); q.Next())
                codes << q.Fields(0).AsString().trimmed();
            q.Close();
            for (const QString &code : codes) {
                TPopravka popr;
                popr.Clear();
                popr.LoadFromStreamBase(q2, code);
                // A correction without rate ranges loads nothing: there is
                // nothing to carry, and an item without a code could only
                // restore as a row without one.
                if (popr.Code.isEmpty())
                    continue;
                APoprs->SaveToStream(popr);
                ++written;
                report(Tr(QStringLiteral("Архивация поправок")), code, total, 0, written);
            }
        }
        report.Clear();
        APoprs->EndCompress();
        // In this mode the archive is complete with the corrections: it is written at once, and
        // the options for rates, books and coefficients have no effect.
        if (IsSavePopr == 2) {
            WriteArchive(target);
            return;
        }
    }

    // Book types.
    if (IsSaveRasc && !IsSaveRascOnly) {
        report(Tr(QStringLiteral("Архивация типов книг")));
        AListBooks->BeginCompress();
        for (int i = 0; i < bookTypes.size(); ++i) {
            q.Close();
            q.SetSQL(QStringLiteral("select TPBOOK, NAME, TCH, CHAPTER, CHAPTERUA from LISTBOOK where TPBOOK = :T"));
            q.ParamByName(QStringLiteral("T")).SetInteger(bookTypes[i].toInt());
            q.ExecQuery();
            // A type with no LISTBOOK row is left out without an error; the same holds for books
            // and tables below.
            if (!q.Eof()) {
                TArchivListBook item;
                item.tpBook = q.Fields(0).AsInteger();
                item.Name = q.Fields(1).AsString();
                item.tch = q.Fields(2).AsBytes();
                item.chapt_ru = q.Fields(3).AsBytes();
                item.chapt_ua = q.Fields(4).AsBytes();
                q.Close();
                // i counts from 0, so the maximum is the count less one: with 5 types the
                // positions run from 0 to 4. Corrections and rates count from 1 against the full
                // total.
                report(Tr(QStringLiteral("Архивация книг")), item.Name, int(bookTypes.size()) - 1, 0, i);
                AListBooks->SaveToStream(item);
            }
            q.Close();
        }
        AListBooks->EndCompress();
    }

    // Books.
    if ((IsSaveRasc || IsSaveTech) && !IsSaveRascOnly) {
        report(Tr(QStringLiteral("Архивация книг")));
        // Set on the section before its first item is packed. At restore the IsDeleteBook of each
        // item decides whether the rates and tables of an existing book are removed first.
        ABooks->IsSaveTch = IsSaveTech;
        ABooks->IsDeleteBook = IsDeleteBook;
        ABooks->BeginCompress();
        for (const QString &book : books) {
            q.Close();
            q.SetSQL(QStringLiteral("select TPBOOK, OBOSNOV, NAMEUA, NAMERU, STATE, STATE_COMMENT, BOOKTIP, TCH "
                                    "from BOOK where OBOSNOV = :O"));
            q.ParamByName(QStringLiteral("O")).SetString(book);
            q.ExecQuery();
            if (!q.Eof()) {
                TArchivBook item;
                item.tpBook = q.Fields(0).AsInteger();
                item.Obosnov = q.Fields(1).AsString().trimmed();
                item.NameUa = q.Fields(2).AsString();
                item.NameRu = q.Fields(3).AsString();
                item.state = q.Fields(4).AsInteger();
                item.state_comment = q.Fields(5).AsString();
                item.BookTip = q.Fields(6).AsString().trimmed();
                item.tch = q.Fields(7).AsBytes();
                q.Close();
                report(Tr(QStringLiteral("Архивация книг")), book);
                ABooks->SaveToStream(item);
            }
            q.Close();
        }
        ABooks->EndCompress();
    }

    // Technical parts.
    if (IsSaveTech) {
        report(Tr(QStringLiteral("Подготовка к архивации техчастей")));
        QList<int> codes;
        for (const QString &book : books) {
            q.Close();
            // The distinct holds within one book, so a part linked to two books of the list is
            // packed twice. The restore deletes and inserts by code, so the second copy just
            // replaces the first.
            q.SetSQL(QStringLiteral("select distinct CODETCH from TCHLINK where OBOSNOV1 starting with :B"));
            q.ParamByName(QStringLiteral("B")).SetString(book);
            q.ExecQuery();
            for (; !q.Eof(); q.Next())
                codes << q.Fields(0).AsInteger();
            q.Close();
        }
        ATchHtmls->BeginCompress();
        for (int i = 0; i < codes.size(); ++i) {
            report(Tr(QStringLiteral("Архивация техчастей")), QString(), int(codes.size()) - 1, 0, i);
            TArchivTchHtml item;
            q.Close();
            // The join is not limited to the books of the work list: every link of the part is
            // taken, because the restore deletes all links of that part and puts back only those
            // in the item.
            q.SetSQL(QStringLiteral("select t.CODE, t.TCHTYPE, t.DATA, l.OBOSNOV1, l.OBOSNOV2 from TCH t "
                                    "join TCHLINK l on l.CODETCH = t.CODE where t.CODE = :C"));
            q.ParamByName(QStringLiteral("C")).SetInteger(codes[i]);
            q.ExecQuery();
            for (bool first = true; !q.Eof(); q.Next(), first = false) {
                // There is one row per link with the part's own columns repeated, so those are
                // read from the first row only. A part with three links gives three rows, one code
                // and three pairs of bounds.
                if (first) {
                    item.Code = q.Fields(0).AsInteger();
                    item.TchType = q.Fields(1).AsInteger();
                    item.Data = q.Fields(2).AsBytes();
                }
                item.stlObosnov1 << q.Fields(3).AsString().trimmed();
                item.stlObosnov2 << q.Fields(4).AsString().trimmed();
            }
            q.Close();
            ATchHtmls->SaveToStream(item);
            report(Tr(QStringLiteral("Архивация техчастей")), QString::number(codes[i]), int(codes.size()) - 1, 0, i);
        }
        ATchHtmls->EndCompress();
    }

    // Rates.
    QStringList tables;
    // With IsSaveRascOnly this is the one step that packs items, even when IsSaveRasc is off.
    if (IsSaveRasc || IsSaveRascOnly) {
        const QString block = Tr(QStringLiteral("Архивация расценок"));
        report(block);
        int total = 0;
        // The total feeds the progress and the time left. Both bounds of a range are included. A
        // rate that lies in two ranges is counted and packed twice, and at restore the later copy
        // updates the row of the earlier one.
        for (qsizetype r = 0; r < starts.size(); ++r)
            total += ArchivCount(q, QStringLiteral("select count(*) from RASC where OBOSNOV between :S and :E"),
                                 [&](TIBSQL &s) {
                                     s.ParamByName(QStringLiteral("S")).SetString(starts[r]);
                                     s.ParamByName(QStringLiteral("E")).SetString(ends[r]);
                                 });
        QElapsedTimer timer;
        timer.start();
        QSet<QString> seenTables;
        ARascs->BeginCompress();
        ARascsObs->BeginCompress();
        ARascsN2->BeginCompress();
        int written = 0;
        for (qsizetype r = 0; r < starts.size(); ++r) {
            q.Close();
            q.SetSQL(QStringLiteral("select OBOSNOV, RS, CT, STATE from RASC where OBOSNOV between :S and :E "
                                    "order by OBOSNOV"));
            q.ParamByName(QStringLiteral("S")).SetString(starts[r]);
            q.ParamByName(QStringLiteral("E")).SetString(ends[r]);
            q.ExecQuery();
            for (; !q.Eof(); q.Next()) {
                const QString obosnov = q.Fields(0).AsString().trimmed();
                const int tpBook = TObosnovVEZ::GetTPBook(obosnov);
                // The class is chosen by the same tpBook test as the section further down. The
                // static_cast there checks nothing, so a new type has to be added in both places,
                // or a record would be treated as a class it is not.
                std::unique_ptr<TIBRascenkaParent> record;
                if (tpBook == 5)
                    record = std::make_unique<TIBRascenkaObserve>();
                else if (tpBook == 6)
                    record = std::make_unique<TIBRascenkaKonstMetal>();
                else
                    record = std::make_unique<TIBRascenkaUa>();
                record->ClearRasc();
                if (!q.Fields(2).IsNull())
                    record->CT = q.Fields(2).AsInteger();
                record->setObosnov(obosnov);
                record->State = static_cast<TSbornikState>(q.Fields(3).AsInteger());
                const QByteArray rs = q.Fields(1).AsBytes();
                // A row without a stored body is still archived, with its code, CT and state but
                // nothing parsed.
                if (!rs.isEmpty()) {
                    TMemoryStream s(rs);
                    record->LoadFromStreamV7(s, true);
                }
                if (tpBook == 5)
                    ARascsObs->SaveToStream(static_cast<TIBRascenkaObserve &>(*record));
                else if (tpBook == 6)
                    ARascsN2->SaveToStream(static_cast<TIBRascenkaKonstMetal &>(*record));
                else
                    ARascs->SaveToStream(static_cast<TIBRascenkaUa &>(*record));
                ++written;
                const double left = ArchivTimeLeft(timer, written, total);
                report(block, record->getObosnov(), total, left, written);
                ArchivAppendOnce(tables, seenTables, TObosnovVEZ::GetRascBookTable(obosnov));
            }
            q.Close();
        }
        ARascs->EndCompress();
        ARascsObs->EndCompress();
        ARascsN2->EndCompress();
    }

    // Tables.
    if (IsSaveRasc && !IsSaveRascOnly) {
        report(Tr(QStringLiteral("Архивация таблиц")));
        ATables->BeginCompress();
        // Only tables with at least one archived rate are in this list. A short code is filled up
        // with zeros on the right before the lookup: were FullLength 8, "12A3" would become
        // "12A30000".
        for (const QString &table : tables) {
            // TABLES keeps the table's full basis code.
            const QString code = table.leftJustified(TObosnovVEZ::FullLength, QLatin1Char('0'));
            q.Close();
            q.SetSQL(QStringLiteral("select TPTABLE, OBOSNOV, NAMERU, NAMEUA, STATE from TABLES where OBOSNOV = :O"));
            q.ParamByName(QStringLiteral("O")).SetString(code);
            q.ExecQuery();
            if (!q.Eof()) {
                TArchivTable item;
                item.tpTable = q.Fields(0).AsInteger();
                item.Obosnov = q.Fields(1).AsString().trimmed();
                item.NameRu = q.Fields(2).AsString();
                item.NameUa = q.Fields(3).AsString();
                item.state = q.Fields(4).AsInteger();
                q.Close();
                report(Tr(QStringLiteral("Архивация таблиц")), code);
                ATables->SaveToStream(item);
            }
            q.Close();
        }
        ATables->EndCompress();
    }
    report.Clear();

    // Normative coefficients.
    if (IsSaveKoeffs && !IsSaveRascOnly) {
        report(Tr(QStringLiteral("Сохранение коэффициентов")));
        AKoeffs->BeginCompress();
        q.Close();
        // Not tied to the work list: all coefficients in state 0 go in, save for kinds 0 and 1.
        q.SetSQL(QStringLiteral("select CODE, CODEPAR, KIND, LISTSB, NUM, INFO from KOEFF "
                                "where STATE = 0 and KIND <> 0 and KIND <> 1 order by CODE"));
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            // The object is made from the current row and then has the columns below set on it
            // from the same row, so q must not move or close in between.
            std::unique_ptr<TKoefficent> k = CreateKoeffFromBase(q);
            k->Code = q.FieldByName(QStringLiteral("CODE")).AsString().trimmed();
            k->CodeParent = q.FieldByName(QStringLiteral("CODEPAR")).AsString().trimmed();
            k->BaseKind = q.FieldByName(QStringLiteral("KIND")).AsInteger();
            k->ListSb = q.FieldByName(QStringLiteral("LISTSB")).AsString();
            k->Num = q.FieldByName(QStringLiteral("NUM")).AsInteger();
            if (!k->ListSb.trimmed().isEmpty())
                k->Level = 1000;
            AKoeffs->SaveToStream(*k);
        }
        q.Close();
        AKoeffs->EndCompress();
        report.Clear();
    }

    // No report stands between the last item and this call, so a stop can no longer cut the
    // writing short.
    WriteArchive(target);
}

// ---------------------------------------------------------------------------
// Restoring.

void TArchivBase::DeleteBook(TIBSQL &query, const QString &book)
{
    // The statement folds the stored code to upper case, so the given one has to be folded too.
    // Every row whose code begins with it goes, so the caller has to pass a whole, non-empty book
    // code.
    const QString prefix = UpperWin1251(book);
    for (const char *table : {"RASC", "TABLES"}) {
        query.Close();
        query.SetSQL(QStringLiteral("delete from %1 where upper(OBOSNOV) starting with :B").arg(QLatin1String(table)));
        query.ParamByName(QStringLiteral("B")).SetString(prefix);
        query.ExecQuery();
        query.Close();
    }
}

namespace {

// Writes a rate record into its RASC row, adding the row when there is
// none. The basis codes already there are read once, so that a new row
// costs one statement; the statements stay prepared from one record to the
// next.
class TArchivRascWriter {
public:
    TArchivRascWriter(TIBDatabase &db, TIBTransaction &tr) : FUpdate(db, tr), FInsert(db, tr)
    {
        // Reads all codes of RASC before the first write. Rows deleted or added later by other
        // statements are not noticed, so the writer has to be made after the last step that
        // deletes rates.
        TIBSQL codes(db, tr);
        codes.SetSQL(QStringLiteral("select OBOSNOV from RASC"));
        codes.ExecQuery();
        for (; !codes.Eof(); codes.Next())
            FExisting.insert(codes.Fields(0).AsString().trimmed());
        codes.Close();
        // Both statements use the same six parameter names, so Write can bind whichever it picks
        // with one set of lines.
        FUpdate.SetSQL(QStringLiteral("update RASC set RS = :RS, CT = :CT, SEARCHNAME = :SEARCHNAME, "
                                      "SEARCHNAMEUA = :SEARCHNAMEUA, STATE = :STATE where OBOSNOV = :OBOSNOV"));
        FInsert.SetSQL(QStringLiteral("insert into RASC (OBOSNOV, RS, CT, SEARCHNAME, SEARCHNAMEUA, STATE) "
                                      "values (:OBOSNOV, :RS, :CT, :SEARCHNAME, :SEARCHNAMEUA, :STATE)"));
    }

    void Write(TIBRascenkaParent &record, const QString &searchName, const QString &searchNameUa)
    {
        const QByteArray rs = IBRascToBlob(record);
        const QString code = record.FObosnov.trimmed();
        const bool exists = FExisting.contains(code);
        TIBSQL &s = exists ? FUpdate : FInsert;
        s.ParamByName(QStringLiteral("OBOSNOV")).SetString(code);
        s.ParamByName(QStringLiteral("RS")).SetBytes(rs);
        s.ParamByName(QStringLiteral("CT")).SetInteger(record.CT);
        s.ParamByName(QStringLiteral("SEARCHNAME")).SetString(searchName);
        s.ParamByName(QStringLiteral("SEARCHNAMEUA")).SetString(searchNameUa);
        s.ParamByName(QStringLiteral("STATE")).SetInteger(record.State);
        s.ExecQuery();
        s.Close();
        // A code that comes a second time in the archive now takes the update; without this it
        // would be inserted again.
        FExisting.insert(code);
    }

private:
    TIBSQL FUpdate;
    TIBSQL FInsert;
    QSet<QString> FExisting;
};

bool ArchivRowExists(TIBSQL &q, const QString &sql, const std::function<void(TIBSQL &)> &bind)
{
    return ArchivCount(q, sql, bind) > 0;
}

// Runs one statement that returns no rows and leaves q closed for the next one. As with
// ArchivCount, an open cursor on q is lost.
void ArchivExec(TIBSQL &q, const QString &sql, const std::function<void(TIBSQL &)> &bind)
{
    q.Close();
    q.SetSQL(sql);
    bind(q);
    q.ExecQuery();
    q.Close();
}

// A blob parameter: NULL for no bytes.
void ArchivSetBlob(TIBSQL &q, const char *name, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        q.ParamByName(QString::fromLatin1(name)).SetNull();
    else
        q.ParamByName(QString::fromLatin1(name)).SetBytes(bytes);
}

// Reads every item of a section, one at a time.
template <typename Item, typename Section, typename Use>
void ArchivEachItem(Section &section, Use use)
{
    section.BeginDeCompress();
    for (int32_t i = 0; i < section.FCount; ++i) {
        // A new item in every round, so nothing of the previous one carries over into a field that
        // the next does not fill.
        Item item;
        // Settled at compile time: types with a Clear start from their cleared state, the others
        // from what their constructor gives.
        if constexpr (requires { item.Clear(); })
            item.Clear();
        section.LoadFromStream(item);
        use(item, i);
    }
    section.EndDeCompress();
}

// The paired bound lists of a correction. The writer always pairs them;
// uneven lists cannot be paired, and a correction without a code cannot be
// stored: both mean a damaged archive.
void ArchivPairedBounds(const TPopravka &p, QStringList &low, QStringList &high)
{
    // Entry n of one list belongs to entry n of the other: "A;B" with "C;D" gives the ranges A to
    // C and B to D, while "A;B" with "C" is refused. Two empty texts pass and mean a correction
    // with no ranges.
    low = ArchivSplitBounds(p.Obosnov1);
    high = ArchivSplitBounds(p.Obosnov2);
    if (low.size() != high.size() || p.Code.trimmed().isEmpty())
        throw EArchivBaseDamaged(ArchivDamagedText());
}

} // namespace

// Goes through ArchivEachItem with the same item classes as LoadArchive, so both unpack the
// sections in the same way. The callbacks are empty because the reading itself is the test;
// corrections also go through ArchivPairedBounds, which can refuse an item that unpacked without
// trouble. The sections must have been filled first, as by ReadArchive.
void TArchivBase::CheckItems()
{
    ArchivEachItem<TArchivListBook>(*AListBooks, [](TArchivListBook &, int) {});
    ArchivEachItem<TArchivBook>(*ABooks, [](TArchivBook &, int) {});
    ArchivEachItem<TArchivTchHtml>(*ATchHtmls, [](TArchivTchHtml &, int) {});
    ArchivEachItem<TArchivTable>(*ATables, [](TArchivTable &, int) {});
    ArchivEachItem<TIBRascenkaUa>(*ARascs, [](TIBRascenkaUa &, int) {});
    ArchivEachItem<TIBRascenkaKonstMetal>(*ARascsN2, [](TIBRascenkaKonstMetal &, int) {});
    ArchivEachItem<TIBRascenkaObserve>(*ARascsObs, [](TIBRascenkaObserve &, int) {});
    ArchivEachItem<TKoefficent>(*AKoeffs, [](TKoefficent &, int) {});
    ArchivEachItem<TPopravka>(*APoprs, [](TPopravka &p, int) {
        QStringList low, high;
        ArchivPairedBounds(p, low, high);
    });
}

bool TArchivBase::LoadArchive(TIBSQL &query, TStream &source, QString &error, const TArchivProgress &progress,
                              TIBTransaction *into)
{
    // Reads the whole archive into the sections first, then writes them step by step inside one
    // transaction. Books come before tables and rates, since a book may first have its old rates
    // and tables deleted. A stop or an error in a step leaves through the handler at the end,
    // before anything is committed.
    const TArchivReporter report(progress, Stop);
    report(Tr(QStringLiteral("Инициализация архива")));
    // Header and body are read before a transaction is opened, so a refused header or a body that
    // fails its checks never reaches the database.
    if (!ReadArchive(source, error)) {
        report.Clear();
        return false;
    }
    TIBDatabase &db = query.Database();
    TIBTransaction own(db);
    TIBTransaction &tr = into ? *into : own;
    // A transaction of the caller may already be running with work in it; that one is joined as it
    // is.
    if (!tr.InTransaction())
        tr.StartTransaction();
    // Left without Done (an error) it rolls the caller's transaction back,
    // or leaves that to the caller's own whole change.
    std::optional<TIBWholeChange> part;
    if (into)
        part.emplace(*into);
    try {
        // Declared inside the try, so this query and the rate writer are gone before the handler
        // rolls back.
        TIBSQL q(db, tr);

        // Book types.
        report(Tr(QStringLiteral("Загрузка типов книг")));
        // Types are matched by TPBOOK: a known one is updated, an unknown one added, and types
        // absent from the archive stay as they are.
        ArchivEachItem<TArchivListBook>(*AListBooks, [&](TArchivListBook &item, int i) {
            const bool exists =
                ArchivRowExists(q, QStringLiteral("select count(*) from LISTBOOK where TPBOOK = :T"),
                                [&](TIBSQL &s) { s.ParamByName(QStringLiteral("T")).SetInteger(item.tpBook); });
            ArchivExec(q,
                       exists ? QStringLiteral("update LISTBOOK set NAME = :NAME, CHAPTER = :CHAPTER, "
                                               "CHAPTERUA = :CHAPTERUA, TCH = :TCH where TPBOOK = :T")
                              : QStringLiteral("insert into LISTBOOK (TPBOOK, NAME, CHAPTER, CHAPTERUA, TCH) "
                                               "values (:T, :NAME, :CHAPTER, :CHAPTERUA, :TCH)"),
                       [&](TIBSQL &s) {
                           s.ParamByName(QStringLiteral("T")).SetInteger(item.tpBook);
                           s.ParamByName(QStringLiteral("NAME")).SetString(item.Name.trimmed());
                           ArchivSetBlob(s, "CHAPTER", item.chapt_ru);
                           ArchivSetBlob(s, "CHAPTERUA", item.chapt_ua);
                           ArchivSetBlob(s, "TCH", item.tch);
                       });
            report(Tr(QStringLiteral("Загрузка типов книг")), item.Name, AListBooks->FCount - 1, 0, i);
        });

        // Books.
        report(Tr(QStringLiteral("Загрузка книг")));
        ArchivEachItem<TArchivBook>(*ABooks, [&](TArchivBook &item, int i) {
            const QString code = item.Obosnov.trimmed();
            const bool exists =
                ArchivRowExists(q, QStringLiteral("select count(*) from BOOK where OBOSNOV = :O"),
                                [&](TIBSQL &s) { s.ParamByName(QStringLiteral("O")).SetString(code); });
            // An item without technical text leaves the column out of the statement, so the text
            // already stored for the book survives; binding null would erase it.
            const QString tch = item.tch.isEmpty() ? QString() : QStringLiteral(", TCH = :TCH");
            QString sql;
            if (!exists) {
                sql = item.tch.isEmpty()
                          ? QStringLiteral("insert into BOOK (TPBOOK, OBOSNOV, NAMERU, NAMEUA, STATE, STATE_COMMENT, "
                                           "BOOKTIP) values (:T, :O, :NAMERU, :NAMEUA, :STATE, :SC, :BT)")
                          : QStringLiteral("insert into BOOK (TPBOOK, OBOSNOV, NAMERU, NAMEUA, STATE, STATE_COMMENT, "
                                           "BOOKTIP, TCH) values (:T, :O, :NAMERU, :NAMEUA, :STATE, :SC, :BT, :TCH)");
            } else {
                // Old rates and tables go only when the book exists and the archive asks for it.
                // The archive's own tables and rates are written by later steps; if this ran after
                // them it would delete them again.
                if (item.IsDeleteBook)
                    DeleteBook(q, code);
                sql = QStringLiteral("update BOOK set NAMERU = :NAMERU, NAMEUA = :NAMEUA, STATE = :STATE, "
                                     "STATE_COMMENT = :SC, BOOKTIP = :BT") +
                      tch + QStringLiteral(" where OBOSNOV = :O and TPBOOK = :T");
            }
            ArchivExec(q, sql, [&](TIBSQL &s) {
                s.ParamByName(QStringLiteral("T")).SetInteger(item.tpBook);
                s.ParamByName(QStringLiteral("O")).SetString(code);
                s.ParamByName(QStringLiteral("NAMERU")).SetString(item.NameRu);
                s.ParamByName(QStringLiteral("NAMEUA")).SetString(item.NameUa);
                s.ParamByName(QStringLiteral("STATE")).SetInteger(item.state);
                s.ParamByName(QStringLiteral("SC")).SetString(item.state_comment);
                s.ParamByName(QStringLiteral("BT")).SetString(item.BookTip);
                // Same test as in the choice of the statement, because :TCH appears in its text
                // only then.
                if (!item.tch.isEmpty())
                    s.ParamByName(QStringLiteral("TCH")).SetBytes(item.tch);
            });
            report(Tr(QStringLiteral("Загрузка книг")), code, ABooks->FCount - 1, 0, i);
        });

        // Technical parts.
        report(Tr(QStringLiteral("Загрузка техчастей")));
        ArchivEachItem<TArchivTchHtml>(*ATchHtmls, [&](TArchivTchHtml &item, int i) {
            const auto code = [&](TIBSQL &s) { s.ParamByName(QStringLiteral("C")).SetInteger(item.Code); };
            // A part is replaced as a whole: its row and then its links are deleted by code and
            // written anew, so a link missing from the archive does not survive.
            ArchivExec(q, QStringLiteral("delete from TCH where CODE = :C"), code);
            ArchivExec(q, QStringLiteral("insert into TCH (CODE, TCHTYPE, DATA) values (:C, :TT, :DATA)"),
                       [&](TIBSQL &s) {
                           code(s);
                           s.ParamByName(QStringLiteral("TT")).SetInteger(item.TchType);
                           ArchivSetBlob(s, "DATA", item.Data);
                       });
            ArchivExec(q, QStringLiteral("delete from TCHLINK where CODETCH = :C"), code);
            // Stops at the shorter list so that both indexes stay in range: 3 entries in one and 2
            // in the other give 2 links.
            const qsizetype links = std::min(item.stlObosnov1.size(), item.stlObosnov2.size());
            for (qsizetype l = 0; l < links; ++l)
                ArchivExec(q,
                           QStringLiteral("insert into TCHLINK (CODETCH, OBOSNOV1, OBOSNOV2) values (:C, :O1, :O2)"),
                           [&](TIBSQL &s) {
                               code(s);
                               s.ParamByName(QStringLiteral("O1")).SetString(item.stlObosnov1[l]);
                               s.ParamByName(QStringLiteral("O2")).SetString(item.stlObosnov2[l]);
                           });
            report(Tr(QStringLiteral("Загрузка техчастей")), QString::number(item.Code), ATchHtmls->FCount - 1, 0, i);
        });

        // Tables.
        report(Tr(QStringLiteral("Загрузка таблиц")));
        ArchivEachItem<TArchivTable>(*ATables, [&](TArchivTable &item, int i) {
            const QString code = item.Obosnov.trimmed();
            const bool exists =
                ArchivRowExists(q, QStringLiteral("select count(*) from TABLES where OBOSNOV = :O"),
                                [&](TIBSQL &s) { s.ParamByName(QStringLiteral("O")).SetString(code); });
            ArchivExec(q,
                       exists ? QStringLiteral("update TABLES set TPTABLE = :T, NAMERU = :NAMERU, NAMEUA = :NAMEUA, "
                                               "STATE = :STATE where OBOSNOV = :O")
                              : QStringLiteral("insert into TABLES (TPTABLE, OBOSNOV, NAMERU, NAMEUA, STATE) "
                                               "values (:T, :O, :NAMERU, :NAMEUA, :STATE)"),
                       [&](TIBSQL &s) {
                           s.ParamByName(QStringLiteral("T")).SetInteger(item.tpTable);
                           s.ParamByName(QStringLiteral("O")).SetString(code);
                           s.ParamByName(QStringLiteral("NAMERU")).SetString(item.NameRu);
                           s.ParamByName(QStringLiteral("NAMEUA")).SetString(item.NameUa);
                           s.ParamByName(QStringLiteral("STATE")).SetInteger(item.state);
                       });
            report(Tr(QStringLiteral("Загрузка таблиц")), code, ATables->FCount - 1, 0, i);
        });

        // Rates of the three kinds.
        const QString rates = Tr(QStringLiteral("Загрузка расценок"));
        report(rates);
        // Made only now, after the books step: a writer made earlier would still know codes that
        // DeleteBook removed, and its updates would find no row, so those rates would be lost
        // without an error.
        TArchivRascWriter writer(db, tr);
        QElapsedTimer timer;
        timer.start();
        ArchivEachItem<TIBRascenkaUa>(*ARascs, [&](TIBRascenkaUa &r, int i) {
            writer.Write(r, GetSearchName(r.GetName(0)), GetSearchName(r.GetName(1)));
            report(rates, r.getObosnov(), ARascs->FCount - 1, ArchivTimeLeft(timer, i + 1, ARascs->FCount), i);
        });
        // The estimate assumes one pace from the start of the timer, so the second kind is timed
        // on its own.
        timer.restart();
        ArchivEachItem<TIBRascenkaKonstMetal>(*ARascsN2, [&](TIBRascenkaKonstMetal &r, int i) {
            writer.Write(r, GetSearchName(r.GetName(0)), GetSearchName(r.GetName(1)));
            report(rates, r.GetObosnovShort(), ARascsN2->FCount - 1, ArchivTimeLeft(timer, i + 1, ARascsN2->FCount), i);
        });
        // Inspection rates are searched by their Ukrainian name.
        ArchivEachItem<TIBRascenkaObserve>(*ARascsObs, [&](TIBRascenkaObserve &r, int i) {
            const QString search = GetSearchName(r.GetName(1));
            writer.Write(r, search, search);
            report(rates, r.getObosnov(), ARascsObs->FCount - 1, 0, i);
        });

        // Normative coefficients.
        report(Tr(QStringLiteral("Загрузка коэффициентов")));
        ArchivEachItem<TKoefficent>(*AKoeffs, [&](TKoefficent &k, int) {
            TMemoryStream info;
            // INFO receives the coefficient's own stream, while code, parent, kind, list and
            // number also go into columns of their own, which SaveArchive sets on the object
            // again.
            k.SaveToStream(info);
            const QString code = k.Code.trimmed();
            const bool exists =
                ArchivRowExists(q, QStringLiteral("select count(*) from KOEFF where CODE = :CODE"),
                                [&](TIBSQL &s) { s.ParamByName(QStringLiteral("CODE")).SetString(code); });
            ArchivExec(q,
                       exists ? QStringLiteral("update KOEFF set OBOSNOV = :OBOSNOV, KIND = :KIND, CODEPAR = :CODEPAR, "
                                               "INFO = :INFO, LISTSB = :LISTSB, NUM = :NUM, STATE = 0 where CODE = :CODE")
                              : QStringLiteral("insert into KOEFF (CODE, CODEPAR, OBOSNOV, KIND, STATE, INFO, LISTSB, NUM) "
                                               "values (:CODE, :CODEPAR, :OBOSNOV, :KIND, 0, :INFO, :LISTSB, :NUM)"),
                       [&](TIBSQL &s) {
                           s.ParamByName(QStringLiteral("CODE")).SetString(code);
                           s.ParamByName(QStringLiteral("CODEPAR")).SetString(k.CodeParent.trimmed());
                           s.ParamByName(QStringLiteral("OBOSNOV")).SetString(k.Sbornik.trimmed());
                           s.ParamByName(QStringLiteral("KIND")).SetInteger(k.BaseKind);
                           s.ParamByName(QStringLiteral("INFO")).SetBytes(info.Bytes());
                           s.ParamByName(QStringLiteral("LISTSB")).SetString(k.ListSb.trimmed());
                           s.ParamByName(QStringLiteral("NUM")).SetInteger(k.Num);
                       });
        });

        // Corrections.
        report(Tr(QStringLiteral("Загрузка поправок")));
        ArchivEachItem<TPopravka>(*APoprs, [&](TPopravka &p, int i) {
            QStringList low, high;
            // Checked before the first statement for this correction, so a bad item raises with
            // its old rows still untouched.
            ArchivPairedBounds(p, low, high);
            const QString code = p.Code.trimmed();
            TMemoryStream pr;
            p.SaveToStreamBase(pr);
            const auto bindCode = [&](TIBSQL &s) { s.ParamByName(QStringLiteral("CODE")).SetString(code); };
            // The correction is replaced, not merged: its row and all its ranges are deleted, so
            // ranges that the archive no longer has disappear here too.
            ArchivExec(q, QStringLiteral("delete from POPR where CODE = :CODE"), bindCode);
            ArchivExec(q, QStringLiteral("delete from POPRLINK where CODEPOPR = :CODE"), bindCode);
            ArchivExec(q, QStringLiteral("insert into POPR (CODE, PR) values (:CODE, :PR)"), [&](TIBSQL &s) {
                bindCode(s);
                s.ParamByName(QStringLiteral("PR")).SetBytes(pr.Bytes());
            });
            for (qsizetype l = 0; l < low.size(); ++l) {
                const auto bindLink = [&](TIBSQL &s) {
                    bindCode(s);
                    s.ParamByName(QStringLiteral("O1")).SetString(low[l]);
                    s.ParamByName(QStringLiteral("O2")).SetString(high[l]);
                };
                // The older links are gone already, so this can only meet a pair written a moment
                // ago. It keeps a range that the lists name twice, such as "A;A" with "B;B", down
                // to one row.
                ArchivExec(q,
                           QStringLiteral("delete from POPRLINK where CODEPOPR = :CODE and OBOSNOV1 = :O1 "
                                          "and OBOSNOV2 = :O2"),
                           bindLink);
                ArchivExec(q,
                           QStringLiteral("insert into POPRLINK (OBOSNOV1, OBOSNOV2, CODEPOPR) values (:O1, :O2, :CODE)"),
                           bindLink);
            }
            report(Tr(QStringLiteral("Загрузка поправок")), code, APoprs->FCount - 1, 0, i);
        });
        // Only clears the display and asks for no stop, so a restore that has written its last
        // item is no longer abandoned on request.
        report.Clear();
        // This ends the try: an exception before it leaves the work uncommitted. With a caller's
        // transaction the part is only marked as done, and the commit is left to the whole change.
        if (part)
            part->Done();
        else
            own.Commit();
    } catch (...) {
        // All or nothing: a damaged archive leaves no half book behind.
        if (!part)
            own.Drop();
        // Clear and not a report: a report would ask the stop again and could raise EJobStopped in
        // place of the error being handled.
        report.Clear();
        throw;
    }
    return true;
}
