#pragma once
// The projects of the contract-price window tests: estimates whose sums the
// test sets (the stub kind of the documents tests) under the tax system
// "НДС 20%", and the stored form of a contract price to compare.

#include "GuiTestSupport.h"
#include "SmetaTestSupport.h"
#include "UClassDogovorCena.h"
#include "UClassNalog.h"
#include "UClassStructSmtCost.h"
#include "UContractBind.h"
#include "UDogovorPriceView.h"
#include "fmQVMessageBoxU.h"

#include <QByteArray>
#include <QLabel>

#include <memory>

class ContractTest : public SmetaTest {
protected:
    ContractTest() { ContractSlots() = TContractSlots(); }
    ~ContractTest() override { ContractSlots() = TContractSlots(); }

    // A project of the method with two decimals, "НДС 20%" active and
    // estimates by price collections of 1 000 (design), 500 (survey) and
    // 300 (geodesy).
    std::unique_ptr<TCollSmetaDocument> MakeProject(int method = 0)
    {
        ProjectType = method;
        auto p = std::make_unique<TCollSmetaDocument>();
        p->SetDigCount(2);
        EXPECT_TRUE(SetProjectNalogByName(*p, QStringLiteral("НДС 20%")));
        p->DopZat->Assign(p->Nalogs->GetItem(p->Nalogs->GetCurrentIndex())->CollDZ);
        Estimate(*p, tdBase, vzProj, 0, 1000);
        Estimate(*p, tdBase, vzIzisk, 1, 500);
        Estimate(*p, tdBase, vzEngGeo, 2, 300);
        return p;
    }

    TStubSmeta &Estimate(TCollSmetaDocument &p, int typedoc, TVidZatrat kind, int smetaKind, double amount)
    {
        TStubSmeta &s = AddSmeta(p, typedoc, QString::number(p.GetCount() + 1));
        s.Amount = amount;
        s.Vidzatrat = kind;
        s.SmetaKind = smetaKind;
        s.Sums[kind] = amount;
        return s;
    }

    // The coefficient of a kind set by hand in the contract's cost structure.
    static void SetManualKoef(TDogovorCena &dc, TVidZatrat kind, double value)
    {
        TCollStructSmtCost *table = dc.Norma2.NaborStru.GetItemVidZatrat(kind);
        ASSERT_NE(table, nullptr);
        table->CheckKoefByUser = true;
        table->KoefByUser = value;
    }

    static QByteArray Bytes(const TDogovorCena &dc)
    {
        TMemoryStream s;
        dc.SaveToStream(s);
        return s.Bytes();
    }

    // An amount as the windows show it with two decimals.
    static QString Money(double value) { return FormatFloat(GetRoundString(2, true), value); }

    ScopedLanguage FLanguage{QStringLiteral("ru")};
};
