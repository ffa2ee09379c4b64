/*
 * Keeps two linked sets of performers: the editable list in CollIsp and the copies ticked for one
 * work item in FIspolCheckList, matched by Code and not by pointer. Loading replaces the first and
 * tops it up from the second; cell edits change the list and, where the rules say so, the day
 * value ZP1 of the ticked copy. SaveStep stores the list, refreshes the job titles of the ticked
 * copies and fills FIspolList, which is what GetCollIsps hands out, so it has to run before that
 * call.
 */
#include "UListIspolWork.h"

#include "Translation.h"
#include "UClassIspol.h"
#include "UClassIspolBase.h"
#include "UDataServices.h"
#include "Util.h"

#include <cmath>

namespace {

// Each sentence is translated on its own and joined afterwards, so the translation keys are the
// single sentences without the line break.
QString Lines(const char *first, const char *second)
{
    return Tr(QString::fromUtf8(first)) + QLatin1Char('\n') + Tr(QString::fromUtf8(second));
}

// A typed number ("," or "."); false for any other text.
bool Number(const QString &text, double &value) { return ConvertFloatStr2(text.trimmed(), value); }

} // namespace

// A calculation type of -1 becomes 0 only for the two ticked collections; FSmtType keeps -1, and
// ByOsnPokaz is then false.
TListIspolWork::TListIspolWork(int kind, int smtType, int vidzat, int lang, const QString &projGuid, int projType,
                               int vidInspection)
    : FKind(kind), FSmtType(smtType), FVidzat(vidzat), FVidInspection(vidInspection), Lang(lang),
      FProjGUID(projGuid), FProjType(projType), WithDB(kind == likBase || kind == likUpdate),
      CollIsp(std::make_unique<TCollIspolBase>(projType)),
      FIspolCheckList(std::make_unique<TCollIspol>(smtType < 0 ? 0 : smtType)),
      FIspolList(std::make_unique<TCollIspol>(smtType < 0 ? 0 : smtType))
{
}

TListIspolWork::~TListIspolWork() = default;

double TListIspolWork::OsnPokaz() const { return CollIsp->OsnPokaz(FVidzat, FVidInspection); }

double TListIspolWork::StavkaValue() const { return ByOsnPokaz() ? OsnPokaz() : CollIsp->Stavka1; }

void TListIspolWork::SetActiveIspol(const TCollIspol &lines) { FIspolCheckList->AssignFrom(lines); }

void TListIspolWork::GetCollIsps(TCollIspol &lines) const { lines.AssignFrom(*FIspolList); }

bool TListIspolWork::LoadIspols(TdmData &dm, bool withDefault)
{
    // Reading goes into a separate list, so a failed read or an exception leaves the current one
    // as it was. Once it is replaced, pointers taken earlier from Rows are no longer valid.
    auto fresh = std::make_unique<TCollIspolBase>(FProjType);
    if (!ReadIspolsFromBase(dm, withDefault, FProjGUID, *fresh))
        return false;
    CollIsp = std::move(fresh);
    // A ticked performer stays visible even when the stored list lost it.
    for (int i = 0; i < FIspolCheckList->GetCount(); ++i) {
        const TIspol &line = *FIspolCheckList->GetItem(i);
        if (CollIsp->GetIndexByCode(line.Code) >= 0)
            continue;
        auto p = std::make_unique<TIspolBase>(kndispUser);
        p->Code = line.Code;
        p->Dolgnost = line.Dolgnost.trimmed();
        p->DolgnostUa = line.DolgnostUa.trimmed();
        p->ZP = line.ZP1;
        // Index 0 means a fixed wage, which keeps the day value just taken over from the ticked
        // line as this performer's wage.
        p->indx = 0;
        CollIsp->Add(std::move(p));
    }
    return true;
}

void TListIspolWork::SaveCollIsp(TdmData &dm)
{
    SaveIspolsToBase(dm, FProjGUID, *CollIsp);
    // Cleared only after the store returned: if it throws, the list still counts as changed.
    FModify = false;
}

// The pointers stay owned by CollIsp and hold until the list is reloaded or the position is
// deleted.
std::vector<TIspolBase *> TListIspolWork::Rows(int tab) const
{
    std::vector<TIspolBase *> rows;
    for (int i = 0; i < CollIsp->Count(); ++i)
        if (TIspolBase *p = CollIsp->Item(i); p->Kind == tab)
            rows.push_back(p);
    return rows;
}

TIspol *TListIspolWork::TickedLine(const QString &code) const
{
    // An unknown code gives a negative index; IsTicked and the editors count on GetItem answering
    // null for it.
    return FIspolCheckList->GetItem(FIspolCheckList->GetIndexByCode(code));
}

bool TListIspolWork::IsTicked(const TIspolBase &p) const { return TickedLine(p.Code) != nullptr; }

bool TListIspolWork::AnyTicked() const { return FIspolCheckList->GetCount() > 0; }

QString TListIspolWork::CellText(const TIspolBase &p, int column) const
{
    switch (column) {
    case licDolgnost: return Lang == 1 ? p.DolgnostUa : p.Dolgnost;
    // The blank third section of the format is for zero and is trimmed away, so a fixed wage shows
    // an empty index cell.
    case licIdx: return FormatFloat(QStringLiteral("#0.##;-#0.##; "), p.indx).trimmed();
    case licZP: return FormatFloat(QStringLiteral("#,##0.##"), ByOsnPokaz() ? OsnPokaz() : p.ZP);
    case licZPRasc: {
        const TIspol *line = TickedLine(p.Code);
        return line ? FormatFloat(QStringLiteral("#0.##"), line->ZP1) : QString();
    }
    default: return QString();
    }
}

// The editor starts from the stored values, unlike the cell: a zero index appears as 0 instead of
// blank, and the wage is the performer's own even where the cell shows the main indicator.
QString TListIspolWork::EditText(const TIspolBase &p, int column) const
{
    switch (column) {
    case licIdx: return FormatFloat(QStringLiteral("#,##0.##"), p.indx);
    case licZP: return FormatFloat(QStringLiteral("#,##0.##"), p.ZP);
    default: return CellText(p, column);
    }
}

bool TListIspolWork::CanEdit(const TIspolBase &p, int column) const
{
    switch (column) {
    case licIdx:
    case licZP: return true;
    case licZPRasc: return IsTicked(p) || !AnyTicked();
    default: return false;
    }
}

// Unticking drops the copy together with a day value typed by hand; ticking again starts afresh
// from the performer. For types 1 and 3 the main indicator is set after that copying, so it is the
// value that stands.
void TListIspolWork::Tick(const TIspolBase &p)
{
    const int index = FIspolCheckList->GetIndexByCode(p.Code);
    if (index >= 0) {
        FIspolCheckList->Delete(index);
    } else {
        std::unique_ptr<TIspol> line = FIspolCheckList->CreateIspol();
        line->AssignFromBase(p);
        if (ByOsnPokaz())
            line->ZP1 = OsnPokaz();
        FIspolCheckList->Add(std::move(line));
    }
    FModify = true;
}

bool TListIspolWork::SetCell(TIspolBase &p, int column, const QString &text)
{
    switch (column) {
    case licIdx: return EditIndex(p, text);
    case licZP: return EditWage(p, text);
    case licZPRasc: return EditItemWage(p, text);
    default: return false;
    }
}

bool TListIspolWork::EditIndex(TIspolBase &p, const QString &text)
{
    double value = 0;
    if (!Number(text, value)) {
        Error(Tr(QStringLiteral("Ошибка при вводе индекса!")));
        return false;
    }
    // With equal values gone, at most one question can follow: the first needs an old index of 0,
    // the second a new one of 0. Both come before any change, so a No leaves the performer
    // untouched.
    if (value == p.indx)
        return false;
    if (p.indx == 0 && !Ask(Lines("При установке индекса, значение заработной платы будет пересчитано!",
                                  "Установить индекс?")))
        return false;
    if (value == 0 && !Ask(Lines("При обнулении значения индекса, заработная плата будет принята фиксированной!",
                                 "Установить индекс в ноль?")))
        return false;
    p.indx = value;
    const double wage = p.Calc(CollIsp->Stavka1);
    if (TIspol *line = TickedLine(p.Code))
        line->ZP1 = wage;
    FModify = true;
    return true;
}

bool TListIspolWork::EditWage(TIspolBase &p, const QString &text)
{
    double wage = 0;
    if (!Number(text, wage)) {
        Error(Tr(QStringLiteral("Ошибка при вводе заработной платы!")));
        return false;
    }
    // A whole multiple of the base tariff rate becomes an index; with a
    // rate of 0 nothing can be split, and the wage is fixed.
    const double rate = CollIsp->Stavka1;
    if (rate != 0) {
        // With a rate of 5000, a wage of 15000 gives k = 3 and 3 * 5000 matches, so the index
        // becomes 3. A wage of 12500 gives k = 2, 10000 does not match, and the wage goes on to be
        // fixed.
        const double k = std::floor(wage / rate);
        if (wage == k * rate) {
            p.indx = k;
            p.Calc(rate);
            FModify = true;
            return true;
        }
    }
    const bool hadIndex = p.indx != 0;
    if (hadIndex && !Ask(Lines("При установке фиксированной заработной платы, значение индекса будет удалено!",
                               "Установить фиксированную заработную плату?")))
        return false;
    p.indx = 0;
    // Retyping the same wage still counts when an index was removed: at a rate of 5000, index 1.5
    // and wage 7500, entering 7500 again and answering Yes leaves the wage but returns true.
    // Without an index it returns false.
    if (wage == p.ZP) {
        // The index went: that is a change of its own.
        if (hadIndex)
            FModify = true;
        return hadIndex;
    }
    p.ZP = wage;
    FModify = true;
    // For types 1 and 3 the day value comes from the main indicator, so a fixed wage is not passed
    // on to the ticked line.
    if (!ByOsnPokaz())
        if (TIspol *line = TickedLine(p.Code))
            line->ZP1 = wage;
    return true;
}

// The value goes into the ticked copy alone; the performer's wage in the list stays. Text that is
// no number changes nothing and shows no message.
bool TListIspolWork::EditItemWage(TIspolBase &p, const QString &text)
{
    double value = 0;
    if (Number(text, value)) {
        if (TIspol *line = TickedLine(p.Code))
            line->ZP1 = value;
        FModify = true;
    }
    return true;
}

void TListIspolWork::Recalc() { CollIsp->CalcIspolColl(); }

bool TListIspolWork::SetStavka(const QString &text)
{
    double value = 0;
    if (!Number(text, value)) {
        Error(Tr(QStringLiteral("Ошибка при вводе ставки!")));
        return false;
    }
    FModify = true;
    if (ByOsnPokaz())
        CollIsp->SetOsnPokaz(FVidzat, value);
    else
        CollIsp->Stavka1 = value;
    // Has to follow the assignment, as the wages are computed from the stored rate. Ticked lines
    // keep their day values until SetStavkaRasc is called.
    Recalc();
    return true;
}

void TListIspolWork::SetStavkaRasc()
{
    for (int i = 0; i < FIspolCheckList->GetCount(); ++i) {
        TIspol &line = *FIspolCheckList->GetItem(i);
        const TIspolBase *p = CollIsp->Item(CollIsp->GetIndexByCode(line.Code));
        // A ticked line whose code is missing from the list keeps its day value, also for types 1
        // and 3.
        if (p)
            line.ZP1 = ByOsnPokaz() ? OsnPokaz() : p->ZP;
    }
}

TIspolBase *TListIspolWork::AddPosition(std::unique_ptr<TIspolBase> p, const TIspolBase *after)
{
    p->indx = 1;
    p->Calc(CollIsp->Stavka1);
    // Taken before the move, which hands ownership to the list and empties p.
    TIspolBase *added = p.get();
    CollIsp->InsertAfter(std::move(p), after);
    FModify = true;
    return added;
}

// A null pointer or one not in the list is expected to give a negative index and changes nothing.
// A ticked line of the same code survives the deletion, so a later LoadIspols adds the performer
// back if the loaded list lacks it.
void TListIspolWork::DeletePosition(TIspolBase *p)
{
    const int index = CollIsp->GetIndexByItem(p);
    if (index < 0)
        return;
    CollIsp->Delete(index);
    Recalc();
    FModify = true;
}

void TListIspolWork::CopyPositionsToTicked()
{
    for (int i = 0; i < FIspolCheckList->GetCount(); ++i) {
        TIspol &line = *FIspolCheckList->GetItem(i);
        if (const TIspolBase *p = CollIsp->Item(CollIsp->GetIndexByCode(line.Code))) {
            line.Dolgnost = p->Dolgnost;
            line.DolgnostUa = p->DolgnostUa;
        }
    }
}

bool TListIspolWork::SaveStep(TdmData &dm, const QString &name)
{
    FRascName = name.trimmed();
    // Checked before anything is stored, so a refusal leaves the database alone. The other two
    // kinds may save with nothing ticked and get an empty result.
    if ((FKind == likItem || FKind == likUpdate) && !AnyTicked()) {
        Error(Tr(QStringLiteral("Не выбран исполнитель!")));
        return false;
    }
    SaveCollIsp(dm);
    // Must precede the copying into FIspolList, or the result would carry the old job titles.
    // CalcIspol then runs on the result's copies, not on the ticked lines.
    CopyPositionsToTicked();
    FIspolList->AssignFrom(*FIspolCheckList);
    for (int i = 0; i < FIspolList->GetCount(); ++i)
        FIspolList->GetItem(i)->CalcIspol();
    Apply = true;
    return true;
}

// Only the list in memory is replaced; the stored one changes with the next SaveCollIsp. If no row
// comes back, the current list stays and supplies the positions.
void TListIspolWork::RefreshFromDefault(TdmData &dm)
{
    LoadIspols(dm, true);
    CopyPositionsToTicked();
    FModify = true;
}
