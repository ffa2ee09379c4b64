// Sections and notes: the counted state between a section and its lines,
// totals, coefficients handed down, numbering and their records.

#include "RascenkaBaseTestSupport.h"

#include "UClassCollRascenkaParent.h"
#include "UClassRascenkaRazdel.h"
#include "UtilSaveStream.h"

namespace {

// The list owns the sections the tests build, so a reference handed out by Section() stays good
// for as long as the fixture lives.
class RascenkaRazdelTest : public StandardLineTest {
protected:
    // A section in the estimate's list with two rates.
    TRascenkaRazdel &Section()
    {
        // The section is given the list as its parent at construction, the same list that takes
        // ownership of it below.
        auto section = std::make_unique<TRascenkaRazdel>(&List);
        section->NameUser = QStringLiteral("Здания");
        section->CollRasc->Add(MakeRate(100, 2, 10));
        // The third decimal of 10.004 is there to tell rounded totals from unrounded ones: with
        // two digits this line counts as 10.00, while the base price keeps the .004.
        section->CollRasc->Add(MakeRate(10.004, 0, 1));
        // The reference has to be taken before the move, because the pointer is empty afterwards;
        // the section itself does not change its address.
        TRascenkaRazdel &ref = *section;
        List.Add(std::move(section));
        List.SetDigCount(2);
        return ref;
    }

    TCollRascenkaParent List;
};


TEST_F(RascenkaRazdelTest, SectionSwitchesWithItsLines)
{
    TRascenkaRazdel &section = Section();
    TRascenkaParent *first = section.CollRasc->GetItem(0);
    TRascenkaParent *second = section.CollRasc->GetItem(1);
    // A line's parent is the section's list and not the section itself, so a change of the counted
    // state travels from the line through the list to the section.
    ASSERT_EQ(first->Parent, section.CollRasc.get());

    // A line switched off: the other keeps the section on.
    first->SetIsCalculate(false);
    EXPECT_TRUE(section.GetIsCalculate());
    // The last line switched off: the section goes off.
    second->SetIsCalculate(false);
    EXPECT_FALSE(section.GetIsCalculate());
    // A line switched on again switches the section on.
    first->SetIsCalculate(true);
    EXPECT_TRUE(section.GetIsCalculate());
    // The section cannot be switched off while a line is on.
    section.SetIsCalculate(false);
    EXPECT_TRUE(section.GetIsCalculate());
    // Downwards it switches every line.
    section.SetIsCalculateToDown(false);
    EXPECT_FALSE(section.GetIsCalculate());
    EXPECT_FALSE(first->GetIsCalculate());
    EXPECT_FALSE(second->GetIsCalculate());
    Parametr cprm;
    // With every line off, the section adds nothing and the estimate's total is 0.
    EXPECT_EQ(List.CalcRascColl(cprm, nullptr, 0), 0);
    section.SetIsCalculateToDown(true);
    EXPECT_TRUE(second->GetIsCalculate());

    // Nested: a line deep inside switches every section on the way up.
    auto inner = std::make_unique<TRascenkaRazdel>(nullptr);
    // The inner section is made without a parent. Adding it to the outer list has to connect it,
    // otherwise the switch made on its line below could not climb to the outer section.
    inner->CollRasc->Add(MakeRate(1, 1, 1));
    TRascenkaRazdel &innerRef = *inner;
    section.CollRasc->Add(std::move(inner));
    // Both sections start from off, so that finding them on afterwards can only come from the one
    // line switched on inside.
    section.SetIsCalculateToDown(false);
    innerRef.CollRasc->GetItem(0)->SetIsCalculate(true);
    EXPECT_TRUE(innerRef.GetIsCalculate());
    EXPECT_TRUE(section.GetIsCalculate());
}

TEST_F(RascenkaRazdelTest, SectionTotalsItsLines)
{
    TRascenkaRazdel &section = Section();
    // This line costs 5 + 1 * 1 = 6 and is filed under survey costs and engineering geology, so it
    // must stay out of the design sum.
    auto survey = MakeRate(5, 1, 1, QStringLiteral("И1-1-1"));
    survey->SetVidZatrat(vzIzisk);
    survey->SetVidIzisk(viEngGeol);
    section.CollRasc->Add(std::move(survey));
    Parametr cprm;
    const double total = List.CalcRascColl(cprm, nullptr, 0);
    // The section's sums are its list's (rounded there), its total their
    // unrounded sum.
    EXPECT_DOUBLE_EQ(section.FSums[vzProj], 130);
    EXPECT_DOUBLE_EQ(section.FSums[vzIzisk], 6);
    EXPECT_DOUBLE_EQ(section.FSumsIzsk[viEngGeol], 6);
    EXPECT_DOUBLE_EQ(section.FSumma, 136);
    EXPECT_DOUBLE_EQ(total, 136);
    // A section shows no sum in its own printed row, although CalcRasc_ does return the total as
    // text.
    EXPECT_EQ(section.get_SummaForPrint(0), QString());
    EXPECT_EQ(section.get_HarakterForPrint(0, true, true), QStringLiteral(" - Здания"));
    QString text;
    EXPECT_EQ(section.CalcRasc_(cprm, nullptr, text, 0), QStringLiteral("136,00"));
    // Base prices: unrounded, unless the estimate rounds them.
    EXPECT_EQ(section.get_SummaBasis(), QStringLiteral("136,004"));
    section.SetIsRoundBasis(true);
    EXPECT_EQ(section.get_SummaBasis(), QStringLiteral("136,00"));
}

TEST_F(RascenkaRazdelTest, CoefficientsGoDownToTheLines)
{
    TRascenkaRazdel &section = Section();
    EXPECT_EQ(section.Koeff->CollName, QStringLiteral("КР"));
    auto koef = std::make_unique<TKoefficent>();
    // The code is also the key by which GetInedxByGuid finds the coefficient in the lines' own
    // lists.
    koef->Code = QStringLiteral("K-SECTION");
    koef->FValue = koef->FDefVal = 1.2;
    // Adding through the section, and not straight into its Koeff list, is what puts the
    // coefficient into the lines as well.
    section.KoeffAdd(std::move(koef));
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(section.CollRasc->GetItem(i)->Koeff->GetInedxByGuid(QStringLiteral("K-SECTION")), 0) << i;
    Parametr cprm;
    List.CalcRascColl(cprm, nullptr, 0);
    // The first line's 120 times 1.2 gives 144, so the inherited coefficient takes part in the
    // calculation and is not merely listed.
    EXPECT_DOUBLE_EQ(section.CollRasc->GetItem(0)->FSumma, 144);

    QString common;
    EXPECT_TRUE(section.GetCommonKoef(section.Koeff->GetItem(0), nullptr, 0, common));
    EXPECT_FALSE(common.isEmpty());

    // Deleting by the index in the section's list also removes the coefficient from the lines,
    // where -1 means that the code is no longer found.
    section.KoefDel(0);
    EXPECT_EQ(section.Koeff->GetCount(), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(section.CollRasc->GetItem(i)->Koeff->GetInedxByGuid(QStringLiteral("K-SECTION")), -1) << i;
    section.KoefDel(5); // nothing there
}

// The estimate holds a rate, two empty sections, then a third section with two rates, an inner
// section with one rate, and a note.
TEST_F(RascenkaRazdelTest, NumberingSectionsAndLines)
{
    List.Add(MakeRate(1, 0, 1));
    for (int i = 0; i < 2; ++i)
        List.Add(std::make_unique<TRascenkaRazdel>(&List));
    TRascenkaRazdel &third = Section();
    auto inner = std::make_unique<TRascenkaRazdel>(nullptr);
    inner->CollRasc->Add(MakeRate(1, 1, 1));
    TRascenkaRazdel &innerRef = *inner;
    third.CollRasc->Add(std::move(inner));
    auto note = std::make_unique<TRascenkaNote>();
    TRascenkaNote &noteRef = *note;
    third.CollRasc->Add(std::move(note));

    int sections = 0;
    int lines = 0;
    // Both counters are passed on through the nested lists. The inner section is the fourth one
    // met, hence 3.4 and not 3.1, and the lines run 1, then 2 and 3 in the third section, then 4
    // in the inner one. The note takes no number.
    List.ReNumRascAll(QString(), sections, 0, lines);
    EXPECT_EQ(third.GetObosnov(), QStringLiteral("Раздел №3"));
    EXPECT_EQ(third.GetNumber(), QString());
    EXPECT_EQ(innerRef.GetObosnov(), QStringLiteral("Раздел №3.4"));
    EXPECT_EQ(third.CollRasc->GetItem(0)->GetNumber(), QStringLiteral("2"));
    EXPECT_EQ(innerRef.CollRasc->GetItem(0)->GetNumber(), QStringLiteral("4"));
    EXPECT_EQ(noteRef.GetNumber(), QString());
    EXPECT_EQ(lines, 4);
    // The counters keep their values after a pass, so they go back to zero before numbering again,
    // this time with the Ukrainian heading.
    sections = lines = 0;
    List.ReNumRascAll(QString(), sections, 1, lines);
    EXPECT_EQ(third.GetObosnovShifr(1), QStringLiteral("Розділ №3"));
}

TEST_F(RascenkaRazdelTest, SettingsReachTheSectionsLines)
{
    TRascenkaRazdel &section = Section();
    section.set_StadSmet(4);
    // Three digits differ from the two that Section() has already set, so the check on the line
    // cannot pass on the earlier value.
    section.SetDigCount(3);
    section.SetUnitCalc(1);
    section.setLang(1);
    const TRascenkaParent *line = section.CollRasc->GetItem(0);
    EXPECT_EQ(line->FStadSmet, 4);
    EXPECT_EQ(line->FDigCount, 3);
    EXPECT_EQ(line->FUnitCalc, 1);
    EXPECT_EQ(line->FLang, 1);
}

TEST_F(RascenkaRazdelTest, RecordsOfSectionsAndNotes)
{
    TRascenkaRazdel &section = Section();
    section.IziskType = tpIzskPolev;
    // 12.5 is not what the lines add up to. Finding it in the copy shows that the total is read
    // from the record and not calculated on loading.
    section.FSumma = 12.5;
    AddPopr(section, 0, 1.1);
    AddKoef(section, 1.3);
    TMemoryStream stream;
    int calls = 0;
    const TStreamProgress progress = [&calls](const QString &, int, int, QString &, int) { ++calls; };
    section.SaveToStream(stream, progress);
    EXPECT_EQ(RecordTags(stream), QList<uint16_t>({1, 2, 4, 5, 6, 7, 8}));
    EXPECT_EQ(calls, 4); // the section, its list and its two lines

    TCollRascenkaParent owner;
    TRascenkaRazdel copy(&owner);
    copy.LoadFromStream(stream);
    EXPECT_EQ(copy.NameUser, QStringLiteral("Здания"));
    EXPECT_EQ(copy.FSumma, 12.5);
    EXPECT_EQ(copy.IziskType, tpIzskPolev);
    EXPECT_EQ(copy.Poprav->GetCount(), 1);
    EXPECT_EQ(copy.Koeff->GetCount(), 1);
    ASSERT_EQ(copy.CollRasc->Count(), 2);
    EXPECT_DOUBLE_EQ(copy.CollRasc->GetItem(1)->Get_A(), 10.004);
    // Loaded lines must belong to the copy's own list, since the counted state climbs through that
    // parent.
    EXPECT_EQ(copy.CollRasc->GetItem(1)->Parent, copy.CollRasc.get());

    TRascenkaNote note;
    EXPECT_TRUE(note.GetIsCalculate());
    note.SetHaracter(QStringLiteral("Текст между расценками"));
    note.SetObosnov(QStringLiteral("П1-1-1"));
    // A note accepts a basis without an error but does not give it back: its basis stays empty.
    EXPECT_EQ(note.GetObosnov(), QString());
    // The old text shows that the call clears the table argument and does not just leave it alone.
    QString table = QStringLiteral("old");
    EXPECT_EQ(note.get_NameForPrint(0, true, table), QString());
    EXPECT_EQ(table, QString());
    EXPECT_EQ(note.get_Summa(), QString());
    TMemoryStream noteStream;
    note.SaveToStream(noteStream);
    EXPECT_EQ(RecordTags(noteStream), QList<uint16_t>({1}));
    TRascenkaNote noteCopy;
    noteCopy.LoadFromStream(noteStream);
    // The note's text comes back as it was typed, without the dash that a section puts before its
    // name.
    EXPECT_EQ(noteCopy.get_HarakterForPrint(0, true, true), QStringLiteral("Текст между расценками"));
}

} // namespace
