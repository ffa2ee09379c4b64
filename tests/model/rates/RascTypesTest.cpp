// Small record types of rate lines: constructive elements, price-collection
// information, coefficient records, row colours and the model exceptions.

#include "RatesTestSupport.h"
#include "TestSupport.h"
#include "UClassConstructiv.h"
#include "UClassKoeffRecClass.h"
#include "UClassSbornikInfo.h"
#include "UPIRExceptions.h"
#include "UqvShowAttrib.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// Tests small value types of the rate model: sets of constructive elements, collection
// information, coefficient records, row colours, exceptions and the shared context. Element()
// builds one constructive element; elements go into a set, and sets into a TCollConstructivVid,
// which remembers the chosen one and derives a cost factor from its shares. RoundTrip() carries
// the stream checks: it saves one object, loads another from the same bytes and requires that
// nothing is left over. The other types are checked on their own, mostly for defaults and
// fallbacks.
std::unique_ptr<TConstructivElement> Element(int id, double share, bool enabled = true)
{
    auto e = std::make_unique<TConstructivElement>();
    e->SetId(id);
    e->SetValue(share);
    e->SetISEnable(enabled);
    return e;
}

// The stream is rewound because writing leaves the position at its end. Nothing may remain after
// loading: a loader that stops short would shift whatever is read next from a shared stream. The
// target may hold values beforehand, which shows what loading leaves alone.
template <class T>
void RoundTrip(const T &source, T &target)
{
    TMemoryStream s;
    source.SaveToStream(s);
    s.Rewind();
    target.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
}

class ConstructivTest : public RatesTest {};

TEST_F(ConstructivTest, ChosenSetChangesTheCostWhenSharesMissOrElementsAreOff)
{
    struct Case {
        std::vector<std::pair<double, bool>> shares;
        bool change;
    };
    // A set changes the cost when its enabled shares do not add up to 100. The sum 99.9995 still
    // passes as 100 and 99 does not, so there is a small tolerance. With the 60 switched off only
    // 40 counts. Shares that are all zero, and a set without elements, mean no change.
    const Case cases[] = {
        {{{40, true}, {60, true}}, false},
        {{{40, true}, {59.9995, true}}, false},
        {{{40, true}, {59, true}}, true},
        {{{0, true}, {0, true}}, false},
        {{{40, true}, {60, false}}, true},
        {{}, false},
    };
    for (const Case &c : cases) {
        TCollConstructiv set;
        for (const auto &[share, enabled] : c.shares)
            set.AddItem(Element(1, share, enabled));
        TCollConstructivVid vid;
        vid.AddItem(set);
        EXPECT_EQ(vid.GetChange(), c.change) << c.shares.size() << " elements";
    }
    TCollConstructivVid none;
    EXPECT_FALSE(none.GetChange());
    EXPECT_EQ(none.GetCurrentConstructiv(), nullptr);
}

TEST_F(ConstructivTest, ChoiceTakesOnlyNewNonNegativeIndexes)
{
    TCollConstructiv set;
    set.NameColl = QStringLiteral("A");
    TCollConstructivVid vid;
    // The pointer leads to the stored copy, so renaming the caller's set below does not touch it.
    TCollConstructiv *first = vid.AddItem(set);
    set.NameColl = QStringLiteral("B");
    vid.AddItem(set);
    EXPECT_EQ(set.NameColl, QStringLiteral("B")); // the caller keeps its set
    // The first set added becomes the chosen one without a call to SetCurrent, and adding a second
    // does not move the choice.
    EXPECT_EQ(vid.GetCurrentConstructiv(), first);
    vid.SetCurrent(1);
    vid.SetCurrent(-1);
    EXPECT_EQ(vid.Current(), 1);
    EXPECT_EQ(vid.GetCurrentConstructiv()->NameColl, QStringLiteral("B"));
    // Just negative indexes are refused. One past the end is stored as given, and then there is no
    // current set, so a caller has to check for null.
    vid.SetCurrent(5);
    EXPECT_EQ(vid.Current(), 5);
    EXPECT_EQ(vid.GetCurrentConstructiv(), nullptr);
}

TEST_F(ConstructivTest, FactorAndTotalLine)
{
    // Pins the decimal comma that the expected texts contain, whatever the machine's own settings
    // are.
    ScopedRegionalSettings regional(QChar(','), QChar(' '));
    TCollConstructiv set;
    set.Obosnov = QStringLiteral("п.3");
    set.AddItem(Element(1, 40));
    set.AddItem(Element(2, 45));
    TCollConstructivVid vid;
    vid.AddItem(set);
    // 40 + 45 = 85 percent, hence the factor 0.85.
    EXPECT_DOUBLE_EQ(vid.GetSumm(), 0.85);
    EXPECT_EQ(vid.GetRaschetString(), QStringLiteral("0,85"));
    EXPECT_EQ(vid.GetItogString(0),
              QStringLiteral("Итоговый коэф. по видам конструктивных элементов ( п.3 ) : 0,85"));
    // The reference "п.3" appears in the text for language 0 but not in this one.
    EXPECT_EQ(vid.GetItogString(1), QStringLiteral("Коеф. по видам конструктивних елементів: 0,85"));

    TCollConstructiv whole;
    whole.AddItem(Element(1, 100));
    TCollConstructivVid unchanged;
    unchanged.AddItem(whole);
    // A full 100 percent gives the factor 1, and the total line is left out.
    EXPECT_EQ(unchanged.GetItogString(0), QString());
}

TEST_F(ConstructivTest, ElementNamesComeFromTheContext)
{
    auto name = std::make_unique<TConstructivName>();
    name->NameRU = QStringLiteral("Фундаменты");
    name->NameUa = QStringLiteral("Фундаменти");
    // The list is keyed by the element's id written as text, so key "7" serves Element(7, ...). An
    // id without an entry, or a language other than 0 and 1, gives an empty name.
    RatesContext().ConstElList.Add(QStringLiteral("7"), std::move(name));
    auto e = Element(7, 10);
    EXPECT_EQ(e->GetNameValue(0), QStringLiteral("Фундаменты"));
    EXPECT_EQ(e->GetNameValue(1), QStringLiteral("Фундаменти"));
    EXPECT_EQ(e->GetNameValue(2), QString());
    EXPECT_EQ(Element(8, 10)->GetNameValue(0), QString());
}

TEST_F(ConstructivTest, SetsSurviveTheirStream)
{
    TCollConstructiv set;
    set.NameColl = QStringLiteral("Вариант 1");
    set.Obosnov = QStringLiteral("табл. 5");
    set.AddItem(Element(3, 30.5));
    set.AddItem(Element(4, 69.5, false));
    TCollConstructivVid vid;
    vid.AddItem(set);
    vid.AddItem(set);
    vid.SetCurrent(1);
    // Set to a value other than zero so that the zero in the copy shows the field is not written.
    vid.SummWOConstr = 12;

    TCollConstructivVid copy;
    RoundTrip(vid, copy);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.Current(), 1);
    EXPECT_EQ(copy.SummWOConstr, 0); // not stored
    const TCollConstructiv *read = copy.GetItem(1);
    EXPECT_EQ(read->NameColl, QStringLiteral("Вариант 1"));
    EXPECT_EQ(read->Obosnov, QStringLiteral("табл. 5"));
    ASSERT_EQ(read->GetCount(), 2);
    EXPECT_EQ(read->Getitem(0)->Id(), 3);
    EXPECT_DOUBLE_EQ(read->Getitem(0)->Value(), 30.5);
    EXPECT_FALSE(read->Getitem(1)->IsEnable());
    // An index past the last element gives null instead of failing.
    EXPECT_EQ(read->Getitem(2), nullptr);
}

TEST_F(ConstructivTest, EmptyAndDamagedStreams)
{
    TCollConstructivVid vid;
    TCollConstructiv set;
    vid.AddItem(set);
    vid.SetCurrent(0);
    TMemoryStream empty;
    // Loading replaces the contents: an empty stream drops the set already held and takes the
    // choice back to -1.
    vid.LoadFromStream(empty);
    EXPECT_EQ(vid.GetCount(), 0);
    EXPECT_EQ(vid.Current(), -1);

    // An element record without its property reads as a cleared element.
    TConstructivElement e;
    e.SetId(5);
    e.SetISEnable(false);
    TMemoryStream endOnly(Hex("ff ff"));
    e.LoadFromStream(endOnly);
    // The id 5 and the off state set above must give way to the defaults: id -1, enabled, share 0.
    EXPECT_EQ(e.Id(), -1);
    EXPECT_TRUE(e.IsEnable());
    EXPECT_EQ(e.Value(), 0);

    // A count the stream cannot hold is refused before anything is made.
    TMemoryStream huge(Hex("ff ff ff 7f ff ff"));
    EXPECT_THROW(vid.LoadFromStream(huge), EReadError);
    EXPECT_EQ(vid.GetCount(), 0);
}

TEST(SbornikInfoTest, NamesFallBackToTheOtherLanguage)
{
    TSbornikInfo info;
    info.Name[0] = QStringLiteral("Сборник");
    // A name made of blanks counts as missing, so asking for language 1 falls back to name 0.
    // Language 2 is answered with false.
    info.Name[1] = QStringLiteral("  ");
    EXPECT_TRUE(info.IsNameExistByLang(0));
    EXPECT_FALSE(info.IsNameExistByLang(1));
    EXPECT_FALSE(info.IsNameExistByLang(2));
    EXPECT_EQ(info.GetNameByLang(1), QStringLiteral("Сборник"));
    EXPECT_EQ(TSbornikInfo::AltLang(0), 1);
    EXPECT_EQ(TSbornikInfo::AltLang(1), 0);
    info.obosnov_full = QStringLiteral("00И4021100040000000");
    EXPECT_EQ(info.Razdel(), QStringLiteral("00И4"));
}

TEST(SbornikInfoTest, TypeTestsAcceptOnlyInfoObjects)
{
    struct TOther {
        virtual ~TOther() = default;
    };
    // TSbornikInfo is the second base, so it can be reached from a TOther pointer only by a
    // run-time type check; the virtual destructor of TOther makes that possible.
    struct TDerivedInfo : TOther, TSbornikInfo {};
    TSbornikInfo *info = nullptr;
    TOther other;
    EXPECT_FALSE(TSbornikInfo::GetThisObject(&other, info));
    EXPECT_EQ(info, nullptr);
    EXPECT_FALSE(TSbornikInfo::GetThisObject(static_cast<TOther *>(nullptr), info));
    TDerivedInfo derived;
    EXPECT_TRUE(TSbornikInfo::GetThisObject(static_cast<TOther *>(&derived), info));
    EXPECT_EQ(info, static_cast<TSbornikInfo *>(&derived));

    std::unique_ptr<TOther> owned = std::make_unique<TDerivedInfo>();
    // The object is freed and the pointer cleared when it is an info object. Otherwise the caller
    // keeps ownership, as the plain TOther below shows.
    TSbornikInfo::GetThisObjectAndFree(owned);
    EXPECT_EQ(owned, nullptr);
    owned = std::make_unique<TOther>();
    TSbornikInfo::GetThisObjectAndFree(owned);
    EXPECT_NE(owned, nullptr);
}

TEST(KoeffRecClassTest, StoredFieldsRoundTripAndOthersStay)
{
    TKoeffRecClass rec;
    rec.Indx = 12;
    rec.Value = 1.25;
    rec.Check = 1;
    rec.Discript = QStringLiteral("Коэффициент");
    rec.IndxYear = QStringLiteral("2024");
    TKoeffRecClass copy;
    // Preset in the target to show that loading leaves a field alone when the stream does not
    // carry it.
    copy.IndxMonth = 3;
    RoundTrip(rec, copy);
    EXPECT_EQ(copy.Indx, 12);
    EXPECT_DOUBLE_EQ(copy.Value, 1.25);
    EXPECT_EQ(copy.Check, 1);
    EXPECT_EQ(copy.Discript, QStringLiteral("Коэффициент"));
    EXPECT_EQ(copy.IndxYear, QString()); // not stored
    EXPECT_EQ(copy.IndxMonth, 3);
}

TEST(ShowAttribTest, ColoursDefaultToTheWindowColoursAndSurviveTheStream)
{
    TqvShowAttrib attrib;
    EXPECT_EQ(attrib.GetBackColor(), clWindow);
    EXPECT_EQ(attrib.GetTextColor(), clWindowText);
    // Text that is no colour is treated like a missing entry, so the default comes back; the
    // setter below then replaces it.
    attrib.Add(QStringLiteral("BackColor"), QStringLiteral("не цвет"));
    EXPECT_EQ(attrib.GetBackColor(), clWindow);
    attrib.SetBackColor(0x00FFCC99);
    attrib.SetTextColor(0x000000FF);
    TMemoryStream s;
    attrib.SaveToStream(s);
    s.Rewind();
    TqvShowAttrib copy;
    copy.LoadFromStream(s);
    EXPECT_EQ(copy.GetBackColor(), 0x00FFCC99);
    EXPECT_EQ(copy.GetTextColor(), 0x000000FF);
}

TEST(PIRExceptionsTest, FamilyAndMessages)
{
    try {
        // Thrown as the derived type and caught as its base, which proves the inheritance and that
        // the message arrives whole, line break included.
        throw ECalcFormulaKoef(QStringLiteral("Ошибка при расчете формулы\nК1*2"));
    } catch (const ECalcFormula &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Ошибка при расчете формулы\nК1*2"));
    }
    EXPECT_THROW(throw EKoeffAdd(), EPIRExceptions);
    EXPECT_EQ(EKoeffAdd().Message(), QString());
}

} // namespace

namespace {

TEST(RatesContextTest, MadeOnFirstUseAndResetToItsDefaults)
{
    // Earlier tests in the same process may have changed the shared context, so the test starts
    // from a fresh one.
    ResetRatesContext();
    TRatesContext &context = RatesContext();
    EXPECT_EQ(&RatesContext(), &context);
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(context.NewId().size(), 36);
    EXPECT_TRUE(context.Now().isValid());
    // The generator is a replaceable function, so code that needs predictable ids can set its own;
    // the reset has to restore the default one.
    context.NewId = [] { return QStringLiteral("fixed"); };
    context.VidRabName.Add(QStringLiteral("1"), std::make_unique<TProcentName>());
    context.ConstElList1[1][1001] = QStringLiteral("x");
    ResetRatesContext();
    EXPECT_EQ(RatesContext().VidRabName.Count(), 0);
    EXPECT_EQ(RatesContext().ConstElList1[1][1001], QString());
    EXPECT_NE(RatesContext().NewId(), QStringLiteral("fixed"));
}

} // namespace
