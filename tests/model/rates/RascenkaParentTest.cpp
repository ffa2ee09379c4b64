// The rate line: what every kind inherits (creation, copies through the
// kind's record, the owner link, number and amount texts, basis parts,
// coefficients and percentages of the line, the warning list).

#include "RatesTestSupport.h"
#include "TestSupport.h"
#include "UClassPopravka.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaNestandCHM.h"
#include "UClassRascenkaObserveNew.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// These tests cover what the kinds of rate line have in common, on a bare line, on the test line
// of the support code and finally on three real kinds. A line owns its coefficients, corrections
// and percentages, and its setters must pass stage, kind of costs and rounding on to them. The
// owner is only pointed to and is told when the line is switched on. Copies and stored records are
// checked by comparing a second line field by field.
class RascenkaParentTest : public RatesTest {};

TEST_F(RascenkaParentTest, NewLineOwnsItsPartsWithTheirNames)
{
    TRascenkaParent line(tpCalc);
    EXPECT_EQ(line.ClassType, tpCalc);
    EXPECT_EQ(line.RascN, 1);
    // A bare line starts switched off, so a test that needs it in the calculation has to switch it
    // on.
    EXPECT_FALSE(line.GetIsCalculate());
    EXPECT_EQ(line.FVidZatrat, vzNone);
    EXPECT_EQ(line.Koeff->CollName, QStringLiteral("К"));
    EXPECT_EQ(line.Koeff->Parent, &line);
    EXPECT_EQ(line.ObemFormula->ResultVar, QStringLiteral("Х"));
    EXPECT_EQ(line.CollRaschet1->ResultVar, QStringLiteral("Ц"));
    EXPECT_EQ(line.ptrCollection, nullptr);
    // The accessor answers null although the field of the same name exists, as the check of its
    // ResultVar just above shows. Callers have to test the result.
    EXPECT_EQ(line.GetCollRaschet1(), nullptr);
    EXPECT_EQ(line.GetKoeffDC(), nullptr);
    EXPECT_EQ(line.ShowAttrib->GetBackColor(), clWindow);
    EXPECT_EQ(line.get_MaxO(), -1);
    EXPECT_EQ(line.GetVarType(), QStringLiteral("TRascScript"));
}

TEST_F(RascenkaParentTest, CopyCarriesTheStageAndOwnerTheRecordLacks)
{
    TTestOwner owner;
    auto source = MakeLine(2, 3, vzIzisk, QStringLiteral("И1-5-2"));
    source->NameUser = QStringLiteral("Бурение");
    // The stage has to reach the percentages too, which is why the copy is checked both in its own
    // field and through Proc.
    source->set_StadSmet(2);
    source->Parent = &owner;
    TTestLine copy;
    copy.AssingFrom(*source);
    EXPECT_EQ(copy.FObosnov, QStringLiteral("И1-5-2"));
    EXPECT_EQ(copy.NameUser, QStringLiteral("Бурение"));
    EXPECT_EQ(copy.FVidZatrat, vzIzisk);
    // The coefficient list keeps its own copy of the kind of costs, and it has to agree with that
    // of the line after copying.
    EXPECT_EQ(copy.Koeff->vzColl, vzIzisk);
    EXPECT_EQ(copy.FStadSmet, 2);
    EXPECT_EQ(copy.Proc->StadProekt(), 2);
    // The copy points to the same owner as the source. The owner is declared first and so outlives
    // both lines.
    EXPECT_EQ(copy.Parent, &owner);
}

TEST_F(RascenkaParentTest, CalculateFlagGoesUpOnlyWhenSwitchedOnTheLine)
{
    TTestOwner owner;
    TTestLine line;
    line.SetIsCalculate(false); // no owner yet: nothing to tell
    line.Parent = &owner;
    line.SetIsCalculate(true);
    // Switches the line off from above. The owner's record still holds the single true from the
    // call before, so this direction does not report back.
    line.SetIsCalculateToDown(false);
    EXPECT_FALSE(line.GetIsCalculate());
    EXPECT_FALSE(line.get_IsCalculate());
    EXPECT_EQ(owner.SetCalls, QList<bool>{true});
}

TEST_F(RascenkaParentTest, CountAndBasisParts)
{
    TTestLine line;
    // Text that is not a number, or is empty, counts as 1, so a line is never multiplied by
    // nothing because of a typing error.
    const std::pair<QString, int> counts[] = {{QStringLiteral("3"), 3}, {QStringLiteral("abc"), 1},
                                              {QString(), 1}, {QStringLiteral("12"), 12}};
    for (const auto &[text, n] : counts) {
        line.SetRascN(text);
        EXPECT_EQ(line.RascN, n) << text.toStdString();
    }
    EXPECT_EQ(line.GetRascN(), QStringLiteral("12"));

    line.FObosnov = QStringLiteral("  ");
    EXPECT_EQ(line.get_tablenum(), QString());
    EXPECT_EQ(line.get_punktnum(), QString());
    line.FObosnov = QStringLiteral("П1-12-5");
    // The key pads each part with zeros: "П1" to "00П1", 12 to "0012" and 5 to "0005", followed by
    // eight zeros, 20 characters in all.
    EXPECT_EQ(line.GetBasisKey(), QStringLiteral("00П10012000500000000"));
    EXPECT_EQ(line.get_booknum(), QStringLiteral("1"));
    EXPECT_EQ(line.get_tablenum(), QStringLiteral("12"));
    EXPECT_EQ(line.get_punktnum(), QStringLiteral("5"));
    // The way back: "00И4", "0211" and "0004" lose their padding and are joined by hyphens.
    line.SetShortObosnov(QStringLiteral("00И40211000400000000"));
    EXPECT_EQ(line.FObosnov, QStringLiteral("И4-211-4"));
}

TEST_F(RascenkaParentTest, AmountTexts)
{
    // A comma and a blank are set here, so the texts below show which amounts follow the regional
    // settings.
    ScopedRegionalSettings regional(QChar(','), QChar(' '));
    TTestLine line;
    line.FSumma = 12345.678;
    line.SetDigCount(2);
    EXPECT_EQ(line.get_Summa(), QStringLiteral("12 345,68"));
    EXPECT_EQ(line.get_SummaForPrint(0), QStringLiteral("12 345,68"));
    // In thousands the amount is first rounded to 2 decimals and then divided: 12345.68 / 1000 =
    // 12.34568. Dividing the raw amount would show 12,345678.
    EXPECT_EQ(line.get_SummaForPrint(1), QStringLiteral("12,34568"));
    line.SetDigCount(0);
    EXPECT_EQ(line.get_Summa(), QStringLiteral("12 346"));

    line.SetVidZatrat(vzProj);
    // The basis amount is taken from the sum stored under the line's kind of costs. It is not
    // padded to a fixed number of decimals, and the digit count of 0 set above does not cut it.
    line.FSumsRub[vzProj] = 1234.5;
    EXPECT_EQ(line.get_SummaBasis(), QStringLiteral("1 234,5"));
    // The sums that made it leave noise past the digits a double holds.
    line.FSumsRub[vzProj] = std::nextafter(79200007582.08, 0.0);
    EXPECT_EQ(line.get_SummaBasis(), QStringLiteral("79 200 007 582,08"));
    line.SetVidZatrat(vzEngGeoDSTU);
    line.FSumsRub[vzEngGeoDSTU] = 5;
    // For this kind the sum of 5 is not shown. The text is fixed, with a point even though the
    // decimal separator is a comma.
    EXPECT_EQ(line.get_SummaBasis(), QStringLiteral("0.0"));
}

TEST_F(RascenkaParentTest, LineAsFormulaVariable)
{
    TTestLine line;
    line.SetVarName(QStringLiteral("СУМ.Б"));
    EXPECT_EQ(line.GetVarName(), QString()); // base-price names only
    line.SetVarName(QStringLiteral("сум_полев"));
    // An accepted name is turned into capitals, so lookups do not depend on how it was typed.
    EXPECT_EQ(line.GetVarName(), QStringLiteral("СУМ_ПОЛЕВ"));
    // The formula code sees the line only through this interface. Both views work on one value, as
    // setting it on one side and reading it on the other shows.
    IVarItem &var = line;
    var.SetValue(7.5);
    EXPECT_EQ(line.GetR(), 7.5);
    line.SetR(8);
    EXPECT_EQ(var.GetValue(), 8);
    var.SetScript(QStringLiteral("Ц = А + В * Х"));
    // Only the part after the equals sign is kept, without the blanks around it. The result
    // variable in front is dropped.
    EXPECT_EQ(line.GetstFormulaCalc(), QStringLiteral("А + В * Х"));
    var.SetScript(QStringLiteral("Ц=5"));
    EXPECT_EQ(line.GetstFormulaCalc(), QStringLiteral("5"));
    var.SetScript(QString());
    EXPECT_EQ(line.GetstFormulaCalc(), QString());
}

TEST_F(RascenkaParentTest, TextsByLanguageFallBack)
{
    TTestLine line;
    line.Sostav[0] = QStringLiteral("Состав");
    line.Category[1] = QStringLiteral("Категорія");
    // The fallback works in both directions: a text present in one language alone is returned for
    // either.
    EXPECT_EQ(line.GetSostavByLang(1), QStringLiteral("Состав"));
    EXPECT_EQ(line.GetCategoryByLang(0), QStringLiteral("Категорія"));
    EXPECT_EQ(TRascenkaParent::GetObemNameShort(0), QStringLiteral("Осн.показ."));
    EXPECT_EQ(TRascenkaParent::GetObemNameShort(1), QStringLiteral("Розр.показ."));
    line.SetVidZatrat(vzIzisk);
    line.SetVidIzisk(viEngGeol);
    EXPECT_EQ(line.get_VidZatrat(), QStringLiteral("Изыскательские работы (полевые)"));
    EXPECT_EQ(line.get_VidIzisk(), QStringLiteral("Геология"));
}

TEST_F(RascenkaParentTest, DepartmentalBookBindsTheCoefficients)
{
    TTestLine line;
    line.FObosnov = QStringLiteral("П90-1-1");
    line.SetSbornikInKoeffs();
    // The book part is padded to four characters, so "П90" becomes "0П90". The ordinary book below
    // leaves the binding empty.
    EXPECT_EQ(line.Koeff->Sbornik, QStringLiteral("0П90"));
    TTestLine ordinary;
    ordinary.FObosnov = QStringLiteral("П1-1-1");
    ordinary.SetSbornikInKoeffs();
    EXPECT_EQ(ordinary.Koeff->Sbornik, QString());
}

// Makes a coefficient whose current and default value agree, with the code doubling as its name,
// for a list to take over.
std::unique_ptr<TKoefficent> Koef(const QString &code, double value)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = code;
    k->FValue = value;
    k->FDefVal = value;
    k->Name[0] = code;
    return k;
}

TEST_F(RascenkaParentTest, CoefficientOfAKindOfWorksIsDeletedAndThePercentagesFollow)
{
    TTestLine line;
    auto item = std::make_unique<TProcentRasc>();
    item->ID = 3;
    item->Set_Value(0, 100);
    line.Proc->Add(std::move(item));
    auto entry = std::make_unique<TKoefProc>();
    // The entry belongs to the percentage item with the same number, and KoefToProc finds its
    // target through that link.
    entry->ProcID = 3;
    entry->Koef.Add(Koef(QStringLiteral("A"), 1.5));
    entry->Koef.Add(Koef(QStringLiteral("B"), 2));
    line.KoefsProc->Add(std::move(entry));
    line.Proc->KoefToProc(line.KoefsProc.get());
    // The entry's coefficients multiply: 1.5 * 2 = 3.
    EXPECT_DOUBLE_EQ(line.Proc->GetItem(0)->GetKoefVal(), 3);

    // An unknown code, or a known code under an unknown kind of works, must leave both
    // coefficients in place.
    line.DeleteKoefProc(3, QStringLiteral("missing"));
    line.DeleteKoefProc(4, QStringLiteral("A"));
    EXPECT_EQ(line.KoefsProc->GetItem(0)->Koef.GetCount(), 2);
    line.DeleteKoefProc(3, QStringLiteral("A"));
    // The deletion passes the new product on by itself, without another KoefToProc from the
    // caller.
    EXPECT_DOUBLE_EQ(line.Proc->GetItem(0)->GetKoefVal(), 2);
    line.DeleteKoefProc(3, QStringLiteral("B"));
    // Removing the last coefficient removes the entry as well, and the percentage item returns to
    // the neutral factor 1.
    EXPECT_EQ(line.KoefsProc->GetCount(), 0);
    EXPECT_DOUBLE_EQ(line.Proc->GetItem(0)->GetKoefVal(), 1);
}

TEST_F(RascenkaParentTest, OwnerCoefficientsAndCorrectionsAreBothFollowed)
{
    TCollKoefficent ownerKoef(QStringLiteral("К"));
    TCollPopravka ownerPopr;
    auto p = std::make_unique<TPopravka>();
    p->Code = QStringLiteral("P1");
    p->FValue = 1.2;
    ownerPopr.Add(std::move(p));
    TTestLine line;
    line.SetVidZatrat(vzProj);
    // No coefficient changes, yet the correction still reaches the line.
    line.AssignKoefFromParent(&ownerKoef, &ownerPopr, -1);
    EXPECT_EQ(line.Poprav->GetCount(), 1);

    ownerKoef.Add(Koef(QStringLiteral("K1"), 1.1));
    line.AssignKoefFromParent(&ownerKoef, &ownerPopr, -1);
    EXPECT_EQ(line.Koeff->GetCount(), 1);
    EXPECT_TRUE(line.HasKoef());

    QString text;
    EXPECT_TRUE(line.GetCommonKoef(ownerKoef.GetItem(0), nullptr, 0, text));
    EXPECT_TRUE(text.startsWith(QStringLiteral("К1="))) << text.toStdString();
    // Without a coefficient to look for the answer is false and the text is emptied, so the caller
    // does not keep the one from the call before.
    EXPECT_FALSE(line.GetCommonKoef(nullptr, nullptr, 0, text));
    EXPECT_EQ(text, QString());
    line.KoefDel(0);
    EXPECT_FALSE(line.HasKoef());
}

TEST_F(RascenkaParentTest, PercentagesOfTheLineFollowTheStageAndTheSwitch)
{
    TTestLine line;
    auto item = std::make_unique<TProcentRasc>();
    item->ID = 9;
    line.Proc->Add(std::move(item));
    line.set_StadSmet(1);
    EXPECT_EQ(line.Proc->StadProekt(), 1);
    // The stage is pushed down to the items that are already in the list, not just to the list
    // itself.
    EXPECT_EQ(line.Proc->GetItem(0)->FStadProekt, 1);
    line.SetProcentState(9, false);
    EXPECT_FALSE(line.Proc->GetItem(0)->FIsEnable);
    // An unknown number is ignored. Item 9 stays off although this call asks for on.
    line.SetProcentState(10, true);
    EXPECT_FALSE(line.Proc->GetItem(0)->FIsEnable);
}

TEST_F(RascenkaParentTest, ProblemListNamesMissingNamesAndIncompleteSplits)
{
    TTestLine line;
    EXPECT_TRUE(line.GetProbleList(0).startsWith(QStringLiteral("<br>Отсутствует наименования работ")));
    EXPECT_TRUE(line.GetProbleList(1).contains(QStringLiteral("Спробуйте оновити ім`я розцінки")));
    // A name entered by the user is enough to settle the warning.
    line.NameUser = QStringLiteral("Работа");
    EXPECT_EQ(line.GetProbleList(0), QString());
    auto item = std::make_unique<TProcentRasc>();
    // 80 alone does not make up the full 100 per cent, so the split is reported, in the language
    // asked for.
    item->Set_Value(0, 80);
    line.Proc->Add(std::move(item));
    EXPECT_EQ(line.GetProbleList(0), QStringLiteral("<br>Сумма по видам работ не равна 100%"));
    EXPECT_EQ(line.GetProbleList(1), QStringLiteral("<br>Сума за видами робіт не дорівнює 100%"));
    auto entry = std::make_unique<TKoefProc>();
    // An entry with number -1 silences the warning although the split still adds up to 80.
    entry->ProcID = -1;
    line.KoefsProc->Add(std::move(entry));
    EXPECT_EQ(line.GetProbleList(0), QString());
}

TEST_F(RascenkaParentTest, CorrectionSettingsAndEmptyNames)
{
    TTestLine line;
    line.FObosnov = QStringLiteral("П1-1-1");
    line.SetDigCountKoef(3);
    line.SetIsDigCountKoef(true);
    // The rounding settings are forwarded to the corrections, which keep their own copy.
    EXPECT_EQ(line.Poprav->DigCountKoef, 3);
    EXPECT_TRUE(line.Poprav->IsDigCountKoef);
    auto p = std::make_unique<TPopravka>();
    p->Name[0] = QStringLiteral("Поправка");
    line.Poprav->Add(std::move(p));
    EXPECT_EQ(line.IsRascWEmptyKoeffsNames(0), QString());
    // The correction has a name in language 0 only, so the line reports its own code when asked
    // about language 1.
    EXPECT_EQ(line.IsRascWEmptyKoeffsNames(1), QStringLiteral("П1-1-1"));
}

// The kinds that store a first record begin it alike, and the lines with
// percentages keep them, their corrections and the collection percentages
// under 2-5 after the coefficients: stored projects rely on those places.
TEST_F(RascenkaParentTest, StoredKindsBeginTheirRecordAlike)
{
    // Each kind is described by a label for failure messages, a maker used for both the written
    // and the reading line, and whether properties 2 to 5 are to be expected.
    struct Kind {
        const char *Name;
        std::function<std::unique_ptr<TRascenkaParent>()> Make;
        bool Lists;
    };
    const Kind kinds[] = {
        {"by collections", [] { return std::make_unique<TRascenkaBase>(tpCalc); }, true},
        {"non-standard", [] { return std::make_unique<TRascenkaNestandCHM>(); }, false},
        {"inspection", [] { return std::make_unique<TRascenkaObserveNew>(); }, true},
    };
    // Listed in the order in which the texts stand in the record, because the loop below reads
    // them back one after another.
    const QString texts[] = {QStringLiteral("П1-2-3"), QStringLiteral("Обмер"), QStringLiteral("Обмер зданий"),
                             QStringLiteral("м2"), QStringLiteral("состав")};
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.Name);
        auto line = kind.Make();
        line->FObosnov = texts[0];
        line->Name = texts[1];
        line->NameUser = texts[2];
        line->Size = texts[3];
        line->Sostav[0] = texts[4];
        line->FVidZatrat = vzIzisk;
        auto correction = std::make_unique<TPopravka>();
        correction->Name[0] = QStringLiteral("Поправка");
        line->Poprav->Add(std::move(correction));

        TMemoryStream stream;
        line->SaveToStream(stream);
        stream.Rewind();
        TMemoryStream p;
        // The first property must have tag 1. Everything below reads on from its body, so the test
        // stops here if it does not.
        ASSERT_EQ(GetPropertyS(stream, p), 1);
        for (const QString &text : texts)
            EXPECT_EQ(StrFromStream(p), text);
        // The kind of costs is a single byte directly behind the five texts. A field inserted
        // between them would shift it and be noticed here.
        EXPECT_EQ(p.ReadByte(), vzIzisk);
        if (kind.Lists) {
            for (uint16_t tag = 2; tag <= 5; ++tag)
                EXPECT_EQ(GetPropertyS(stream, p), tag);
            // Property 4 is the corrections' own record.
            TMemoryStream corrections;
            line->Poprav->SaveToStream(corrections);
            // The tags were already read past, so the stream is searched again from the start for
            // property 4.
            stream.Rewind();
            uint16_t tag = GetPropertyS(stream, p);
            // The end mark also stops the search, so a record without property 4 fails the
            // comparison instead of reading on.
            while (tag != 4 && tag != END_OF_PROPERTY)
                tag = GetPropertyS(stream, p);
            // Byte equality means that the corrections are embedded exactly as they write
            // themselves, so their own reader can take the property body as it is.
            EXPECT_EQ(p.Bytes(), corrections.Bytes());
        }

        stream.Rewind();
        auto copy = kind.Make();
        copy->LoadFromStream(stream);
        EXPECT_EQ(copy->FObosnov, texts[0]);
        EXPECT_EQ(copy->Name, texts[1]);
        EXPECT_EQ(copy->NameUser, texts[2]);
        EXPECT_EQ(copy->Size, texts[3]);
        EXPECT_EQ(copy->Sostav[0], texts[4]);
        EXPECT_EQ(copy->FVidZatrat, vzIzisk);
        // Checked for all three kinds, so the correction has to survive even where the places 2 to
        // 5 are not promised.
        EXPECT_EQ(copy->Poprav->GetCount(), 1);
    }
}

} // namespace
