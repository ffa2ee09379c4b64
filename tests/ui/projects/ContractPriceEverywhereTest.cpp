// One project's contract price as every place shows it: the project
// structure's recalculation, the contract-price window's print, batch
// printing (its row, its recount and its printout) and the act of the
// whole project give one total, coefficients and taxes included; only the
// act of a single estimate leaves the contract coefficients out.

#include "ProjectFrameSupport.h"
#include "SmetaTestSupport.h"
#include "UClassAct.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UClassStructSmtCost.h"
#include "UDopzatDocument.h"
#include "UFReportCore.h"
#include "UPrintDogCena.h"
#include "UProjectSeam.h"
#include "UReportPack.h"
#include "ClassPrintDogCena.h"
#include "UfrProjectBase.h"

#include <gtest/gtest.h>

namespace {

class ContractPriceEverywhere : public SmetaTest {
protected:
    void SetUp() override
    {
        SmetaTest::SetUp();
        TCollSmetaDocument &p = *Host.Proj;
        p.Guid = GetNewId();
        p.Num = QStringLiteral("П-9");
        p.Name = QStringLiteral("Проект");
        p.SetDigCount(2);
        ASSERT_TRUE(SetProjectNalogByName(p, QStringLiteral("НДС 20%")));
        p.DopZat->Assign(p.Nalogs->GetItem(p.Nalogs->GetCurrentIndex())->CollDZ);
        for (const auto &[amount, kind] : {std::pair{214375.0, vzProj}, std::pair{42875.0, vzIzisk}}) {
            TStubSmeta &s = AddSmeta(p, tdBase, QString::number(p.Count() + 1));
            s.Amount = amount;
            s.Sums[kind] = amount;
            s.Vidzatrat = kind;
            s.SmetaKind = kind == vzProj ? skProj : skGeol;
            s.NameStrojka = QStringLiteral("Кошторис %1").arg(p.Count());
            s.StateDoc = 0;
        }
        // The contract coefficients the user entered: design 1.25, survey
        // 1.2, acting on the contract price (not inside the rates).
        TDogovorCena &dc = *p.DogovorCena;
        dc.SetIsPrintDCCalc(true);
        dc.Norma2.NaborStru.Init(13, 0);
        dc.set_DigCount(2);
        for (auto [kind, k] : {std::pair{vzProj, 1.25}, std::pair{vzIzisk, 1.2}}) {
            dc.SetCheckKoefByUser(kind, true);
            dc.Norma2.NaborStru.GetItemVidZatrat(kind)->KoefByUser = k;
        }
        ASSERT_FALSE(p.GetCheckKoeffDCInRasc());
        Frame = std::make_unique<TfrProjectBase>(Host);
        Frame->LoadProject(p.Guid, 1, QString(), true);
    }
    void TearDown() override
    {
        Frame.reset();
        ProjectSeam() = TProjectSeam();
        ReportPackSeams() = TReportPackSeams();
        DogCenaPreview() = nullptr;
        SmetaTest::TearDown();
    }
    TCollSmetaDocument &Proj() { return *Host.Proj; }

    // The act's contract price of the focused document, through the act
    // command.
    double ActSum(const QString &guid)
    {
        double sum = -1;
        ProjectSeam().Act1 = [&](QWidget *, TActTotal &act, int, TCollSmetaDocument &, ISmeta &, TCollDopZatrati &,
                                 const QString &) {
            sum = act.SumDC;
            return false;
        };
        Frame->SetFocusedDocument(guid);
        Frame->ActClick();
        return sum;
    }

    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TFakeHost Host;
    std::unique_ptr<TfrProjectBase> Frame;
};

TEST_F(ContractPriceEverywhere, OneTotalInEveryPlace)
{
    TCollSmetaDocument &p = Proj();
    // The structure page's recalculation is the reference: design
    // 214 375 * 1.25 + survey 42 875 * 1.2 = 319 418.75, with 20 % VAT.
    Frame->ProjectCalc(false);
    const double window = p.DogovorCena->FSummaDC_full;
    const double withoutTaxes = p.DogovorCena->FSummaDC_wo_Nalogs;
    ASSERT_NEAR(withoutTaxes, 319418.75, 0.005);
    ASSERT_NEAR(window, 383302.5, 0.005) << "the VAT line acts";

    struct TPlace {
        const char *what;
        std::function<double()> total;
    };
    const TPlace places[] = {
        {"the contract-price window's print",
         [&] {
             double printed = -1;
             DogCenaPreview() = [&](QWidget *, std::unique_ptr<TClassPrintDogCena>) {
                 printed = p.DogovorCena->FSummaDC_full;
             };
             const TNalog *variant = p.Nalogs->GetItem(p.Nalogs->GetCurrentIndex());
             PrintDocDogovorPriceOn(nullptr, p, variant, *p.DogovorCena);
             return printed;
         }},
        {"batch printing's row",
         [&] {
             TReportPack pack;
             pack.SetProject(&p);
             return pack.Table.Row(0).mteSumm;
         }},
        {"batch printing's recount",
         [&] {
             TReportPack pack;
             pack.SetProject(&p);
             pack.TickAll();
             return pack.Table.Row(0).mteSumm;
         }},
        {"batch printing's printout",
         [&] {
             double printed = -1;
             ReportPackSeams().CreateClassPrintDogCena = [&](TCollSmetaDocument &project,
                                                              const std::vector<TSmetaDocument *> &) {
                 printed = project.DogovorCena->FSummaDC_full;
                 return std::unique_ptr<TReportParam>();
             };
             TReportPack pack;
             pack.SetProject(&p);
             pack.TickAll();
             pack.Table.RecNo = 0;
             TFReportCore core;
             pack.PrintCurrentSmeta(core, core.Report1());
             return printed;
         }},
        {"the act of the whole project", [&] { return ActSum(p.Guid); }},
        {"the structure page again",
         [&] {
             Frame->ProjectCalc(false);
             return p.DogovorCena->FSummaDC_full;
         }},
    };
    for (const TPlace &place : places) {
        p.DogovorCena->FSummaDC_full = 0;
        EXPECT_NEAR(place.total(), window, 0.005) << place.what;
    }

    // The one exception: the act of a single estimate is that estimate's
    // price without the contract coefficients (42 875 + 20 % VAT).
    EXPECT_NEAR(ActSum(p.GetItem(1)->CodeSelf), 51450, 0.005);
}

} // namespace
