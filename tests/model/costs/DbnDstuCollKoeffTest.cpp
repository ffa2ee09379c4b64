// Twins of coefficients between the normative variants.

#include "CostsTestSupport.h"
#include "NormativeDbTest.h"
#include "TestSupport.h"
#include "UDbnDstuCollKoeff.h"
#include "UKoeffBase.h"
#include "UKoeffTables.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>

namespace {

// Row 0 of the twin table.
const QString Row0Col0 = QStringLiteral("F3E63C9E-DA8A-4B95-AB33-54EDA26B728D");
// The digit after Col is the column number that Find and Update take as their target; column 1 is
// the ДБН one.
const QString Row0Col1 = QStringLiteral("0A94C817-99FC-456C-941C-6EF79B0FF73E");
// Row 0 gives this same code for columns 2, 3 and 4, as the cases of Find show.
const QString Row0Col2 = QStringLiteral("C145C677-E106-40AB-9ECD-498A8A7AB51D");
// Row 8 has no ДБН twin.
const QString Row8Col0 = QStringLiteral("98DF0254-76FF-468A-A3EC-2C9301CD31C0");

// NewKoef sets value and default alike; the name and formula are added so that a test can see
// whether a swap brought them over from the twin.
std::unique_ptr<TKoefficent> Twin(const QString &code, double value, const QString &name)
{
    auto k = NewKoef(code, value);
    k->Name[0] = name;
    k->Formula = QStringLiteral("=1");
    return k;
}

} // namespace

TEST(DbnDstuCollKoeff, TablesHoldEachCodeInOneRow)
{
    const QRegularExpression guid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // Remembers the row in which a code was met. Looking up an unseen code returns the current
    // row, so the first meeting passes. A code may repeat within its row, but in a second row it
    // would make the twin ambiguous.
    QHash<QString, int> rowOf;
    for (int r = 0; r < static_cast<int>(DbnDstuKoeffArr.size()); ++r)
        for (QStringView cell : DbnDstuKoeffArr[r].Code) {
            // An empty cell means that the row has no twin in that column.
            if (cell.isEmpty())
                continue;
            const QString code = cell.toString();
            EXPECT_TRUE(guid.match(code).hasMatch()) << code.toStdString();
            EXPECT_EQ(rowOf.value(code, r), r) << code.toStdString();
            rowOf.insert(code, r);
        }
    // The amendment coefficients are the twins in columns 4 and 3 of one row.
    for (const TDbnDstuKoeffNewRow &row : DbnDstuKoeffArrNew) {
        QString twin;
        // Starts from the code of one column and asks for the other. ASSERT is used because twin
        // means nothing after a failed search.
        ASSERT_TRUE(TDbnDstuCollKoeff::Find(row.Variant4.toString(), 3, twin));
        EXPECT_EQ(twin, row.Variant3.toString());
    }
    for (const auto *list : {&PoprKoefDBN, &PoprKoefDSTU})
        for (QStringView code : *list)
            EXPECT_TRUE(guid.match(code.toString()).hasMatch());
}

TEST(DbnDstuCollKoeff, Find)
{
    // Where is the column wanted, not the one Code stands in: the search accepts a code from
    // different columns, so Row0Col1 with column 0 leads back to Row0Col0. Found with an empty
    // Twin means that the row is known but has no code in that column.
    struct Case {
        QString Code;
        int Where;
        bool Found;
        QString Twin;
    };
    const Case cases[] = {
        {Row0Col0, 1, true, Row0Col1},
        {Row0Col1, 0, true, Row0Col0},
        {Row0Col0, 2, true, Row0Col2},
        {Row0Col0, 3, true, Row0Col2},
        {Row0Col0, 4, true, Row0Col2},
        {Row0Col2, 5, true, QStringLiteral("968D5A76-E478-4C1C-BCFE-B9197224311B")},
        {Row0Col2, 9, true, Row0Col1}, // any other column counts as 1
        {Row8Col0, 1, true, QString()},
        // The ДБН index coefficient of design works and its counterpart.
        {QStringLiteral("A4EA6FFB-6F1D-4233-9484-702140DF98C6"), 0, true,
         QStringLiteral("BDB8FE9E-AB91-4594-846A-EDBC4FF9C8F5")},
        {QStringLiteral("2D46B776-3294-44FC-B49D-57CFA1C21909"), 4, true,
         QStringLiteral("18E7FEBC-4345-401B-B3D5-93B30F8C7A9E")},
        {QStringLiteral("6BF2599D-D8C0-440D-9DDF-780E495D6EE2"), 5, true,
         QStringLiteral("2F7B8F45-094E-43FD-81BA-E835AFCDB860")},
        {QStringLiteral("11111111-2222-3333-4444-555555555555"), 1, false, QString()},
        {QString(), 1, false, QString()},
    };
    for (const Case &c : cases) {
        // The marker text tells an empty twin written by Find from a variable it never touched,
        // which matters for row 8.
        QString twin = QStringLiteral("unset");
        EXPECT_EQ(TDbnDstuCollKoeff::Find(c.Code, c.Where, twin), c.Found) << c.Code.toStdString();
        // After a failed search the content of twin is left unchecked, so callers should go by the
        // return value.
        if (c.Found) {
            EXPECT_EQ(twin, c.Twin) << c.Code.toStdString() << " " << c.Where;
        }
    }
}

// Follows one coefficient with a user's value through a swap, next to one without a twin and one
// without a row.
TEST(DbnDstuCollKoeff, SwapKeepsTheUsersValueAndMarks)
{
    // The twin is looked up in this list, so no database is needed.
    TCollKoefficent source(QStringLiteral("К"));
    source.Add(Twin(Row0Col1, 1.5, QStringLiteral("ДБН")));

    TCollKoefficent list(QStringLiteral("К"));
    // Default 1.2 and value 1.3 differ, which is how a user's value is recognised; the two marks
    // are set so that their survival can be checked.
    auto own = NewKoef(Row0Col0, 1.2);
    own->FValue = 1.3; // the user's value
    own->IsCalculate = false;
    own->flKoefIsPar = true;
    list.Add(std::move(own));
    list.Add(NewKoef(Row8Col0, 1.1));
    list.Add(NewKoef(QStringLiteral("OTHER"), 1.7));

    TDbnDstuCollKoeff &mapper = TDbnDstuCollKoeff::GetInstance();
    // Column -1 means no variant, and the list stays as it is.
    mapper.Update(list, -1, true, &source);
    EXPECT_EQ(list.GetItem(0)->Code, Row0Col0);

    mapper.Update(list, 1, true, &source);
    const TKoefficent &k = *list.GetItem(0);
    EXPECT_EQ(k.Code, Row0Col1);
    EXPECT_EQ(k.Name[0], QStringLiteral("ДБН"));
    EXPECT_EQ(k.Formula, QStringLiteral("=1"));
    // The user's 1.3 stays while the default goes from 1.2 to the twin's 1.5, so the value still
    // counts as the user's own afterwards.
    EXPECT_DOUBLE_EQ(k.get_Value(), 1.3);
    EXPECT_DOUBLE_EQ(k.get_DefVal(), 1.5);
    EXPECT_FALSE(k.IsCalculate);
    EXPECT_TRUE(k.flKoefIsPar);
    // The list received a copy of its own: had the source's object been shared, the 1.3 would now
    // show up here.
    EXPECT_DOUBLE_EQ(source.GetItem(0)->get_Value(), 1.5);
    // No ДБН twin, no row: unchanged (no database to ask).
    EXPECT_EQ(Codes(list), (QStringList{Row0Col1, Row8Col0, "OTHER"}));

    // A coefficient at its default takes the twin's value.
    TCollKoefficent atDefault(QStringLiteral("К"));
    atDefault.Add(NewKoef(Row0Col0, 1.2));
    // Value and default are both 1.2, so there is nothing of the user's to keep and both follow
    // the twin.
    mapper.Update(atDefault, 1, false, &source);
    EXPECT_DOUBLE_EQ(atDefault.GetItem(0)->get_Value(), 1.5);
}

TEST(DbnDstuCollKoeff, InheritanceSwapsFirst)
{
    // The child still holds the coefficient of the other variant with a
    // value of its own; inheritance with a variant column swaps it, then
    // follows the parent.
    TCollKoefficent parent(QStringLiteral("К"));
    parent.Add(Twin(Row0Col1, 1.5, QStringLiteral("ДБН")));
    TCollKoefficent child(QStringLiteral("К"));
    auto k = NewKoef(Row0Col0, 1.2);
    k->FValue = 1.3;
    child.Add(std::move(k));

    // The result is false although code and default have changed, so a caller cannot read it as
    // "nothing happened". The swap has to come first because parent and child hold different codes
    // until then.
    EXPECT_FALSE(child.AssignKoefFromParent(&parent, 1, true));
    ASSERT_EQ(Codes(child), QStringList{Row0Col1});
    // The child's own 1.3 is not overwritten by the parent's 1.5, which arrives as the default
    // only.
    EXPECT_DOUBLE_EQ(child.GetItem(0)->get_Value(), 1.3);
    EXPECT_DOUBLE_EQ(child.GetItem(0)->get_DefVal(), 1.5);
    EXPECT_TRUE(child.GetItem(0)->flKoefIsPar);
}

TEST(DbnDstuCollKoeff, OneMapperPerProcess)
{
    TDbnDstuCollKoeff *first = &TDbnDstuCollKoeff::GetInstance();
    EXPECT_EQ(first, &TDbnDstuCollKoeff::GetInstance());
    // The second release finds no instance and must do no harm. The pointer taken above is not to
    // be used from here on.
    TDbnDstuCollKoeff::ReleaseInstance();
    TDbnDstuCollKoeff::ReleaseInstance();
    QString twin;
    // Asking again after a release makes a new, working mapper.
    EXPECT_TRUE(TDbnDstuCollKoeff::GetInstance().Find(Row0Col0, 1, twin));
}

// --- With the normative database ---------------------------------------------

namespace {

// Adds to the database fixture a way to fill the normative base, so that twins can be found
// without a source list.
class DbnDstuDb : public NormativeDb {
protected:
    // Takes the coefficient over and drops it once it is written, so whatever the mapper finds
    // later was read from the base.
    void Store(std::unique_ptr<TKoefficent> k)
    {
        k->DocVer = 1;
        SaveKoeffToBase(Dm->sqNdi, *k, true, false);
    }
};


TEST_F(DbnDstuDb, TwinsFromTheNormativeBase)
{
    Store(Twin(Row0Col2, 2.5, QStringLiteral("ДСТУ")));
    TCollKoefficent list(QStringLiteral("К"));
    list.Add(NewKoef(Row0Col0, 1.2));
    list.Add(NewKoef(Row8Col0, 1.1)); // its twin is not in the base

    // With a null source the twin comes from the base. Row 8 has a code in column 2, but the base
    // does not hold it, so that coefficient stays unswapped.
    TDbnDstuCollKoeff::GetInstance().Update(list, 2, false, nullptr);
    EXPECT_EQ(Codes(list), (QStringList{Row0Col2, Row8Col0}));
    EXPECT_EQ(list.GetItem(0)->Name[0], QStringLiteral("ДСТУ"));
    EXPECT_DOUBLE_EQ(list.GetItem(0)->get_Value(), 2.5);
}

TEST_F(DbnDstuDb, AmendmentCoefficients)
{
    const TDbnDstuKoeffNewRow &first = DbnDstuKoeffArrNew[0];
    const TDbnDstuKoeffNewRow &second = DbnDstuKoeffArrNew[1];
    const TDbnDstuKoeffNewRow &third = DbnDstuKoeffArrNew[2];
    // Three codes of column 4 and one of column 3 are stored, so the two calls with amendments
    // below can add different numbers of coefficients.
    for (QStringView code : {first.Variant4, second.Variant4, third.Variant4, first.Variant3})
        Store(NewKoef(code.toString(), 1.1));

    TCollKoefficent list(QStringLiteral("К"));
    // The second row is put in first, so the result shows that present items keep their place and
    // added ones follow in table order.
    list.Add(NewKoef(second.Variant4.toString(), 1.3));
    TDbnDstuCollKoeff::GetInstance().Update(list, 4, true, nullptr);
    // Present ones stay as they are; the others the base holds are added.
    EXPECT_EQ(Codes(list),
              (QStringList{second.Variant4.toString(), first.Variant4.toString(), third.Variant4.toString()}));
    EXPECT_DOUBLE_EQ(list.GetItem(0)->get_Value(), 1.1); // swapped for itself from the base

    TCollKoefficent other(QStringLiteral("К"));
    // An empty list gets the one code of column 3 that the base holds; the other rows are passed
    // over.
    TDbnDstuCollKoeff::GetInstance().Update(other, 3, true, nullptr);
    EXPECT_EQ(Codes(other), QStringList{first.Variant3.toString()});
    TCollKoefficent none(QStringLiteral("К"));
    // Nothing is added when the flag is off, even for column 4, nor for column 2 when it is on:
    // amendments need both the flag and a column that has them.
    TDbnDstuCollKoeff::GetInstance().Update(none, 4, false, nullptr);
    TDbnDstuCollKoeff::GetInstance().Update(none, 2, true, nullptr);
    EXPECT_EQ(none.GetCount(), 0);
}

} // namespace
