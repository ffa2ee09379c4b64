// The report of the ДСТУ 8855:2019 norm on the program's templates: blocks
// with their lists of activity kinds, the kinds' texts, the counts of
// identical objects and the names the builder and the templates share.

#include "BuildClassReportFixture.h"
#include "UBuildClassReports.h"

#include <set>

namespace {

// Each test adds objects to the inherited list, builds a report from a numbered template and reads
// back the properties, bookmarks and text of the Word document. Kinds plays the part of the
// activity table: an object names its kinds by number in CheckHiEcoDanger, and the report looks up
// their class and text when Build runs, so both must be set before that call. Main templates 14
// and 16 are the Ukrainian and the Russian one, each with its block template one number higher.
// The last two tests check the template numbers and the shared names without building a report.
class Report8855 : public TBuildClassReportFixture {
protected:
    Report8855()
    {
        // A row holds the number, the class, the Ukrainian text and the Russian text. The class
        // letters here are Latin, while the class results of the report use Cyrillic ones, so the
        // two look alike but do not compare equal.
        Kinds = {{2, QStringLiteral("CC3"), QStringLiteral("Сховища цивільного захисту"), QStringLiteral("Хранилища")},
                 {9, QStringLiteral("CC2"), QStringLiteral("Житлові будинки понад чотири поверхи"),
                  QStringLiteral("Жилые дома более четырех этажей")}};
    }
    // The reference lets a test set fields after the object is in the list; they count as long as
    // it happens before Build.
    TBuildClassObject &Add(int id, const QString &name) { return AddSingle(id, name, 2); }
};

TEST_F(Report8855, OneObjectHasNoBlockTwoHaveTheirBlocksInOrder)
{
    Add(1, QStringLiteral("Будинок"));
    TWordDocument one = Build(14);
    EXPECT_EQ(ObjectBlocks(one), QStringList{"ObjectDescription0"});
    EXPECT_TRUE(one.Property(QStringLiteral("ObjectListPrefix")).isEmpty());
    // An object with no kinds picked still gets a sentence, not an empty property.
    EXPECT_EQ(one.Property(QStringLiteral("HiEcoDangerList1")), QStringLiteral("не встановлено."));

    TBuildClassObject &second = Add(2, QStringLiteral("Паркінг"));
    // The kinds are picked in the order 9, 2, against the table's 2, 9, so the lines below can
    // only come out right if the builder follows the table.
    second.CheckHiEcoDanger = QStringLiteral("9,2,");
    TWordDocument two = Build(14);
    // Block 0 stands for the complex as a whole, and each object adds a block of its own: two
    // objects, three blocks.
    EXPECT_EQ(ObjectBlocks(two), (QStringList{"ObjectDescription0", "ObjectDescription1", "ObjectDescription2"}));
    EXPECT_EQ(two.Property(QStringLiteral("ObjectListPrefix")), QStringLiteral("До складу комплексу входять наступні споруди:"));
    EXPECT_EQ(two.Property(QStringLiteral("MainObjectName")), QStringLiteral("За сукупними показниками для комплексного об’єкта"));
    EXPECT_TRUE(two.HasBookmark(QStringLiteral("SingleHiEcoDangerList1_")));
    EXPECT_TRUE(two.HasBookmark(QStringLiteral("SingleHiEcoDangerList2_")));
    // The name ends in the object's number and the line's number. A line closes with a semicolon,
    // the last one with a full stop, and each carries its own paragraph end.
    EXPECT_EQ(two.Property(QStringLiteral("SingleHiEcoDangerList2_1")),
              QStringLiteral("- Сховища цивільного захисту - CC3;\r")) << "in table order";
    EXPECT_EQ(two.Property(QStringLiteral("SingleHiEcoDangerList2_2")),
              QStringLiteral("- Житлові будинки понад чотири поверхи - CC2.\r"));
    EXPECT_EQ(two.Property(QStringLiteral("SingleHiEcoDangerList1_1")), QStringLiteral("не встановлено."));
    // Of the picked classes CC3 and CC2 the higher one becomes the result.
    EXPECT_EQ(two.Property(QStringLiteral("HiEcoDangerClassResult")), QStringLiteral("СС3")) << "the complex object's list";
    const QString text = two.Text();
    EXPECT_LT(text.indexOf(QStringLiteral("Будинок")), text.indexOf(QStringLiteral("Паркінг")));

    // Reopened after the first object went: exactly its block is gone.
    List.Take(List.IndexOf(List.FindById(1)));
    // BuildInto gets a document that is already filled, so it has to remove what no longer belongs
    // as well as fill in values.
    TWordDocument again(two.Save());
    BuildInto(again, 14);
    // The remaining block keeps number 2, so the number follows the object and not its position.
    // Unlike a fresh report of one object, the refilled one keeps that separate block.
    EXPECT_EQ(ObjectBlocks(again), (QStringList{"ObjectDescription0", "ObjectDescription2"}));
    EXPECT_FALSE(again.HasBookmark(QStringLiteral("SingleHiEcoDangerList1_")));
    EXPECT_TRUE(again.Text().contains(QStringLiteral("Паркінг")));
}

TEST_F(Report8855, LongKindListIsSplitAndClosed)
{
    TBuildClassObject &o = Add(1, QStringLiteral("Завод"));
    o.HiEcoDanger = 5;
    o.CheckHiEcoDanger = QStringLiteral("2,");
    Kinds = {{2, QStringLiteral("CC3"), QString(299, QChar(u'к')), QString(299, QChar(u'k'))}};
    TWordDocument doc = Build(14);
    // One blank before each name: 300 characters.
    EXPECT_EQ(doc.Property(QStringLiteral("HiEcoDangerResolution")),
              QStringLiteral(" (\" ") + QString(249, QChar(u'к')));
    // The blank and the 299 letters make 300 characters: the first property takes the blank and
    // 249 letters, and the other 50 letters land here with the closing quote and bracket.
    EXPECT_EQ(doc.Property(QStringLiteral("HiEcoDangerResolutionPlus")), QString(50, QChar(u'к')) + QStringLiteral("\")"));
    EXPECT_TRUE(doc.Property(QStringLiteral("HiEcoDanger")).isEmpty());
}

TEST_F(Report8855, IdenticalObjectsCountTheirPeople)
{
    TBuildClassObject &o = Add(1, QStringLiteral("Котедж"));
    o.ObjectCount = 3;
    o.AlwaysPeople = 20;
    TWordDocument doc = Build(16);
    // The people of one object are multiplied by the number of identical objects: 20 * 3 = 60.
    EXPECT_EQ(doc.Property(QStringLiteral("AlwaysPeopleCount")), QStringLiteral("60"));
    EXPECT_EQ(doc.Property(QStringLiteral("AlwaysPeopleClassResult")), QStringLiteral("СС2"));
    EXPECT_EQ(doc.Property(QStringLiteral("HiEcoDangerList1")), QStringLiteral("не установлено."));
    EXPECT_TRUE(doc.Text().contains(QStringLiteral("ПОЯСНИТЕЛЬНАЯ ЗАПИСКА")));
}

// The cost line of an object: "грн", a blank, the cost, and no formula
// sign without a formula.
TEST_F(Report8855, TheCostLineOfAnObjectReadsWhole)
{
    Add(1, QStringLiteral("Будинок")).ObjectAmount = 48500000;
    Add(2, QStringLiteral("Паркінг")).ObjectAmount = 1200000;
    const QString text = Build(14).Text();
    EXPECT_TRUE(text.contains(QStringLiteral("грн 48500000;"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("грн 1200000;")));
    // This is what a formula sign followed by an empty formula would leave in the text.
    EXPECT_FALSE(text.contains(QStringLiteral(" = ;")));
    // The 2013 form's cost line has no formula sign of its own either.
    EXPECT_FALSE(Build(6).Text().contains(QStringLiteral(") = ;")));
}

TEST_F(Report8855, LossesWithTheSocialPartAndTheRepairClause)
{
    TBuildClassObject &o = Add(1, QStringLiteral("Станція"));
    o.LosseconomicAmount = 100000;
    o.LossSocialAmountFormulaResult = 50000;
    o.MinimumWage = 5000;
    // The inputs agree with each other: (100000 + 50000) / 5000 = 30. The social part belongs to
    // the sum that is divided by the wage.
    o.Losseconomicsize = 30;
    o.Remont = 2;
    o.Suspendtransportlevel = 1;
    TWordDocument doc = Build(14);
    EXPECT_EQ(doc.Property(QStringLiteral("LossItogResult")), QStringLiteral("Ф = 100000 + 50000 = 150000"));
    EXPECT_EQ(doc.Property(QStringLiteral("LossEconomicMinWageFormula")), QStringLiteral("150000 / 5000 = 30"));
    EXPECT_EQ(doc.Property(QStringLiteral("RemontResolutionPlus")), QStringLiteral("Станція"));
    // The clause is spread over several properties shown one after another, so the leading blank
    // is part of the value.
    EXPECT_EQ(doc.Property(QStringLiteral("RemontResolutionPlusPlus")), QStringLiteral(" встановлено -СС3."));
    // The apostrophe is a backquote here, unlike the one in the complex object's heading above.
    EXPECT_EQ(doc.Property(QStringLiteral("SuspendTransportLevelPostfix")), QStringLiteral(" об`єктового рівня"));
}

TEST_F(Report8855, LanguageOfAStoredCopyFollowsItsTemplate)
{
    // Language 0 is Russian and 1 is Ukrainian. A block template, such as 17, gives the same
    // answer as its main template 16.
    EXPECT_EQ(BuildClassLangOfTemplate(2, 16), 0);
    EXPECT_EQ(BuildClassLangOfTemplate(2, 17), 0);
    EXPECT_EQ(BuildClassLangOfTemplate(2, 8), 0) << "a Russian copy of the 2013 norm pasted into a 2019 calculation";
    EXPECT_EQ(BuildClassLangOfTemplate(2, 14), 1);
    EXPECT_EQ(BuildClassLangOfTemplate(2, 6), 1) << "a copy restored from an archive";
    EXPECT_EQ(BuildClassMainTemplate(2, 0), 16);
    EXPECT_EQ(BuildClassMainTemplate(0, 1), 6);
}

TEST_F(Report8855, TemplatesAndBuilderNameTheSameProperties)
{
    const QStringList document = BuildClassDocumentProperties8855();
    const QStringList object = BuildClassObjectProperties8855();
    // Gathers the properties of both main templates for the check after the loop, where it is
    // enough that one of them has the name.
    std::set<QString> inTemplates;
    for (int id : {14, 16}) {
        TWordDocument main(Template(id));
        for (const QString &p : main.PropertyNames()) {
            EXPECT_TRUE(document.contains(p)) << id << " defines " << p.toStdString();
            inTemplates.insert(p);
        }
        // A field shows the value of a property, so the template must define that property as well
        // as use it; the fields in the page headers count too.
        for (const QString &f : main.FieldNames() + main.HeaderFieldNames())
            EXPECT_TRUE(main.HasProperty(f) && document.contains(f)) << id << " shows " << f.toStdString();
        for (const QString &l : BuildClassLists8855())
            EXPECT_TRUE(main.HasBookmark(l)) << id << " has no list " << l.toStdString();
        TWordDocument block(Template(id + 1));
        // The block template holds the bookmark without a number; in a finished report it carries
        // the object's number and an underscore, as in SingleHiEcoDangerList1_.
        EXPECT_TRUE(block.HasBookmark(QStringLiteral("SingleHiEcoDangerList")));
        const QStringList fields = block.FieldNames();
        for (const QString &f : fields)
            EXPECT_TRUE(object.contains(f)) << id + 1 << " shows " << f.toStdString();
        // Block templates are compared in both directions one by one, so a name missing from just
        // one language fails.
        for (const QString &o : object)
            EXPECT_TRUE(fields.contains(o)) << id + 1 << " lacks " << o.toStdString();
    }
    for (const QString &p : document)
        EXPECT_TRUE(inTemplates.count(p)) << p.toStdString() << " is in no template";
}

} // namespace
