/*
 * Builds the cost rows of one project folder and the tax totals those rows share. LoadFolder lists
 * the projects through one statement, loads each through the other into a single reused project
 * object, computes its contract price and hands it to AddProject. There a new TGag takes the sums
 * through IGagSums, rounds and weights them, and adds the project's tax lines to the list the
 * folder owns. The contract price must be computed before SetProj runs, because coefficients,
 * totals and tax lines are read from it. Folder-wide sums are not stored but added up from the
 * rows at each call.
 */
#include "UFolderSummary.h"

#include "Calculator.h"
#include "IBSQL.h"
#include "Translation.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassLogFile.h"
#include "UClassNalog.h"
#include "UClassSmeta.h"
#include "UClassTypeAndConst.h"
#include "UInterfaceProjSettings.h"
#include "UJobStop.h"
#include "UProjectDogovorCena.h"
#include "Util.h"

#include <algorithm>
#include <numeric>

// --- TProjectGagSums

double TProjectGagSums::SumZP2p(TVidZatratSet kinds, int calcType)
{
    return FProject.GetSumZP2pByVidzatrat(kinds, calcType, false);
}

double TProjectGagSums::DopZat2p(TVidZatratSet kinds, int calcType)
{
    return FProject.GetSummaDopzatratiSmetaKind(kinds, calcType, false);
}

double TProjectGagSums::SumZP3p(TVidZatratSet kinds, int calcType)
{
    return FProject.GetSumZP3pByVidzatrat(kinds, calcType, false);
}

double TProjectGagSums::DopZat3p(TVidZatratSet kinds, int calcType)
{
    return FProject.GetSummaDopzatrati3PSmetaKind(kinds, calcType, false);
}

double TProjectGagSums::Sum3p(TVidZatratSet kinds, int calcType)
{
    return FProject.GetSum3pByVidzatrat(kinds, calcType, false);
}

double TProjectGagSums::SumSMR(TVidZatratSet kinds) { return FProject.GetSumSMRByVidzatrat(kinds); }

double TProjectGagSums::SumExpertiza(TVidZatratSet kinds) { return FProject.GetSumExpertizaByVidzatrat(kinds); }

double TProjectGagSums::SumZPObserve(int showCost) { return FProject.GetSumZPObserve(false, showCost); }

double TProjectGagSums::DopZatObserve(int showCost) { return FProject.GetSummaDopzatratiObserve(showCost, false); }

// --- TGag

TGag::TGag(int lang, TNDSList *dopZatratList) : FLang(lang), FDopZatratList(dopZatratList) {}

// The adapter lives only for this call. The row keeps numbers and strings but no reference to the
// project, so LoadFolder can clear the project and load the next one into it.
void TGag::SetProj(TCollSmetaDocument &project)
{
    TProjectGagSums sums(project);
    SetProj(project, sums);
}

// Wages are rounded before the coefficient is applied and additional costs take no coefficient.
// With two digits and a coefficient of 1.5, wages of 10.004 become 10.00 and then 15.00; rounding
// the product instead would give 15.01.
void TGag::SetProj(TCollSmetaDocument &project, IGagSums &s)
{
    const int d = project.FDigCount;
    const auto R = [d](double x) { return RoundF(d, x); };
    TDogovorCena &dc = *project.DogovorCena;
    // The contract coefficient of a kind of costs; every product of it with
    // a rounded sum stays unrounded.
    const auto K = [&dc](TVidZatrat kind) { return RoundF(4, dc.GetKoeffByVidzat(kind)); };
    // Calculation types 1 and 3 are added first and rounded once by the caller: 0.004 + 0.004
    // gives 0.01 at two digits, while rounding each part would give 0.
    const auto C13 = [&s](TVidZatratSet kinds) { return s.SumZP3p(kinds, 1) + s.SumZP3p(kinds, 3); };
    const auto D13 = [&s](TVidZatratSet kinds) { return s.DopZat3p(kinds, 1) + s.DopZat3p(kinds, 3); };

    // Survey.
    FV4 = R(s.SumZP2p(vzIziskOnlyGroup, 0)) * K(vzIzisk) + R(s.DopZat2p(vzIziskOnlyGroup, 0));
    // This group is summed apart from vzIziskOnlyGroup because its wages take the coefficient of
    // vzEngGeo. The sums further down that have no coefficient are taken for vzIziskGroup in one
    // go.
    FV4 += R(s.SumZP2p(vzGeodezGroup, 0)) * K(vzEngGeo) + R(s.DopZat2p(vzGeodezGroup, 0));
    FV4 += R(C13(vzIziskOnlyGroup)) * K(vzIzisk) + R(D13(vzIziskOnlyGroup));
    FV4 += R(C13(vzGeodezGroup)) * K(vzEngGeo) + R(D13(vzGeodezGroup));
    FV4 += R(s.Sum3p(vzIziskGroup, 0) + s.Sum3p(vzIziskGroup, 2));
    FV4 += R(s.SumSMR(vzIziskGroup));
    // Design, with the inspection estimates.
    FV5 = R(s.SumZP2p(vzProektGroup, 0) + s.SumZP2p(vzProektGroup, 4)) * K(vzProj) +
          R(s.DopZat2p(vzProektGroup, 0) + s.DopZat2p(vzProektGroup, 4));
    FV5 += R(C13(vzProektGroup)) * K(vzProj) + R(D13(vzProektGroup));
    FV5 += R(s.Sum3p(vzProektGroup, 0) + s.Sum3p(vzProektGroup, 2));
    FV5 += R(s.SumSMR(vzProektGroup));
    FV5 += R(s.SumZPObserve(0));
    // Here the product is rounded, not the wages before it, so 10.004 at a coefficient of 1.5 does
    // give 15.01. Calculation kind 0 above takes no coefficient and no additional costs.
    FV5 += R(s.SumZPObserve(1) * K(vzProj)) + R(s.DopZatObserve(1));
    // Other: estimates without a kind of costs, expertise.
    FV6 = R(C13(vzEmpty)) * K(vzProj) + FV6 + R(D13(vzEmpty));
    // Added as it comes, without rounding or coefficient, so FV6 can carry more digits than
    // FDigCount.
    FV6 += s.SumExpertiza(vzIziskGroup | vzProektGroup);
    // The contract price.
    FV7 = dc.FSummaDC_Vsego_Pr;
    // Copied from the contract price like the total above; none of the three is derived from FV4,
    // FV5 or FV6.
    FSumNDS = dc.FSummaDC_NDS;
    FSumDCNeoblagNDS = dc.FSummaDC_Vsego_woNDS;

    FNumStr.clear();
    FSmetName = project.get_NameStrojka();
    if (FSmetName.isEmpty())
        FSmetName = project.ProjName;
    // The first text that is not empty wins. The project number comes last and always yields text,
    // so FObosnStr is never left empty: with both texts empty and ProjNum 17 it is "17".
    FObosnStr = project.get_Num();
    if (FObosnStr.isEmpty())
        FObosnStr = project.get_NumZak();
    if (FObosnStr.isEmpty())
        FObosnStr = QString::number(project.ProjNum);

    // Only a starting value: AddTaxes replaces it as soon as it meets a line, so this index
    // remains only for a project without tax lines.
    FNalogIndex = project.Nalogs->GetCurrentIndex();
    AddTaxes(project);
}

// Finds each line's tax type by its name and adds its value to the folder's total of that type,
// creating the total at first use. Two projects with lines of 100 and 50 of one type leave a
// single total of 150. Since it only adds, it must run once per project.
void TGag::AddTaxes(TCollSmetaDocument &project)
{
    TDogovorCena &dc = *project.DogovorCena;
    const TCollDopZatrati &lines = dc.GetIsPrintDCCalc() ? dc.NalogDz() : *project.DopZat;
    // Languages other than 1 fall back to 0. The same index reads the line's name and names a new
    // total.
    const int lang = FLang == 1 ? 1 : 0;
    for (int i = 0; i < lines.Count(); ++i) {
        const TDopZatrati *line = lines.Item(i);
        if (!line)
            continue;
        const int type = GetNalogTypeByName(line->GetNameByLang(lang));
        // Set before the checks below, so the row ends with the type of its last line, even if
        // that line adds nothing.
        FNalogIndex = type;
        // A line whose name is no tax type (unknown: 255) adds nothing.
        if (type <= 0 || type >= NalogTypeCount || !FDopZatratList)
            continue;
        auto total = std::find_if(FDopZatratList->begin(), FDopZatratList->end(),
                                  [type](const std::unique_ptr<TNDSClass> &t) { return t->NalogIndex == type; });
        if (total == FDopZatratList->end()) {
            auto added = std::make_unique<TNDSClass>();
            added->NalogIndex = type;
            added->NameNDS = TCollNalog::GetNameByType(type, lang);
            FDopZatratList->push_back(std::move(added));
            // push_back may move the list's storage and invalidate iterators, so the position is
            // taken anew.
            total = std::prev(FDopZatratList->end());
        }
        (*total)->SumNDS += line->Value;
    }
}

// --- TFolder

TFolder::TFolder(int32_t codeSelf, TIBSQL &sq, TIBSQL &sqlBase, int lang, IProjSettings *ps)
    : FCodeSelf(codeSelf), sq(sq), sqlBase(sqlBase), FLang(lang), ps(ps)
{
}

// An index outside the rows gives null. The sign is tested before the cast to size_t, which would
// turn -1 into a huge number.
TGag *TFolder::Item(int index) const
{
    return index >= 0 && index < Count() ? FItem[size_t(index)].get() : nullptr;
}

TCollPrintDoc *TFolder::PrintOpt() const { return ps ? ps->get_PrnOpt() : nullptr; }

namespace {

template <class Of>
double SumOver(const std::vector<std::unique_ptr<TGag>> &rows, Of of)
{
    // The start value has to be 0.0: with an int 0 the running sum would be an int and lose its
    // fraction at each step. No rows give 0.
    return std::accumulate(rows.begin(), rows.end(), 0.0,
                           [&of](double sum, const std::unique_ptr<TGag> &row) { return sum + of(*row); });
}

// A project row of the folder as listed.
struct TListedProject {
    QString Guid;
    int32_t Num = 0;
    QString Name;
    int32_t TypePrg = 0;
    QString Comment;
    double EditDate = 0;
};

} // namespace

double TFolder::ItogoSum() const { return SumOver(FItem, [](const TGag &g) { return g.V7(); }); }
double TFolder::ItogoSumPr() const { return SumOver(FItem, [](const TGag &g) { return g.V5(); }); }
double TFolder::ItogoSumIz() const { return SumOver(FItem, [](const TGag &g) { return g.V4(); }); }
double TFolder::ItogoSumAdd() const { return SumOver(FItem, [](const TGag &g) { return g.V6(); }); }

// Rows with contract prices of 100 and 200 and tax totals of 10 and 20 give 330.
double TFolder::ItogoSumNDS() const
{
    double sum = 0;
    for (const auto &total : FDopZatratList)
        sum += total->SumNDS;
    return sum + ItogoSum();
}

// The row is computed before it is appended, so an exception in SetProj leaves no half-filled row.
// The returned reference outlives later additions, because FItem holds pointers and its growth
// does not move the rows.
TGag &TFolder::AddProject(TCollSmetaDocument &project)
{
    auto row = std::make_unique<TGag>(FLang, &FDopZatratList);
    row->SetProj(project);
    FItem.push_back(std::move(row));
    return *FItem.back();
}

bool TFolder::LoadFolder(IFolderProgress *progress, QString &error)
{
    error.clear();
    sq.Close();
    sq.SetSQL(QStringLiteral("select count(*) from PROJECTS where CODEPAR = :codepar"));
    sq.ParamByName(QStringLiteral("codepar")).SetInteger(FCodeSelf);
    sq.ExecQuery();
    // This count only feeds the progress window; the loop below goes by the listing itself.
    const int count = sq.Eof() ? 0 : sq.Fields(0).AsInteger();
    sq.Close();
    if (progress) {
        progress->SetDocCount(count);
        progress->ShowProgress();
    }

    // The listing is read whole before the first project loads through the
    // other statement.
    std::vector<TListedProject> listed;
    sq.SetSQL(QStringLiteral("select GUID, CODEPAR, NUM, NAME, TYPEPRG, COMMENT, EDITDATE, SHIFR, CREATEDATE, "
                             "OWNERNAME, SUM_ALL, SUM_DC from PROJECTS where CODEPAR = :codepar order by NUM"));
    sq.ParamByName(QStringLiteral("codepar")).SetInteger(FCodeSelf);
    for (sq.ExecQuery(); !sq.Eof(); sq.Next()) {
        TListedProject &p = listed.emplace_back();
        p.Guid = sq.FieldByName(QStringLiteral("GUID")).AsString().trimmed();
        p.Num = sq.FieldByName(QStringLiteral("NUM")).AsInteger();
        p.Name = sq.FieldByName(QStringLiteral("NAME")).AsString();
        p.TypePrg = sq.FieldByName(QStringLiteral("TYPEPRG")).AsInteger();
        p.Comment = sq.FieldByName(QStringLiteral("COMMENT")).AsString();
        const TIBField edit = sq.FieldByName(QStringLiteral("EDITDATE"));
        p.EditDate = edit.IsNull() ? 0 : DateTimeToDelphi(edit.AsDateTime());
    }
    sq.Close();

    // Stopped by its user, or by the program's end, which says so.
    const auto stopReason = [] {
        return TJobStop::ProgramEnding() ? TJobStop().Reason() : Tr(QStringLiteral("Прервано пользователем"));
    };
    // A big project loads with the progress window's events let through
    // every few hundred lines (a few hundredths of a second): its stop ends
    // the load there.
    int steps = 0;
    // Stays empty without a progress window, and then nothing can stop a load from inside.
    TStreamProgress loading;
    if (progress)
        loading = [&](const QString &, int, int, QString &, int) {
            // The counter runs on across projects, so events are let through at calls 256, 512 and
            // so on of the whole gathering.
            if (++steps % 256 != 0)
                return;
            progress->ProcessMessages();
            // The callback returns nothing, so an exception is its way out of a running load. The
            // handler below turns it into the reason in error.
            if (progress->Aborted())
                throw EJobStopped(stopReason());
        };

    // One project object and one variable table serve all rows.
    TCollSmetaDocument project;
    Parametr prm;
    int current = 0;
    for (const TListedProject &p : listed) {
        if (progress)
            progress->ProcessMessages();
        try {
            project.Clear();
            project.Guid = p.Guid;
            project.ProjNum = p.Num;
            project.ProjName = p.Name;
            project.Name = p.Name;
            project.FTypeSmeta = p.TypePrg;
            project.NumInBase = p.Num;
            project.ProjComment = p.Comment;
            project.ProjEditDate = p.EditDate;
            if (project.LoadFromBase(sqlBase, false, loading)) {
                // Cleared for each project, so that variables of the previous one do not enter
                // this price. The price must be ready before AddProject reads it.
                prm.Clear();
                CalcDogovorCenaByRule(project, nullptr, &prm);
                AddProject(project);
            }
        } catch (const EJobStopped &e) {
            error = e.Reason;
            return true;
        } catch (const std::exception &e) {
            if (LogFile)
                LogFile->Write(QStringLiteral("Сводка затрат папки %1, проект № %2: %3")
                                   .arg(FCodeSelf)
                                   .arg(p.Num)
                                   .arg(QString::fromUtf8(e.what())));
            // An exception ends the gathering, whereas a plain false from LoadFromBase skips the
            // project without a message. The user gets the project number, the log also gets the
            // cause.
            error = Tr(QStringLiteral("Ошибка открытия проекта № ")) + QString::number(p.Num);
            return true;
        }
        // Catches a stop during a load too short to reach the 256th call. The row just added
        // stays.
        if (progress && progress->Aborted()) {
            error = stopReason();
            return true;
        }
        if (progress)
            progress->setCurrentDoc(++current);
    }
    return false;
}
