#pragma once
// Projects made of estimates by price collections with the program's own
// standard rate lines (A + B * X at stage multipliers 1), for the tests of
// the estimate, the project's totals and the project's storage. The kind
// registry is the built-in one; new projects take the method the test
// gives them.

#include "RascenkaBaseTestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UDocumentsModel.h"
#include "USmetaKinds.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <memory>

class SmetaBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRatesContext();
        ResetSmetaKinds();
        DefaultProjectType = [this] { return ProjectType; };
    }
    void TearDown() override
    {
        ResetSmetaKinds();
        ResetRatesContext();
        DefaultProjectType = nullptr;
    }

    // A new project with a GUID and the count of decimals.
    static std::unique_ptr<TCollSmetaDocument> NewProject(uint8_t digits = 2)
    {
        auto p = std::make_unique<TCollSmetaDocument>();
        p->Guid = GetNewId();
        p->SetDigCount(digits);
        return p;
    }

    // A new estimate by price collections of the kind, added to the
    // project: its GUID, number and name.
    static TSmetaDocumentBase &AddBase(TCollSmetaDocument &p, const QString &num, int32_t kind = skProj)
    {
        auto made = p.CreateSmeta(tdBase);
        auto *smeta = static_cast<TSmetaDocumentBase *>(made.get());
        smeta->CodeSelf = GetNewId();
        smeta->Num = num;
        smeta->NameStrojka = QStringLiteral("Кошторис ") + num;
        smeta->SetSmetaKind(kind);
        p.Add(std::move(made));
        smeta->StateDoc = 2;
        smeta->ParamModify = smeta->RascModify = smeta->ModifyKoef = true;
        return *smeta;
    }

    // Appends a rate A + B * X of the kind of costs to the list: book П1
    // for design kinds, И1 for survey ones.
    static TRascenkaBase &AddRate(TCollRascenkaParent &list, double a, double b, double x, TVidZatrat vz = vzProj)
    {
        auto line = MakeRate(a, b, x, vzProektGroup.Contains(vz) ? QStringLiteral("П1-1-1") : QStringLiteral("И1-1-1"));
        line->SetVidZatrat(vz);
        line->FIsCalculate = true;
        TRascenkaBase &added = *line;
        list.Add(std::move(line));
        return added;
    }
    static TRascenkaBase &AddRate(TSmetaDocumentBase &smeta, double a, double b, double x, TVidZatrat vz = vzProj)
    {
        return AddRate(*smeta.Rasc, a, b, x, vz);
    }

    // A section at the end of the estimate's lines; its own list.
    static TCollRascenkaParent &AddSection(TSmetaDocumentBase &smeta, const QString &name)
    {
        auto section = std::make_unique<TRascenkaRazdel>(smeta.Rasc.get());
        section->NameUser = name;
        section->FIsCalculate = true;
        TCollRascenkaParent &own = *section->CollRasc;
        smeta.Rasc->Add(std::move(section));
        return own;
    }

    // A formula line of additional costs.
    static std::unique_ptr<TDopZatrati> DopLine(const QString &var, const QString &formula)
    {
        auto d = std::make_unique<TDopZatrati>();
        d->SetNameVar(var);
        d->SetFormula(formula);
        return d;
    }

    // The value of a variable of the table; 0 when undefined.
    static double Var(const Parametr &prm, const QString &name)
    {
        double v = 0;
        prm.get(name, v);
        return v;
    }

    int32_t ProjectType = 1;
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
};
