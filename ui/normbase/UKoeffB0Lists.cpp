/*
 * Reads the corrections and coefficients a dialog can offer, using the caller's query object, and
 * holds the user's selection while it is edited. The choice object copies each incoming list
 * twice: the toggles work on one copy, and the other stays as it was at opening. The Take methods
 * move one of the two out to the caller. Once an edited list has been taken, the lookups and edits
 * that dereference it must not be called again.
 */
#include "UKoeffB0Lists.h"

#include "IBSQL.h"
#include "UClassObosnovVEZ.h"
#include "UKoeffBase.h"
#include "UKoeffTables.h"
#include "UtilSaveStream.h"

#include <set>

namespace {

// A null source gives an empty list, not a null pointer, so the choice object can dereference its
// lists without a check until they are taken.
std::unique_ptr<TCollKoefficent> CopyKoef(const TCollKoefficent *source)
{
    auto list = std::make_unique<TCollKoefficent>(QStringLiteral("К"));
    if (source)
        list->AssignCopy(*source, 0);
    return list;
}

std::unique_ptr<TCollPopravka> CopyPopr(const TCollPopravka *source)
{
    auto list = std::make_unique<TCollPopravka>();
    if (source)
        list->AssignFrom(*source);
    return list;
}

} // namespace

QStringList KoeffB0Codes(int typeDSTU)
{
    const QStringView *table = typeDSTU == 5 ? KoeffTypicalProj_Metod : KoeffTypicalProj;
    // One count serves both tables, so KoeffTypicalProj_Metod must have at least
    // KoeffTypicalProjCount entries.
    const int count = typeDSTU == 0 ? 3 : KoeffTypicalProjCount;
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << table[i].toString();
    return codes;
}

std::vector<std::unique_ptr<TPopravka>> LoadPopravkiB0(TIBSQL &query, const QString &basisKey)
{
    const QString full = TObosnovVEZ::MakeFullObosnov(basisKey);
    QString book = TObosnovVEZ::GetBook(full).trimmed();
    // Book 0000 counts as no book: the pattern bound below shrinks to "%", and only the range test
    // still limits the rows.
    if (book == QStringLiteral("0000"))
        book.clear();
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select P.CODE, P.PR from POPR P where P.CODE like :BOOK and exists "
                                "(select 1 from POPRLINK L where L.CODEPOPR = P.CODE and L.OBOSNOV1 <= :B1 "
                                "and L.OBOSNOV2 >= :B2) order by P.CODE"));
    // B1 and B2 take the same code, so a range matches with both of its ends included.
    query.ParamByName(QStringLiteral("B1")).SetString(full);
    query.ParamByName(QStringLiteral("B2")).SetString(full);
    query.ParamByName(QStringLiteral("BOOK")).SetString(book + QLatin1Char('%'));
    query.ExecQuery();
    std::vector<std::unique_ptr<TPopravka>> rows;
    std::set<QString> seen;
    while (!query.Eof()) {
        const QString code = query.Fields(0).AsString().trimmed();
        // Several ranges of one correction may hold the code: list it once.
        if (seen.insert(code).second) {
            auto p = std::make_unique<TPopravka>();
            p->Code = code;
            TMemoryStream s(query.Fields(1).AsBytes());
            p->LoadFromStreamBase(s);
            // Assigned again after the load, so that the trimmed CODE column wins over whatever
            // the stream put there.
            p->Code = code;
            if (p->TypeCalc == 11)
                rows.push_back(std::move(p));
        }
        query.Next();
    }
    return rows;
}

std::vector<std::unique_ptr<TKoefficent>> LoadKoeffB0(TIBSQL &query, int typeDSTU)
{
    const QStringList codes = KoeffB0Codes(typeDSTU);
    QStringList marks;
    // The binding loop below uses the same numbers: three codes give C0, C1 and C2. An empty code
    // list would leave the where clause without a condition.
    for (int i = 0; i < codes.size(); ++i)
        marks << QStringLiteral("upper(CODE) = :C%1").arg(i);
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select CODE, OBOSNOV, KIND, STATE, INFO, CODEPAR, NUM, LISTSB from KOEFF where ") +
                 marks.join(QStringLiteral(" or ")));
    for (int i = 0; i < codes.size(); ++i)
        query.ParamByName(QStringLiteral("C%1").arg(i)).SetString(codes[i].toUpper());
    query.ExecQuery();
    std::vector<std::unique_ptr<TKoefficent>> rows;
    while (!query.Eof()) {
        auto k = CreateKoeffFromBase(query);
        k->set_StateI(query.FieldByName(QStringLiteral("STATE")).AsInteger());
        rows.push_back(std::move(k));
        query.Next();
    }
    return rows;
}

TKoeffB0Choice::TKoeffB0Choice(const TCollKoefficent *koef, const TCollPopravka *popr)
    : FCollKoef(CopyKoef(koef)), FOpenKoef(CopyKoef(koef)), FCollPopr(CopyPopr(popr)), FOpenPopr(CopyPopr(popr))
{
}

void TKoeffB0Choice::TogglePopr(const TPopravka &p)
{
    const int i = FCollPopr->GetIndexByCode(p.Code);
    if (i >= 0) {
        FCollPopr->Delete(i);
        return;
    }
    // The list owns a copy of its own, so the shown row stays with its owner.
    auto copy = std::make_unique<TPopravka>();
    copy->AssignFrom(p);
    FCollPopr->Add(std::move(copy));
}

void TKoeffB0Choice::ChooseKoef(const TKoefficent &k)
{
    const int i = FCollKoef->GetInedxByGuid(k.Code);
    if (i >= 0) {
        FCollKoef->Delete(i);
        return;
    }
    // Runs from the end so that a deletion does not shift the items still to be visited.
    // Coefficients for which IsKoeffTypicalProj gives a negative result stay in the list.
    for (int j = FCollKoef->Count() - 1; j >= 0; --j)
        if (TCollKoefficent::IsKoeffTypicalProj(FCollKoef->Item(j)->Code) >= 0)
            FCollKoef->Delete(j);
    FCollKoef->AddCopy(k);
}

void TKoeffB0Choice::SetCheckKoeffOut(bool on, const std::vector<const TPopravka *> &shownPopr,
                                      const std::vector<const TKoefficent *> &shownKoef)
{
    // The switch is only remembered here; TogglePopr and ChooseKoef do not consult it, so items
    // can be added while it is on.
    FCheckKoeffOut = on;
    if (!on)
        return;
    for (const TPopravka *p : shownPopr)
        if (const int i = FCollPopr->GetIndexByCode(p->Code); i >= 0)
            FCollPopr->Delete(i);
    for (const TKoefficent *k : shownKoef)
        if (const int i = FCollKoef->GetInedxByGuid(k->Code); i >= 0)
            FCollKoef->Delete(i);
}

// Ownership leaves with the result, so a second call with the same argument returns null.
std::unique_ptr<TCollKoefficent> TKoeffB0Choice::TakeKoef(bool applied)
{
    return applied ? std::move(FCollKoef) : std::move(FOpenKoef);
}

std::unique_ptr<TCollPopravka> TKoeffB0Choice::TakePopr(bool applied)
{
    return applied ? std::move(FCollPopr) : std::move(FOpenPopr);
}
