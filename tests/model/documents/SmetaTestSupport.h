/*
 * Lets a test drive project code with estimates whose results are chosen by hand: the stub answers
 * the virtual queries of TSmetaDocument from public fields, and calls that would change
 * coefficients are collected in vectors for later checks. SetUp puts a factory for the stub behind
 * each kind, so a project that creates an estimate receives a stub, and AddSmeta depends on that
 * when it casts the result. TearDown empties the registry and the default project type again,
 * because both live outside the fixture object.
 */
#pragma once
// An estimate kind of the tests: a TSmetaDocument of any document kind
// whose sums, fields and answers a test sets directly, recording what the
// project asks of it; the fixture registers it for every kind.

#include "Calculator.h"
#include "DocumentsTestSupport.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassTypeAndConst.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UDocumentsModel.h"
#include "USmetaKinds.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

class TStubSmeta : public TSmetaDocument {
public:
    TStubSmeta(TCollSmetaDocument *project, int typedoc) : TSmetaDocument(project) { TypeSmeta = typedoc; }

    // The kind is used directly as an array index with no range check, so k has to lie between 0
    // and VidZatratCount - 1.
    double GetSums(TVidZatrat k) override { return Sums[k]; }
    double GetSumsRub(TVidZatrat k) override { return SumsRub[k]; }
    // Unlike the sums by kind, these accept any t: outside 0..3 the answer is 0, so a caller may
    // probe with -1.
    double GetSumsIzsk(int t) override { return t >= 0 && t < 4 ? SumsIzsk[size_t(t)] : 0; }
    double GetSumsRubIzsk(int t) override { return t >= 0 && t < 4 ? SumsRubIzsk[size_t(t)] : 0; }
    int GetIncludeIn1P() override { return IncludeIn1P; }
    bool GetIsCalculate() override { return IsCalculate; }
    TVidZatrat GetVidzatratKind() const override { return Vidzatrat; }
    int GetTypeCalc3P() const override { return TypeCalc3P; }
    bool GetIsPokazStoimost() const override { return PokazStoimost; }
    int GetTypeRascheta() const override { return TypeRascheta; }
    int GetClassResult() const override { return ClassResult; }
    int32_t GetSmetaKind() const override { return SmetaKind; }
    // The amount counts only when the set asked for holds this estimate's own Vidzatrat; the
    // survey variant below ignores the set.
    double GetSummaDopzatrati(TVidZatratSet kinds) override { return kinds.Contains(Vidzatrat) ? Dopzatrati : 0; }
    double getSummaIziskDopzatrati(TVidZatratSet) override { return IziskDopzatrati; }
    // Reads what the last CalcDocument left, so a new Amount shows here only after the next
    // calculation.
    double getSumBezNdsSmetaKind(TVidZatratSet kinds) override { return kinds.Contains(Vidzatrat) ? FSummaBezNds : 0; }
    // The default PrintKind of -1 gives no print options at all; a value from 0 up picks that item
    // of PrintOpt.
    TPrintDoc *getCurrentPrintOpt() override { return PrintKind >= 0 ? PrintOpt->Item(PrintKind) : nullptr; }
    void CalcDocument(Parametr &) override
    {
        ++Calculated;
        FSummaBezNds = Amount;
        FSumZP = Lines < 0 ? Amount : Lines;
        if (IsNotNDSObject)
            FSummaNeoblagNDS = Amount;
    }
    bool AssignKoefFromPar(const TCollKoefficent *, int variant) override
    {
        // Recorded before answering, so the test sees each request even when KoefChanged makes the
        // stub report that nothing changed.
        KoefVariants.push_back(variant);
        return KoefChanged;
    }
    bool AssignKoefProcFromPar(const TCollKoefProc *, int variant) override
    {
        KoefProcVariants.push_back(variant);
        return false;
    }
    void DeleteKoef(const QString &guid) override { DeletedKoef.push_back(guid); }
    void DeleteKoefProc(int procId, const QString &guid) override
    {
        // Both arguments are joined into one text to compare at once: procId 3 with guid "abc" is
        // kept as "3/abc".
        DeletedKoefProc.push_back(QString::number(procId) + QLatin1Char('/') + guid);
    }
    // Its properties: Num, NameStrojka and the stage.
    void SaveToStream(TStream &s) const override
    {
        // The values carry no tags, so LoadFromStream must read them in exactly this order.
        StrToStream(s, Num);
        StrToStream(s, NameStrojka);
        s.WriteInt32(FStadSmeta);
    }
    void LoadFromStream(TStream &s) override
    {
        StrFromStream(s, Num);
        StrFromStream(s, NameStrojka);
        SetStadSmeta(s.ReadInt32());
    }

    std::array<double, VidZatratCount> Sums{};
    std::array<double, VidZatratCount> SumsRub{};
    std::array<double, 4> SumsIzsk{};
    std::array<double, 4> SumsRubIzsk{};
    double Amount = 0; // what CalcDocument leaves as the sum without VAT
    double Lines = -1; // the sum of its lines (FSumZP); -1: the whole amount
    int IncludeIn1P = 1;
    bool IsCalculate = true;
    TVidZatrat Vidzatrat = vzNone;
    int TypeCalc3P = -1;
    bool PokazStoimost = false;
    int TypeRascheta = -1;
    int ClassResult = 0;
    int32_t SmetaKind = -1;
    double Dopzatrati = 0;
    double IziskDopzatrati = 0;
    int PrintKind = -1;
    bool KoefChanged = false;
    int Calculated = 0;
    std::vector<int> KoefVariants;
    std::vector<int> KoefProcVariants;
    std::vector<QString> DeletedKoef;
    std::vector<QString> DeletedKoefProc;
};

// Every kind registered as TStubSmeta; the projects take the method the
// test gives them.
class SmetaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory captures kind by value, because it runs long after the loop variable is
        // gone.
        for (int kind = 0; kind < TypeDocCount; ++kind)
            RegisterSmetaKind(kind, [kind](TCollSmetaDocument &project) -> std::unique_ptr<TSmetaDocument> {
                return std::make_unique<TStubSmeta>(&project, kind);
            });
        // The lambda reads ProjectType when it is called, not now, so a test may change the field
        // after SetUp and before it creates a project.
        DefaultProjectType = [this] { return ProjectType; };
    }
    void TearDown() override
    {
        // The lambda set in SetUp holds this fixture's address, so it must be dropped before the
        // fixture is destroyed.
        ResetSmetaKinds();
        DefaultProjectType = nullptr;
    }

    // A new estimate of the kind, added to the project.
    TStubSmeta &AddSmeta(TCollSmetaDocument &project, int typedoc, const QString &num = QString())
    {
        auto smeta = project.CreateSmeta(typedoc);
        // The cast is valid only while the factories from SetUp are registered. The pointer is
        // taken before the move below, which leaves smeta empty.
        auto *stub = static_cast<TStubSmeta *>(smeta.get());
        stub->Num = num;
        stub->CodeSelf = GetNewId();
        project.Add(std::move(smeta));
        // The estimate now belongs to the project, so the reference must not be used after the
        // project drops it.
        return *stub;
    }

    int32_t ProjectType = 1;
    ScopedRegionalSettings FRegional{QChar(','), QChar(' ')};
};
