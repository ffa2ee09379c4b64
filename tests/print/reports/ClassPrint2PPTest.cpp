// The checking form 2-П model: the index coefficients of survey works and
// the total row, the base-price columns of the lines, and where its rows
// differ from form 2-П.

#include "ClassPrint2PP.h"
#include "Print2PTestSupport.h"

namespace {

// An index coefficient (level 2000) of a kind of costs.
TKoefficent &AddIndex(TCollKoefficent &list, const QString &name, const QString &prnName, double value,
                      TVidZatrat vz)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = name;
    k->Level = 2000;
    k->FValue = k->FDefVal = value;
    k->Name[0] = k->Name[1] = name;
    k->PrnName[0] = k->PrnName[1] = prnName;
    k->vzK = vz;
    TKoefficent &ref = *k;
    list.Add(std::move(k));
    // The reference lets the caller change the coefficient after the list has taken it over, as
    // the next test but one does with IsCalculate.
    return ref;
}

} // namespace

class ClassPrint2PP : public Print2PFixture {};

TEST_F(ClassPrint2PP, FactoryUsesTheFormOptionsWhateverKind)
{
    auto m = CreateClassPrint2PP(&Smeta);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->TypePrint(), 1);
    EXPECT_EQ(m->PrintOpt(), &Opt());
    EXPECT_EQ(m->PublishedText(QStringLiteral("FormaLong")), "2-П(п)");
    EXPECT_EQ(m->PublishedText(QStringLiteral("Form2p")), "Форма № 2-П (проверочная)");
    // The type is changed under a finished model and the caption follows, so it is worked out when
    // it is read: type 5 gives an empty one.
    Proj.set_TypeSmeta(5);
    EXPECT_EQ(m->PublishedText(QStringLiteral("Form2p")), "");
    // The name isn't published at all, which is more than being empty; the 3-На model does publish
    // both names.
    EXPECT_FALSE(m->HasPublished(QStringLiteral("SmetaKoefList")));
    EXPECT_FALSE(m->HasPublished(QStringLiteral("udVidRabot1Header")));
}

TEST_F(ClassPrint2PP, WithoutIndexCoefficientsTheCoefficientRowIsEmpty)
{
    // Not an index, not a survey kind, or switched off: none qualifies.
    AddIndex(*Smeta.Koeff, QStringLiteral("Ки проект"), QStringLiteral("пр"), 1.5, vzProj);
    AddIndex(*Smeta.Koeff, QStringLiteral("Ки выкл"), QStringLiteral("выкл"), 2, vzIzisk).IsCalculate = false;
    TClassPrint2PP m(&Proj, &Smeta);
    Bind(m);
    // The set is found by name in the report, where binding the model puts it, so Bind must come
    // first.
    TUserDataSet *koef = Report.FindDataSet(QStringLiteral("udKoef"));
    ASSERT_NE(koef, nullptr);
    // With no index to show, the set doesn't shrink to nothing: it keeps one row with empty cells.
    ASSERT_EQ(koef->RangeEndCount, 1);
    EXPECT_EQ(Field(*koef, 0, QStringLiteral("UdKoefName")), "");
    EXPECT_EQ(Field(*koef, 0, QStringLiteral("UdKoefValue")), "");
}

TEST_F(ClassPrint2PP, TwoIndexCoefficientsFollowTheirHeading)
{
    AddIndex(*Smeta.Koeff, QStringLiteral("Индекс изысканий"), QStringLiteral("письмо № 1"), 1.25, vzIzisk);
    AddIndex(*Smeta.Koeff, QStringLiteral("Индекс геологии"), QStringLiteral("письмо № 2"), 3, vzEngGeoDSTU);
    TClassPrint2PP m(&Proj, &Smeta);
    Bind(m);
    TUserDataSet &koef = *Report.FindDataSet(QStringLiteral("udKoef"));
    EXPECT_EQ(koef.Fields, (QStringList{"UdKoefName", "UdKoefValue"}));
    // The list keeps the later index of a group first.
    ASSERT_EQ(Smeta.Koeff->GetItem(0)->Code, QStringLiteral("Индекс геологии"));
    // Two coefficients make three rows: the heading comes first with an empty name, then the
    // coefficients in list order.
    EXPECT_EQ(Column(koef, QStringLiteral("UdKoefName")), (QStringList{"", "Индекс геологии", "Индекс изысканий"}));
    // The heading quotes the print name of the first index in the list, письмо № 2, although it
    // was added second. Values print without padding: 3 and 1,25.
    EXPECT_EQ(Column(koef, QStringLiteral("UdKoefValue")),
              (QStringList{"Ки - Индексы определения сметной стоимости изыскательских работ\n(письмо № 2)", "3",
                           "1,25"}));
}

TEST_F(ClassPrint2PP, TotalRowHasTheBaseAndTheCurrentSum)
{
    TClassPrint2PP m(&Proj, &Smeta);
    Bind(m);
    TUserDataSet &itogo = *Report.FindDataSet(QStringLiteral("udItogo"));
    ASSERT_EQ(itogo.RangeEndCount, 1);
    EXPECT_EQ(Field(itogo, 0, QStringLiteral("UdItogoName")), "Итого по смете");
    EXPECT_EQ(Field(itogo, 0, QStringLiteral("UdItogoValueB")), " -") << "no base-price sum";
    EXPECT_EQ(Field(itogo, 0, QStringLiteral("udItogoValueR")), "7 654 321,50") << "names ignore case";

    // Taken at construction: a zero print set afterwards does not reach them.
    m.SetPrintSmetZeroInt(2);
    EXPECT_EQ(Field(itogo, 0, QStringLiteral("UdItogoValueR")), "7 654 321,50");
}

TEST_F(ClassPrint2PP, LineColumnsOfTheBasePrices)
{
    // The index has the same kind, vzProj, that the line is given next, and both are in place
    // before the model is made.
    AddIndex(*Rate->Koeff, QStringLiteral("Ки"), QStringLiteral("Ки"), 1.7, vzProj);
    Rate->SetVidZatrat(vzProj);
    TClassPrint2PP m(&Proj, &Smeta);
    Bind(m);
    TUserDataSet &rows = *m.DataSet(rdsRascenki);
    EXPECT_EQ(rows.Fields.mid(rows.Fields.size() - 3),
              (QStringList{"udRascenkiKtStr", "udRascenkiKt", "udRascenkiBSum"}));
    const QStringList inner = m.DataSet(rdsRascenkiD)->Fields;
    EXPECT_EQ(inner.mid(inner.size() - 3), (QStringList{"udRascenkiDKtStr", "udRascenkiDKt", "udRascenkiDBSum"}));
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiName")), "Р1\rосн") << "coefficients have their own column";
    // The index is left out of the coefficient text because it has a column of its own; printed in
    // both it would look applied twice.
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiKtStr")), "Р1 П\rР1 К без Ки");
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiKt")), "1,70");
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiBSum")), "Р1 99,5");
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiValue")), "Р1 баз");
    // Read for its effect: the section row becomes current and fills the inner lines checked next.
    Field(rows, 1, QStringLiteral("udRascenkiName"));
    EXPECT_EQ(Column(*m.DataSet(rdsRascenkiD), QStringLiteral("udRascenkiDKt")), (QStringList{"-", "-"})) << "no index coefficient";

    // A zero print keeps the base prices and the coefficients.
    m.SetPrintSmetZeroInt(2);
    // In the zero print the parts of the name are joined by # instead of \r.
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiName")), "Р1#осн");
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiSum")), "");
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiValue")), "");
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiKt")), "1,70");
    EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiBSum")), "Р1 99,5");
    EXPECT_EQ(m.PublishedText(QStringLiteral("THeadKtc")), "Ки");
}

TEST_F(ClassPrint2PP, OnlyEnabledKindsAndNoAutomaticRates)
{
    TClassPrint2PP m(&Proj, &Smeta);
    Bind(m);
    // Choosing the line comes first, as the kinds of works belong to the line just read.
    Field(*m.DataSet(rdsRascenki), 0, QStringLiteral("udRascenkiName"));
    EXPECT_EQ(Column(*m.DataSet(rdsVidRabot1), QStringLiteral("udVidRabot1Str")), (QStringList{"Б", "В"}));
    EXPECT_EQ(Column(*m.DataSet(rdsVidRabot1), QStringLiteral("udVidRabot1Sum")), (QStringList{"60,00", "40,00"}));

    // Goes in after the first model was made, so a second model is built to take it in; it becomes
    // row 2, after the fixture's line and the section.
    Add(*Smeta.Rasc, QStringLiteral("Ax"), tpBaseAx);
    TClassPrint2PP refused(&Proj, &Smeta);
    Bind(refused);
    // The refusal comes when the cell is read; making the model and binding it pass without an
    // error. Code that prints must be ready for the exception while rows are being read.
    EXPECT_THROW(Field(*refused.DataSet(rdsRascenki), 2, QStringLiteral("udRascenkiStr")), std::runtime_error);
}
