/*
 * Reads families, books, tables and rates from the normative database and turns them into the
 * rows, cell texts and pages that the window shows. The readers share the caller's query object:
 * each closes it, sets its own statement, copies the rows out and closes it again, so none may run
 * while another result is still being read. Codes are brought to a full form made of groups of
 * four characters, and prefixes of that form tie books, tables and rates together. A table without
 * rates is represented by a placeholder record, recognised by its blank basis code, which the cell
 * and favourites functions treat apart.
 */
#include "UEditDBData.h"

#include "IBSQL.h"
#include "StrUtilsQV.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UdmSearch.h"
#include "Win1251.h"

#include <algorithm>

namespace {

const QString fmtRasc = QStringLiteral("#0.00#####");

QString HiddenFilter(bool showHidden)
{
    // The text begins with "and", so it can only follow an existing where clause. The null test is
    // needed because in SQL a null STATE compared with 1 is not true, and such rows would vanish.
    // State 2 is still shown.
    return showHidden ? QString() : QStringLiteral(" and (STATE is null or STATE <> 1)");
}

TSbornikState StateOf(int value)
{
    // Any value other than 1 and 2 counts as enabled.
    return value == 1 ? ssDeleted : value == 2 ? ssPartDeleted : ssEnable;
}

bool In(int value, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), value) != list.end(); }

} // namespace

std::vector<TFamilyRow> ReadFamilies(TIBSQL &q)
{
    std::vector<TFamilyRow> rows;
    q.Close();
    // The distinct applies to number and both names together, so rows are folded only when all
    // three agree.
    q.SetSQL(QStringLiteral("select distinct NAME, TPBOOK, NAMEUA from LISTBOOK order by TPBOOK"));
    q.ExecQuery();
    while (!q.Eof()) {
        TFamilyRow r;
        r.TpBook = q.FieldByName(QStringLiteral("TPBOOK")).AsInteger();
        r.Name[0] = q.FieldByName(QStringLiteral("NAME")).AsString().trimmed();
        r.Name[1] = q.FieldByName(QStringLiteral("NAMEUA")).AsString().trimmed();
        rows.push_back(std::move(r));
        q.Next();
    }
    q.Close();
    return rows;
}

std::vector<TBookRow> ReadBooks(TIBSQL &q, int tpBook, bool showHidden)
{
    std::vector<TBookRow> rows;
    q.Close();
    q.SetSQL(QStringLiteral("select TPBOOK, OBOSNOV, NAMERU, NAMEUA, STATE, STATE_COMMENT from BOOK "
                            "where TPBOOK = :TPBOOK")
             + HiddenFilter(showHidden) + QStringLiteral(" order by OBOSNOV"));
    q.ParamByName(QStringLiteral("TPBOOK")).SetInteger(tpBook);
    q.ExecQuery();
    while (!q.Eof()) {
        auto info = std::make_unique<TSbornikInfo>();
        info->tpbook = q.FieldByName(QStringLiteral("TPBOOK")).AsInteger();
        // The stored code is made full first; the book code and the "№" text are both derived from
        // that full form.
        info->obosnov_full = TObosnovVEZ::MakeFullObosnov(q.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed());
        info->FShifr = TObosnovVEZ::GetBook(info->obosnov_full);
        info->Name[0] = q.FieldByName(QStringLiteral("NAMERU")).AsString();
        info->Name[1] = q.FieldByName(QStringLiteral("NAMEUA")).AsString();
        info->State = StateOf(q.FieldByName(QStringLiteral("STATE")).AsInteger());
        info->State_Comment = q.FieldByName(QStringLiteral("STATE_COMMENT")).AsString();
        TBookRow row;
        row.Num = TObosnovVEZ::ClearPriorZero(info->obosnov_full);
        row.Info = std::move(info);
        rows.push_back(std::move(row));
        q.Next();
    }
    q.Close();
    // The statement orders by the text of the code, which need not be the order of the book
    // numbers, so the rows are sorted again by "№". The stable sort keeps the statement's order
    // for books that compare equal.
    std::stable_sort(rows.begin(), rows.end(), [](const TBookRow &a, const TBookRow &b) {
        return TObosnovVEZ::CompareBook(a.Num, b.Num) < 0;
    });
    return rows;
}

std::vector<std::unique_ptr<TSbornikInfo>> ReadTables(TIBSQL &q, const QString &bookPart, bool showHidden)
{
    std::vector<std::unique_ptr<TSbornikInfo>> rows;
    q.Close();
    q.SetSQL(QStringLiteral("select TPTABLE, OBOSNOV, NAMERU, NAMEUA, STATE from TABLES where OBOSNOV like :P")
             + HiddenFilter(showHidden) + QStringLiteral(" order by OBOSNOV"));
    // The book part is bound as the start of the code, so it has to be in the padded form in which
    // the table codes are stored.
    q.ParamByName(QStringLiteral("P")).SetString(bookPart + QLatin1Char('%'));
    q.ExecQuery();
    while (!q.Eof()) {
        auto info = std::make_unique<TSbornikInfo>();
        info->obosnov_full = q.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed();
        info->FShifr = TObosnovVEZ::MakeShortObosnov(info->obosnov_full);
        info->tpbook = GetTPBook(info->obosnov_full, true);
        info->Name[0] = q.FieldByName(QStringLiteral("NAMERU")).AsString();
        info->Name[1] = q.FieldByName(QStringLiteral("NAMEUA")).AsString();
        info->State = StateOf(q.FieldByName(QStringLiteral("STATE")).AsInteger());
        rows.push_back(std::move(info));
        q.Next();
    }
    q.Close();
    return rows;
}

int CountRates(TIBSQL &q, const QString &prefix, bool showHidden)
{
    q.Close();
    q.SetSQL(QStringLiteral("select count(*) from RASC where OBOSNOV like :P") + HiddenFilter(showHidden));
    q.ParamByName(QStringLiteral("P")).SetString(prefix + QLatin1Char('%'));
    q.ExecQuery();
    const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return n;
}

// The code is made full before it is cut, so callers need not pad it themselves.
QString TablePrefix(const QString &fullCode) { return GetRascBookTable(TObosnovVEZ::MakeFullObosnov(fullCode)); }

std::vector<std::unique_ptr<TIBRascenkaParent>> ReadTableRates(TIBSQL &q, const QString &tableFull, bool showHidden,
                                                               const std::function<void()> &step)
{
    const QString prefix = TablePrefix(tableFull);
    const QString bookPart = TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(tableFull));
    std::vector<std::unique_ptr<TIBRascenkaParent>> rates;
    QString comment;
    bool commentRead = false;
    q.Close();
    q.SetSQL(QStringLiteral("select OBOSNOV, CT, RS, CODEPROC, STATE from RASC where OBOSNOV like :P")
             + HiddenFilter(showHidden) + QStringLiteral(" order by OBOSNOV"));
    q.ParamByName(QStringLiteral("P")).SetString(prefix + QLatin1Char('%'));
    q.ExecQuery();
    struct TRow {
        QString Obosnov;
        int Ct;
        QByteArray Rs;
        int State;
    };
    // All rows are collected before any record is built, because the loop below uses the same
    // query object to read the book's state comment and would otherwise lose the open result.
    std::vector<TRow> rows;
    while (!q.Eof()) {
        TRow r;
        r.Obosnov = q.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed();
        // The like pattern also matches codes that merely begin with the same characters. Cutting
        // the table prefix out of each code again and comparing it keeps only the rates of this
        // very table.
        if (GetRascBookTable(r.Obosnov) == prefix) {
            r.Ct = q.FieldByName(QStringLiteral("CT")).AsInteger();
            r.Rs = q.FieldByName(QStringLiteral("RS")).AsBytes();
            r.State = q.FieldByName(QStringLiteral("STATE")).AsInteger();
            rows.push_back(std::move(r));
        }
        q.Next();
    }
    q.Close();
    rates.reserve(rows.size());
    for (TRow &r : rows) {
        std::unique_ptr<TIBRascenkaParent> rec = LoadIBRasc(r.Ct, 0, bookPart, r.Rs, r.Obosnov, -1);
        // A row from which no record can be made is dropped, and `step` is not called for it.
        if (!rec)
            continue;
        rec->State = StateOf(r.State);
        if (rec->State == ssDeleted) {
            // The comment belongs to the book and is the same for all deleted rates of the table,
            // so it is read at most once, at the first deleted rate, and not at all when there is
            // none. A missing book gives an empty comment.
            if (!commentRead) {
                q.SetSQL(QStringLiteral("select STATE_COMMENT from BOOK where OBOSNOV = :B"));
                q.ParamByName(QStringLiteral("B")).SetString(bookPart);
                q.ExecQuery();
                comment = q.Eof() ? QString() : q.Fields(0).AsString();
                q.Close();
                commentRead = true;
            }
            rec->State_Comment = comment;
        }
        rates.push_back(std::move(rec));
        if (step)
            step();
    }
    return rates;
}

QString PlaceholderText(const QString &tableFull)
{
    // Families 5 and 6 are decided by number alone, before the table prefix is looked at.
    const int family = GetTPBook(tableFull, true);
    if (family == 5 || family == 6)
        return family == 5 ? QStringLiteral("Расценки данной таблицы находятся в стадии внесения!")
                           : QStringLiteral("Расценки данной таблицы находятся на стадии внесения!");
    // The special tables are matched in padded form, a book group of four characters followed by a
    // table group of four: "0П38" and "0018" for table П38-18.
    const QString prefix = TablePrefix(tableFull);
    if (prefix == QStringLiteral("0П620051"))
        return QStringLiteral("Цена расценок определяется в процентах от стоимости работ таблиц "
                              "1,4,8-10,12-18,20-28, поэтому они перемещены в соответствующие таблицы и имеют "
                              "индекс \"А\".");
    if (prefix == QStringLiteral("00П80002"))
        return QStringLiteral("Расценки данной таблицы представлены в виде поправок к таблице П8-1.");
    if (prefix == QStringLiteral("0П380018"))
        return QStringLiteral("Расценки данной таблицы представлены в виде поправок к таблице П38-18.");
    return QStringLiteral("Расценки данной таблицы находятся на стадии внесения!");
}

std::unique_ptr<TIBRascenkaParent> MakePlaceholder(const QString &tableFull)
{
    // The record's class has to fit the family, because the rest of the code picks columns and
    // behaviour by dynamic_cast. The basis code is left unset, which is what marks the record as a
    // placeholder.
    const int family = GetTPBook(tableFull, true);
    std::unique_ptr<TIBRascenkaParent> rec;
    if (family == 5)
        rec = std::make_unique<TIBRascenkaObserve>();
    else if (family == 6)
        rec = std::make_unique<TIBRascenkaKonstMetal>();
    else
        rec = std::make_unique<TIBRascenkaUa>();
    const QString text = PlaceholderText(tableFull);
    // The same text goes into both languages, so the explanation appears whichever one is asked
    // for.
    rec->SetName(0, text);
    rec->SetName(1, text);
    return rec;
}

// A null pointer is not a placeholder, so callers that go on to use the record have to test for
// null themselves.
bool IsPlaceholder(const TIBRascenkaParent *record) { return record && record->FObosnov.trimmed().isEmpty(); }

bool CutSearchCode(const QString &text, const QString &currentBook, QString &cut)
{
    // On this early return `cut` keeps its old value.
    if (text.startsWith(QLatin1Char('*')) || text.trimmed().isEmpty())
        return false;
    QString code = text.trimmed().toUpper();
    if (code.startsWith(QLatin1Char('-')))
        code.remove(0, 1);
    // A code without a book letter is taken as belonging to the open book, so the user can type
    // just the table and rate parts.
    if (TObosnovVEZ::GetBookLetter(TObosnovVEZ::MakeFullObosnov(code)).isEmpty())
        code = currentBook + QLatin1Char('-') + code;
    QString full = TObosnovVEZ::MakeFullObosnov(code);
    // The scan moves by whole groups. "0П3800180000" is cut at 8 to "0П380018", which then serves
    // as a prefix for the whole table. "0П100001" stays whole: its four zeros in a row straddle
    // two groups, "0П10" and "0001".
    for (int i = 0; i + 4 <= full.size(); i += 4)
        if (full.mid(i, 4) == QStringLiteral("0000")) {
            full.truncate(i);
            break;
        }
    cut = full;
    // A code whose first group is all zeros is cut to nothing and reported as false.
    return !cut.isEmpty();
}

void SetColumnsByFamily(TRascColumns &c, int tpBook, const QString &bookPart)
{
    // Only six of the nine columns are switched; code, name and unit are never touched here. A and
    // B share one flag because they appear and disappear together.
    auto set = [&](bool ot, bool d, bool ab, bool cost, bool trud) {
        c.Visible[rcOt] = ot;
        c.Visible[rcDo] = d;
        c.Visible[rcA] = ab;
        c.Visible[rcB] = ab;
        c.Visible[rcCost] = cost;
        c.Visible[rcTrud] = trud;
    };
    // The caption is reset for every family, even one that no branch names, such as 6, so the
    // caption of family 17 cannot linger after another book is opened.
    c.TrudCaption = QStringLiteral("Трудозатраты");
    if (In(tpBook, {1, 2, 4, 10})) {
        // Book "00Н2" shows the cost column instead of A and B; the other books of these families
        // show A and B and no cost.
        const bool n2 = bookPart == QStringLiteral("00Н2");
        set(false, false, !n2, n2, false);
        c.PanN2 = GetTPBook(TObosnovVEZ::MakeFullObosnov(bookPart), false) == 6;
    } else if (In(tpBook, {3, 12, 13, 14, 15})) {
        set(false, false, false, true, false);
        c.PanN2 = false;
    } else if (In(tpBook, {5, 9, 17})) {
        set(false, false, false, false, true);
        if (tpBook == 17)
            c.TrudCaption = QStringLiteral("Кмзп");
        c.PanN2 = false;
    } else if (In(tpBook, {7, 8, 16})) {
        set(false, false, false, true, true);
        c.PanN2 = false;
    } else if (tpBook == 11) {
        set(false, true, false, true, false);
        c.PanN2 = false;
    }
}

QString RascCellText(const TIBRascenkaParent &record, int column, int tpBook, int lang, int novelty, int hard,
                     bool *grey)
{
    if (grey)
        *grey = false;
    // The placeholder test comes before the class tests, because a placeholder can be of any kind
    // and its numeric fields must not be shown as prices.
    if (IsPlaceholder(&record))
        return column == rcName ? record.GetName(0) : QString();
    // This kind fills only code, name, unit and labour; the other columns stay empty even when
    // visible.
    if (const auto *obs = dynamic_cast<const TIBRascenkaObserve *>(&record)) {
        switch (column) {
        case rcObosnov: return obs->getObosnov();
        case rcName:
            if (grey)
                *grey = !obs->IsNameExist(lang);
            return obs->GetNameByLang(lang);
        case rcSize: return obs->GetEdIzmFromRes(lang);
        case rcTrud: return fv(fmtRasc, obs->Summa);
        default: return QString();
        }
    }
    // Name and unit are taken from language 0 whatever `lang` says, so `grey` stays false. The
    // cost is computed for the chosen novelty and hardness.
    if (const auto *km = dynamic_cast<const TIBRascenkaKonstMetal *>(&record)) {
        switch (column) {
        case rcObosnov: return km->getObosnov();
        case rcName: return km->FName[0];
        case rcSize: return km->EdIzm[0];
        case rcCost: return fv(fmtRasc, km->GetCost(novelty, hard));
        default: return QString();
        }
    }
    const auto *r = dynamic_cast<const TIBRascenka *>(&record);
    if (!r)
        return column == rcObosnov ? record.getObosnov() : QString();
    const bool formula = !r->FormulaCalc.trimmed().isEmpty();
    switch (column) {
    case rcObosnov: return r->getObosnov();
    case rcName:
        if (grey)
            *grey = !r->IsNameExist(lang);
        return r->GetNameByLang(lang);
    case rcSize:
        if (grey)
            *grey = !r->IsSizeExist(lang);
        return r->GetSizeByLang(lang);
    case rcA: return fv(fmtRasc, r->A);
    case rcB: return fv(fmtRasc, r->B);
    case rcOt: return fv(fmtRasc, r->MinO);
    // A MaxO of -1 means there is no value to show, so the cell stays empty instead of reading -1.
    case rcDo: return r->MaxO == -1 ? QString() : fv(fmtRasc, r->MaxO);
    case rcCost:
        // A formula wins over the numbers. Otherwise A is shown unless it is zero, then B: A = 0
        // and B = 12.5 gives 12.5.
        if (In(tpBook, {3, 9, 11, 12, 13, 14, 17}))
            return formula ? r->FormulaCalc : fv(fmtRasc, r->A != 0 ? r->A : r->B);
        if (tpBook == 8)
            return formula ? r->FormulaCalc : fv(fmtRasc, r->B);
        return fv(fmtRasc, r->B);
    case rcTrud:
        // Families 7, 8 and 16 have a labour value of their own, while 9 and 17 show the formula
        // or B in this column.
        if (In(tpBook, {7, 8, 16}))
            return fv(fmtRasc, r->Trud);
        if (In(tpBook, {9, 17}))
            return formula ? r->FormulaCalc : fv(fmtRasc, r->B);
        return QString();
    default: return QString();
    }
}

bool FavoriteLineOf(const TSbornikInfo *table, const TIBRascenkaParent *rate, QString &line)
{
    QString code, name;
    // A table takes precedence when both pointers are given. On false `line` is left unchanged.
    if (table) {
        code = TObosnovVEZ::MakeShortObosnov(table->obosnov_full);
        name = table->Name[0] + QLatin1Char('@') + table->Name[1];
    } else if (rate && !IsPlaceholder(rate)) {
        code = rate->getObosnov();
        // This kind gives a single name, while the others join both languages with "@".
        if (dynamic_cast<const TIBRascenkaObserve *>(rate))
            name = rate->GetName(1);
        else
            name = rate->FName[0] + QLatin1Char('@') + rate->FName[1];
    } else {
        return false;
    }
    // Colons in the name become blanks, so none of them can be taken for the boundary between code
    // and name: "Трубы: сталь" is stored with two blanks after the first word.
    name.replace(FavoriteSeparator, QLatin1Char(' '));
    line = code + QLatin1Char(' ') + FavoriteSeparator + QLatin1Char(' ') + name;
    return true;
}

QString SearchHitsHtml(const std::vector<std::pair<QString, QString>> &hits, const QStringList &words)
{
    // No hits give an empty string and not a page without rows, so the caller can tell the two
    // apart.
    if (hits.empty())
        return QString();
    QStringList trimmed;
    for (const QString &w : words)
        trimmed << w.trimmed();
    QString html = FromWin1251(SearchPageHead(QStringLiteral("Microsoft Sans Serif")));
    for (const auto &[code, text] : hits)
        html += SearchLinkRow(code, code, text, trimmed);
    return html + FromWin1251(SearchPageTail());
}
