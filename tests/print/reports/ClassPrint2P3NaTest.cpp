// The form 3-На models: the factory, the labour columns of inspection
// lines, sections, blank forms and zero prints, the captions of the
// guidance-67 variants, and the appendix line of the print options.

#include "ClassPrint2P3Na.h"
#include "Print2PTestSupport.h"
#include "UClassRascenkaObserveNew.h"

namespace {

// An inspection line priced per man-hour or per man-day.
class TInspectionLine : public TRascenkaObserveNew {
public:
    // The figures are picked so that the columns can be told apart: labour of 2.5 per unit times a
    // volume of 4 is 10, while 887.5 is the cost of one unit. With two digits they print as 2,50,
    // 10,00 and 887,50.
    explicit TInspectionLine(int zpSize) : ZPSize(zpSize)
    {
        FIsCalculate = true;
        FDigCount = 2;
        Trud = 2.5;
        FObem = 4;
        FSummaEd = 887.5;
        Size = QStringLiteral("м2");
        ObemUserSt = QStringLiteral("4");
    }
    // Hands back the constructor's number; in the tests below 1 puts an asterisk after the figures
    // of the line and 0 leaves them bare.
    int GetZPSize() override { return ZPSize; }
    int ZPSize;
};

} // namespace

class ClassPrint2P3Na : public Print2PFixture {
protected:
    // The reference is taken before the move, because line is null afterwards. Moving the pointer
    // doesn't move the object, so the reference holds for as long as the list keeps the line.
    TInspectionLine &AddInspection(TCollRascenkaParent &list, int zpSize)
    {
        auto line = std::make_unique<TInspectionLine>(zpSize);
        TInspectionLine &ref = *line;
        list.Add(std::move(line));
        return ref;
    }
};

TEST_F(ClassPrint2P3Na, FactoryByDocumentTypeAndSubType)
{
    EXPECT_EQ(CreateClassPrint2P3Na(&Smeta, 90, 0), nullptr);
    EXPECT_EQ(CreateClassPrint2P3Na(&Smeta, 1, 4), nullptr);
    const struct {
        int subType;
        QString form2p;
        int subTypePrint;
    } cases[] = {
        {0, "Форма № 3-На", -1},
        {4, "Форма № 3-На", -1},
        {5, "Приложение 4 к Постановлению", -1},
        {6, "Приложение 2 к Постановлению", 1},
    };
    for (const auto &c : cases) {
        auto m = CreateClassPrint2P3Na(&Smeta, 91, c.subType);
        ASSERT_NE(m, nullptr) << c.subType;
        EXPECT_EQ(m->PublishedText(QStringLiteral("Form2p")), c.form2p) << c.subType;
        EXPECT_EQ(m->SubTypePrint(), c.subTypePrint) << c.subType;
        EXPECT_EQ(m->TypePrint(), 1);
        // Addresses are compared, so the model has to work on the very object that Opt() returns
        // and not on a copy; a later change of an option then reaches the model.
        EXPECT_EQ(m->PrintOpt(), &Opt());
        EXPECT_EQ(m->PublishedText(QStringLiteral("FormaShort")), "3-На");
        EXPECT_EQ(m->ReportForm(), nullptr);
    }
}

TEST_F(ClassPrint2P3Na, CaptionsOfTheVariants)
{
    auto plain = CreateClassPrint2P3Na(&Smeta, 91, 0);
    auto calc67 = CreateClassPrint2P3Na(&Smeta, 91, 6);
    auto pril4 = CreateClassPrint2P3Na(&Smeta, 91, 5);
    // Variants 5 and 6 agree on most rows but part on THeadRashetStr, where 6 speaks of cost and 5
    // keeps the labour wording, and on SummAllName1. The plain text of SummAllName1 is read from
    // the model itself, so that row pins the other two variants.
    const struct {
        const char *name;
        QString plain, calc67, pril4;
    } cases[] = {
        {"THeadRashetStr", "Затраты труда,\nчел.-дн. / чел.-ч.*", "Стоимость, грн.", "Затраты труда,\nчел.-дн. / чел.-ч.*"},
        {"THead04", "Количество единиц измерения\n(объем\nработ, X)", "Количество единиц измерения\n(объем\nработ)",
         "Количество единиц измерения\n(объем\nработ)"},
        {"THead05", "на единицу измерения\n(T)", "на единицу измерения", "на единицу измерения"},
        {"ProjPrilog", "на выполнение работ ",
         "на выполнение работ по оценки технического состояния и эксплуатационной пригодности зданий и сооружений ",
         "на выполнение работ по оценки технического состояния и эксплуатационной пригодности зданий и сооружений "},
        {"FactoryStr", "наименование работы",
         "наименование объекта, вида работ по оценке технического состояния и эксплуатационной пригодности зданий "
         "и сооружений",
         "наименование объекта, вида работ по оценке технического состояния и эксплуатационной пригодности зданий "
         "и сооружений"},
        {"SummAllName1", plain->PublishedText(QStringLiteral("SummAllName1")), "Всего сметная стоимость",
         "Всего по смете"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(plain->PublishedText(name), c.plain) << c.name;
        EXPECT_EQ(calc67->PublishedText(name), c.calc67) << c.name;
        EXPECT_EQ(pril4->PublishedText(name), c.pril4) << c.name;
    }
    EXPECT_TRUE(calc67->PublishedText(QStringLiteral("ProjectOrgStr")).startsWith("Наименование организации, выполняющей"));
}

TEST_F(ClassPrint2P3Na, InspectionLinesMarkManHours)
{
    TCollRascenkaParent &rasc = *Smeta.Rasc;
    // The fixture's lines go first, so that rows 0 to 2 are exactly the three lines added here:
    // one with an asterisk, one without, and one that isn't an inspection line.
    rasc.Clear();
    AddInspection(rasc, 1);
    AddInspection(rasc, 0);
    Add(rasc, QStringLiteral("Р1"));
    for (const int subType : {0, 6}) {
        auto m = CreateClassPrint2P3Na(&Smeta, 91, subType);
        Bind(*m);
        TUserDataSet &rows = *m->DataSet(rdsRascenki);
        EXPECT_EQ(rows.Fields.mid(rows.Fields.size() - 4),
                  (QStringList{"udRascenki03", "udRascenki04", "udRascenki05", "udRascenki06"}));
        EXPECT_EQ(Column(rows, QStringLiteral("udRascenki03")), (QStringList{"м2", "м2", ""}));
        EXPECT_EQ(Column(rows, QStringLiteral("udRascenki04")), (QStringList{"4", "4", ""}));
        // Volume times labour, 4 * 2.5 = 10,00, in both variants; the cost per unit, which would
        // give 3550, plays no part here. The ordinary line shows a dash.
        EXPECT_EQ(Column(rows, QStringLiteral("udRascenki06")), (QStringList{"10,00*", "10,00", "-"}));
        // The per-unit column is where the variants part: sub-type 0 shows Trud, 2.5 as 2,50, and
        // sub-type 6 shows FSummaEd, 887.5 as 887,50. The asterisk follows the line in both.
        if (subType == 0)
            EXPECT_EQ(Column(rows, QStringLiteral("udRascenki05")), (QStringList{"2,50*", "2,50", "-"}));
        else
            EXPECT_EQ(Column(rows, QStringLiteral("udRascenki05")), (QStringList{"887,50*", "887,50", "-"}))
                << "the cost per unit";
        // The mode is changed on a bound model and the next read already obeys it: labour per unit
        // stays in the blank form, cost per unit goes.
        m->SetPrintSmetZeroInt(1);
        EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenki05")), subType == 0 ? "2,50*" : "");
    }
}

TEST_F(ClassPrint2P3Na, SectionRowsAndSums)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = QStringLiteral("КР-1");
    k->FValue = k->FDefVal = 1.15;
    k->Formula = QStringLiteral("1,15");
    k->PrnName[0] = QStringLiteral("к разделу");
    Section->Koeff->Add(std::move(k));
    auto m = CreateClassPrint2P3Na(&Smeta, 91, 0);
    Bind(*m);
    TUserDataSet &rows = *m->DataSet(rdsRascenki);
    ASSERT_EQ(rows.RangeEndCount, 2);
    EXPECT_EQ(Column(rows, QStringLiteral("udRascenkiIsRazdel")), (QStringList{"", "Раздел"}));
    // The value itself isn't needed: reading a cell of row 0 makes it the current row, and the
    // section sum and the inner lines checked next follow the current row.
    Field(rows, 0, QStringLiteral("udRascenkiName"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("udRascenkiRazdelSum")), " ") << "0 in the mask of amounts";
    EXPECT_EQ(m->DataSet(rdsRascenkiD)->RangeEndCount, 0);
    // Moving on to row 1 fills what was empty for row 0: the section sum becomes 1 234 567,89 and
    // the inner set grows from no rows to two.
    const QString sectionStr = Field(rows, 1, QStringLiteral("udRascenkiStr"));
    EXPECT_TRUE(sectionStr.startsWith(QStringLiteral(" - Раздел 1\nКоэффициенты по разделу:\n"))) << sectionStr.toStdString();
    EXPECT_TRUE(sectionStr.contains(QStringLiteral("к разделу"))) << sectionStr.toStdString();
    EXPECT_FALSE(sectionStr.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(m->PublishedText(QStringLiteral("udRascenkiRazdelSum")), "1 234 567,89");
    TUserDataSet &inner = *m->DataSet(rdsRascenkiD);
    EXPECT_EQ(Column(inner, QStringLiteral("udRascenkiDName")), (QStringList{"Д1\rосн\rД1 П\rД1 К1", "Д2\rосн\rД2 П\rД2 К1"}));
    EXPECT_EQ(Column(inner, QStringLiteral("udRascenkiDName3Na")),
              (QStringList{"Д1 работа\nРасчет:\nД1 1\r2", "Д2 работа\nРасчет:\nД2 1\r2"}));
    EXPECT_EQ(Column(inner, QStringLiteral("udRascenkiD05")), (QStringList{"", ""})) << "B of a rate line";
    EXPECT_EQ(Column(inner, QStringLiteral("udRascenkiD06")), (QStringList{"-", "-"}));
}

TEST_F(ClassPrint2P3Na, BlankFormAndZeroPrint)
{
    Opt().IsPrintVidRabotRasc = false;
    Opt().IsPrintVidRabotRascCorrect = false;
    // Mode 0 prints in full. Mode 2 drops the К part of the name, the sum and the calculation but
    // keeps the percentages; mode 1 keeps just the first two parts of the name. A higher number
    // therefore doesn't mean a barer form.
    const struct {
        int zero;
        QString name, sum, value, percent, elementValue;
    } cases[] = {
        {0, "Р1\rосн\rР1 П\rР1 К1", "Р1 грн", "Р1 1\r2", "60%", "30%"},
        {2, "Р1\rосн\rР1 П", "", "", "60%", "30%"},
        {1, "Р1\rосн", "", "", "", ""},
    };
    for (const auto &c : cases) {
        auto m = CreateClassPrint2P3Na(&Smeta, 91, 0);
        Bind(*m);
        m->SetPrintSmetZeroInt(c.zero);
        TUserDataSet &rows = *m->DataSet(rdsRascenki);
        // This read has to come first, as it chooses the line that fills rdsVidRabot1 and
        // rdsConstructiv1.
        EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiName")), c.name) << c.zero;
        EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiSum")), c.sum) << c.zero;
        EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiValue")), c.value) << c.zero;
        EXPECT_EQ(Field(*m->DataSet(rdsVidRabot1), 0, QStringLiteral("udVidRabot1Value")), c.percent) << c.zero;
        EXPECT_EQ(Field(*m->DataSet(rdsConstructiv1), 0, QStringLiteral("udConstructiv1Value")), c.elementValue)
            << c.zero;
        // The block captions follow the line whose name was read, on every path.
        EXPECT_EQ(m->PublishedText(QStringLiteral("udVidRabot1Header")), "Р1 итог видов") << c.zero;
        // Inner lines show no calculation in a zero print either.
        Field(rows, 1, QStringLiteral("udRascenkiName"));
        EXPECT_EQ(Field(*m->DataSet(rdsRascenkiD), 0, QStringLiteral("udRascenkiDValue")).isEmpty(), c.zero != 0);
    }
}

TEST_F(ClassPrint2P3Na, EstimateCoefficientsAndNotes)
{
    auto empty = CreateClassPrint2P3Na(&Smeta, 91, 0);
    EXPECT_EQ(empty->PublishedText(QStringLiteral("SmetaKoefList")), "");
    auto k = std::make_unique<TKoefficent>();
    k->Code = QStringLiteral("К-1");
    k->FValue = k->FDefVal = 1.2;
    k->Formula = QStringLiteral("1,2");
    k->PrnName[0] = QStringLiteral("по смете");
    Smeta.Koeff->Add(std::move(k));
    auto m = CreateClassPrint2P3Na(&Smeta, 91, 0);
    const QString list = m->PublishedText(QStringLiteral("SmetaKoefList"));
    EXPECT_TRUE(list.startsWith(QStringLiteral("Коэффициенты по смете:\n"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("по смете)"))) << list.toStdString();
    EXPECT_FALSE(list.endsWith(QLatin1Char('\n')));

    // A note prints with the option and shows no calculation.
    Opt().IsPrintNote = true;
    auto notes = CreateClassPrint2P3Na(&Smeta, 91, 0);
    Bind(*notes);
    TUserDataSet &rows = *notes->DataSet(rdsRascenki);
    ASSERT_EQ(rows.RangeEndCount, 3);
    EXPECT_EQ(Field(rows, 1, QStringLiteral("udRascenkiStr")), "Примечание сметы");
    EXPECT_EQ(Field(rows, 1, QStringLiteral("udRascenkiName3Na")), "Примечание сметы");
    // Follows the row read last, so it has to come after a read of row 1.
    EXPECT_EQ(notes->PublishedText(QStringLiteral("udRascenkiIsNote")), "Прим");
}

TEST_F(ClassPrint2P3Na, AppendixModelGivesTheAppendixLineBack)
{
    // Both starting values are tried: with true alone, a model that failed to give the option back
    // would pass too.
    for (const bool before : {false, true}) {
        Opt().IsPrintPrilogKStr = before;
        {
            // The model switches the option on in the shared print options while it lives, and its
            // destructor puts the old value back. The inner block ends its life before the second
            // check; starting from false the option goes false, true, false. Code that holds such
            // a model must expect the changed option until the model is destroyed.
            auto m = CreateClassPrint2P3Na(&Smeta, 91, 5);
            EXPECT_TRUE(Opt().IsPrintPrilogKStr) << "printed with the appendix line";
        }
        EXPECT_EQ(Opt().IsPrintPrilogKStr, before) << "later prints keep the estimate's own setting";
    }
}
