// The inspection corrections of the normative database on the lines of an
// inspection estimate, and inspection records in table RASC.

// The fixture of the cost model's tests on the normative database.
#include "../costs/NormativeDbTest.h"
#include "TestSupport.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascenkaObserve.h"
#include "UIBRascenkaDB.h"
#include "URatesContext.h"

#include <gtest/gtest.h>

namespace {

class ObserveDb : public NormativeDb {
protected:
    void SetUp() override
    {
        NormativeDb::SetUp();
        ResetRatesContext();
        Exec(QStringLiteral("delete from RASC"));
    }
    void TearDown() override
    {
        ResetRatesContext();
        NormativeDb::TearDown();
    }

    // A correction of the kind with its range of basis codes (short forms).
    void WriteCorrection(const QString &code, uint8_t typeCalc, double value, const QString &from, const QString &to)
    {
        TPopravka p;
        p.Code = code;
        p.TypeCalc = typeCalc;
        p.FValue = p.FDefVal = value;
        p.Formula = QString::number(value);
        TMemoryStream pr;
        p.SaveToStreamBase(pr);
        TIBSQL q(Dm->DB);
        q.SetSQL(QStringLiteral("insert into POPR (CODE, PR) values (:CODE, :PR)"));
        q.ParamByName(QStringLiteral("CODE")).SetString(code);
        q.ParamByName(QStringLiteral("PR")).SetBytes(pr.Bytes());
        q.ExecQuery();
        q.SetSQL(QStringLiteral("insert into POPRLINK (CODEPOPR, OBOSNOV1, OBOSNOV2) values (:C, :A, :B)"));
        q.ParamByName(QStringLiteral("C")).SetString(code);
        q.ParamByName(QStringLiteral("A")).SetString(TObosnovVEZ::MakeFullObosnov(from));
        q.ParamByName(QStringLiteral("B")).SetString(TObosnovVEZ::MakeFullObosnov(to));
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
    }

    // A line of the code with the norm 10 per 100 units and 150 units.
    static std::unique_ptr<TRascenkaObserve> Line(const QString &code)
    {
        auto line = std::make_unique<TRascenkaObserve>();
        line->SetShortObosnov(code);
        line->SizeVal = 100;
        line->ObemVal = 150;
        auto res = std::make_unique<TResObserve>();
        res->Value = 10;
        line->Res->Add(std::move(res));
        return line;
    }

    ScopedRegionalSettings FRegional{QChar('.'), QChar(' ')};
};

TEST_F(ObserveDb, AVolumeAboveTheSizeValueTakesTheInspectionCorrectionsOfItsRange)
{
    WriteCorrection(QStringLiteral("0ПБ10001"), 5, 0.5, QStringLiteral("ПБ1-2-1"), QStringLiteral("ПБ1-2-9"));
    // Not an inspection correction, another range, another book (codes of
    // corrections begin with the book of the rates they serve).
    WriteCorrection(QStringLiteral("0ПБ10002"), 0, 2, QStringLiteral("ПБ1-2-1"), QStringLiteral("ПБ1-2-9"));
    WriteCorrection(QStringLiteral("0ПБ10003"), 5, 0.8, QStringLiteral("ПБ1-3-1"), QStringLiteral("ПБ1-3-9"));
    WriteCorrection(QStringLiteral("0ПБ20001"), 5, 0.7, QStringLiteral("ПБ1-2-1"), QStringLiteral("ПБ1-2-9"));

    auto line = Line(QStringLiteral("ПБ1-2-3"));
    // The excess over the size value is weighted by the correction.
    EXPECT_DOUBLE_EQ(line->Calculate(), 12.5);
    ASSERT_EQ(line->Popr->GetCount(), 1);
    const TPopravka &p = *line->Popr->GetItem(0);
    EXPECT_EQ(p.Code, QStringLiteral("0ПБ10001"));
    EXPECT_TRUE(p.IsCalculate);
    EXPECT_EQ(line->FStRaschet, QStringLiteral("(10 + ((150 - 100) / 100) * 10 * 0.5)"));

    // A correction the line holds is not added twice; one the user removed
    // comes back with the next calculation.
    line->Calculate();
    EXPECT_EQ(line->Popr->GetCount(), 1);
    line->Popr->Delete(0);
    line->Calculate();
    EXPECT_EQ(line->Popr->GetCount(), 1);

    // At the size value the base is not asked.
    auto atSize = Line(QStringLiteral("ПБ1-2-3"));
    atSize->ObemVal = 100;
    EXPECT_EQ(atSize->Calculate(), 10);
    EXPECT_EQ(atSize->Popr->GetCount(), 0);

    // Without a normative database nothing is added.
    dmData = nullptr;
    auto offline = Line(QStringLiteral("ПБ1-2-3"));
    EXPECT_EQ(offline->Calculate(), 15);
    EXPECT_EQ(offline->Popr->GetCount(), 0);
}

TEST_F(ObserveDb, InspectionRecordsAreWrittenAndReadAsRows)
{
    TIBSQL q(Dm->DB);
    TIBRascenkaObserve record;
    record.setObosnov(QStringLiteral("ПБ1-2-3"));
    record.SetName(0, QStringLiteral("Обследование стен"));
    record.SetName(1, QStringLiteral("Обстеження стін"));
    record.Size[0] = QStringLiteral("100 м2");
    record.SizeVal = 100;
    auto res = std::make_unique<TResObserve>();
    res->Name[0] = QStringLiteral("Визуальный осмотр");
    res->Value = 6.5;
    res->SizeVal = 100;
    record.Res->Add(std::move(res));
    WriteIBRascRow(q, record);
    Exec(QStringLiteral("update RASC set STATE = 1"));

    std::unique_ptr<TIBRascenkaParent> read = ReadIBRascRow(q, QStringLiteral("ПБ1-2-3"), 3, QStringLiteral("ПБ1"));
    auto *o = dynamic_cast<TIBRascenkaObserve *>(read.get());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->CT, ctRascObserve);
    EXPECT_EQ(o->State, ssDeleted);
    EXPECT_EQ(o->GetName(1), QStringLiteral("Обстеження стін"));
    EXPECT_EQ(o->SizeVal, 100);
    ASSERT_EQ(o->Res->GetCount(), 1);
    EXPECT_EQ(o->Res->GetItem(0)->Name[0], QStringLiteral("Визуальный осмотр"));
    EXPECT_EQ(o->Res->GetItem(0)->Value, 6.5);

    q.SetSQL(QStringLiteral("select CT, SEARCHNAMEUA from RASC"));
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CT")).AsInteger(), 5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SEARCHNAMEUA")).AsString(), QStringLiteral(" ОБСТЕЖЕННЯ СТІН "));
    q.Close();

    // The line pasted from the row calculates with its resources.
    TRascenkaObserve line;
    line.AssignFromBase(*o);
    line.ObemVal = 100;
    EXPECT_EQ(line.Calculate(), 6.5);
}

} // namespace
