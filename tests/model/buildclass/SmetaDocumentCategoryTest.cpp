// The consequence-class calculation as a document of a project: its
// properties in the grid, its stream, and copies through the clipboard with
// and without a Word report.

#include "BuildClassStoreFake.h"
#include "ProjectStorageSupport.h"
#include "UClassBuildClass.h"
#include "UClassSmeta.h"
#include "USmetaClipboard.h"
#include "USmetaDocumentCategory.h"
#include "USmetaKinds.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// A fresh project is built for every test and owns the calculations added to it. The document
// kinds it needs are registered outside the fixture object, so construction and destruction have
// to stay a matched pair.
class SmetaDocumentCategory : public ::testing::Test {
protected:
    SmetaDocumentCategory()
    {
        // Registration has to come before any AddCalculation, because CreateSmeta(tdCategory) can
        // only give a calculation once that kind is known.
        PrepareProjectKinds(1);
        RegisterSmetaDocumentCategory();
        // Stored reports are looked up by the project's Guid together with the document's
        // CodeSelf, so the project needs an id of its own.
        Project.Guid = GetNewId();
    }
    ~SmetaDocumentCategory() override
    {
        // DefaultProjectType is not a member of the fixture; left set, it would carry over into
        // the next test of the same process.
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }

    // A calculation of the project with a complex object and two single
    // ones, result CC3 and category V.
    TSmetaDocumentCategory &AddCalculation(int variant = 0)
    {
        // The unique_ptr owns the document until Add takes it over at the end; calc is a second
        // view of the same object, used to fill it in before that.
        std::unique_ptr<TSmetaDocument> made = Project.CreateSmeta(tdCategory);
        auto *calc = dynamic_cast<TSmetaDocumentCategory *>(made.get());
        EXPECT_NE(calc, nullptr) << "kind 6 is registered";
        calc->CodeSelf = GetNewId();
        calc->Name = QStringLiteral("Розрахунок КН");
        calc->Num = QStringLiteral("14");
        calc->TypeRascheta = variant;
        // Id, position and the number in the name agree, so the name found at index 2 later tells
        // whether the order was kept.
        for (int i = 0; i < 3; ++i) {
            auto o = std::make_unique<TBuildClassObject>();
            o->Id = i;
            o->ObjectType = i == 0 ? BuildClassComplex : BuildClassSingle;
            o->ObjectName = QStringLiteral("Об'єкт %1").arg(i);
            calc->CollBuildClass().Add(std::move(o));
        }
        // The result is written by hand, not calculated from the objects: the 3 is what the grid
        // shows as CC3, the 5 what it shows as the category.
        TBuildClassParams &result = *calc->CollBuildClass().BuildClassResult;
        result.Classresult = 3;
        result.Categorycomplexity = 5;
        result.ObjectName = QStringLiteral("Об'єкт 0");
        calc->NameStrojka = result.ObjectName;
        return static_cast<TSmetaDocumentCategory &>(*Project.Add(std::move(made)));
    }

    TCollSmetaDocument Project;
};

TEST_F(SmetaDocumentCategory, PropertyGridShowsNameClassAndCategory)
{
    TSmetaDocumentCategory &calc = AddCalculation();
    QString name, value;
    // Property 22 reads NameStrojka, which AddCalculation copied from the result's object name; it
    // is not the document's Name.
    EXPECT_TRUE(calc.GetPropByNum(22, name, value));
    EXPECT_EQ(name, QStringLiteral("Наименование сметы (вида проектных или изыскательских работ)"));
    EXPECT_EQ(value, QStringLiteral("Об'єкт 0"));
    EXPECT_TRUE(calc.GetPropByNum(26, name, value));
    EXPECT_EQ(name, QStringLiteral("Класс последствий"));
    EXPECT_EQ(value, QStringLiteral("CC3")) << "Latin letters";
    EXPECT_TRUE(calc.GetPropByNum(27, name, value));
    EXPECT_EQ(name, QStringLiteral("Категория сложности"));
    EXPECT_EQ(value, QStringLiteral("5"));
    // The value still holds "5" from the call before, so finding it empty shows that a refused
    // number also clears the output.
    EXPECT_FALSE(calc.GetPropByNum(23, name, value));
    EXPECT_TRUE(value.isEmpty());
    // A number outside the known properties answers with the placeholder name "###" besides
    // returning false.
    EXPECT_FALSE(calc.GetPropByNum(40, name, value));
    EXPECT_EQ(name, QStringLiteral("###"));
    // Variant 2 drops the category but keeps the class, so 27 is refused while 26 can still be
    // shown.
    calc.TypeRascheta = 2;
    EXPECT_FALSE(calc.GetPropByNum(27, name, value)) << "no category by the 2019 norm";
    EXPECT_TRUE(calc.GetCanShowByNum(26));
    // Of the numbers 0 to 32 just the name, 22, may be edited; the class and category are results
    // and stay read-only.
    for (int num = 0; num < 33; ++num)
        EXPECT_EQ(calc.GetCanEditByNum(num), num == 22) << num;
}

TEST_F(SmetaDocumentCategory, EditingTheNameMarksTheDocumentChanged)
{
    TSmetaDocumentCategory &calc = AddCalculation();
    // Both marks are cleared first, so the 2 and the true checked below can come from nothing but
    // SetPropByNum.
    calc.StateDoc = 0;
    calc.ParamModify = false;
    calc.SetPropByNum(22, QStringLiteral("Новий комплекс"));
    EXPECT_EQ(calc.NameStrojka, QStringLiteral("Новий комплекс"));
    EXPECT_EQ(calc.StateDoc, 2);
    EXPECT_TRUE(calc.ParamModify);
}

TEST_F(SmetaDocumentCategory, StreamKeepsVariantNameNumberAndObjects)
{
    // Variant 1 is used because 0 is what AddCalculation gives by default and would say less about
    // the stream.
    TSmetaDocumentCategory &calc = AddCalculation(1);
    TMemoryStream s;
    calc.SaveToStream(s);
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    s.SetPosition(0);
    TSmetaDocumentCategory back(&Project);
    // The loader empties the list first.
    back.CollBuildClass().Add(std::make_unique<TBuildClassObject>());
    back.LoadFromStream(s);
    EXPECT_EQ(back.TypeRascheta, 1);
    EXPECT_EQ(back.Name, QStringLiteral("Розрахунок КН"));
    EXPECT_EQ(back.Num, QStringLiteral("14"));
    EXPECT_EQ(back.NameStrojka, QStringLiteral("Об'єкт 0"));
    // Three and not four: the object added to back before loading is gone. ASSERT stops here
    // because the next check reads index 2.
    ASSERT_EQ(back.CollBuildClass().Count(), 3);
    EXPECT_EQ(back.CollBuildClass().GetItem(2)->ObjectName, QStringLiteral("Об'єкт 2"));
    EXPECT_EQ(back.GetClassResult(), 3);
}

TEST_F(SmetaDocumentCategory, CalculatedDocumentsOfferTheirCategory)
{
    TSmetaDocumentCategory &calc = AddCalculation();
    TSmetaDocumentCategory &none = AddCalculation();
    // A class result of 0 stands for "not calculated" and keeps the document off the list, though
    // its objects and category are still filled in.
    none.CollBuildClass().BuildClassResult->Classresult = 0;
    const std::vector<TSmetaDocument *> list = Project.GetSmetaCetegoryList();
    ASSERT_EQ(list.size(), 1u);
    // The list holds plain pointers to the project's own documents, so the comparison is by
    // address.
    EXPECT_EQ(list.front(), &calc);
}

// --- Copies through the clipboard.

std::unique_ptr<TSmetaDocument> CopyThroughClipboard(TSmetaDocument &smeta, TCollSmetaDocument &target)
{
    // Writes one document, rewinds and reads it back for the target project. The caller owns the
    // result; it is not added to the target, so a test sees the document as it is before the paste
    // is completed.
    TMemoryStream clip;
    WriteSmetsClip(clip, {&smeta});
    clip.SetPosition(0);
    std::vector<std::unique_ptr<TSmetaDocument>> read = ReadSmetsClip(clip, target);
    EXPECT_EQ(read.size(), 1u);
    return read.empty() ? nullptr : std::move(read.front());
}

TEST_F(SmetaDocumentCategory, CopyWithoutAReportCarriesNone)
{
    // The fake holds no report here, so there is nothing for the copy to take along.
    TBuildClassStoreFake store;
    TSmetaDocumentCategory &calc = AddCalculation();
    auto pasted = CopyThroughClipboard(calc, Project);
    auto &copy = dynamic_cast<TSmetaDocumentCategory &>(*pasted);
    EXPECT_TRUE(copy.memReport.isEmpty());
    EXPECT_FALSE(copy.ReportPending());
    EXPECT_EQ(copy.CollBuildClass().Count(), 3);
    EXPECT_EQ(copy.CodeSelf, calc.CodeSelf) << "the new id comes with the paste";
}

TEST_F(SmetaDocumentCategory, CopyCarriesTheReportWithTheTemplateItWasMadeFrom)
{
    TBuildClassStoreFake store;
    TSmetaDocumentCategory &calc = AddCalculation(1);
    // The key is project Guid plus document id, the value the template id plus the report's bytes.
    // The fake is not handed to the copy functions, yet what is put here turns up in the clipboard
    // copy.
    store.Copies[{Project.Guid, calc.CodeSelf}] = {12, QByteArray("BDOC Russian report")};
    // The target has another Guid, so the report must travel inside the copy: no entry exists
    // under the target's key.
    TCollSmetaDocument other;
    other.Guid = GetNewId();
    auto pasted = CopyThroughClipboard(calc, other);
    auto &copy = dynamic_cast<TSmetaDocumentCategory &>(*pasted);
    EXPECT_EQ(copy.memReport, QByteArray("BDOC Russian report"));
    EXPECT_EQ(copy.ReportId(), 12) << "a Russian copy stays Russian";
    EXPECT_TRUE(copy.ReportPending());

    // Copied again before it is stored: the carried copy goes along.
    auto again = CopyThroughClipboard(copy, other);
    auto &second = dynamic_cast<TSmetaDocumentCategory &>(*again);
    EXPECT_EQ(second.memReport, QByteArray("BDOC Russian report"));
    EXPECT_EQ(second.ReportId(), 12);

    // A calculator opened before the save finds it in the store.
    second.CodeSelf = GetNewId();
    // Both halves of the key must be in place before StorePendingReport, since the report is filed
    // under Parent and CodeSelf as they are at that moment.
    second.Parent = other.Guid;
    second.StorePendingReport();
    // Once stored, the report no longer counts as pending.
    EXPECT_FALSE(second.ReportPending());
    const auto stored = store.Copies.find({other.Guid, second.CodeSelf});
    ASSERT_NE(stored, store.Copies.end());
    EXPECT_EQ(stored->second.ReportId, 12);
}

// The archive form of an older reader's writer: no template id after the
// report, or a record cut short inside it.
TEST_F(SmetaDocumentCategory, OlderAndDamagedArchiveRecords)
{
    TBuildClassStoreFake store;
    TSmetaDocumentCategory &calc = AddCalculation();
    store.Copies[{Project.Guid, calc.CodeSelf}] = {8, QByteArray("report bytes")};
    TMemoryStream full;
    calc.SaveToStreamArchiv(full, TStreamProgress());
    full.SetPosition(0);
    TMemoryStream record;
    // The archive wraps the document's record as property 1; the record is taken out so that it
    // can be shortened on its own.
    ASSERT_EQ(GetPropertyS(full, record), 1);
    const QByteArray bytes = record.Bytes();

    // Puts a shortened record back into a well-formed archive with a correct property and end
    // marker. The outer frame stays intact, and just the inside of the record ends early.
    const auto load = [&](const QByteArray &payload) {
        TMemoryStream p(payload);
        TMemoryStream archive;
        SetPropertyS(p, archive, 1);
        SetPropertyEnd(archive);
        archive.SetPosition(0);
        auto doc = std::make_unique<TSmetaDocumentCategory>(&Project);
        doc->LoadFromStreamArchiv(archive);
        return doc;
    };
    // The last 4 bytes are the template id. Without them the report is still whole, so it is kept
    // and the default id takes the place of the 8.
    const auto older = load(bytes.left(bytes.size() - 4));
    EXPECT_EQ(older->memReport, QByteArray("report bytes"));
    EXPECT_EQ(older->ReportId(), BuildClassDefaultReportId);
    // Eight bytes take away the id and 4 bytes of what precedes it. The report is then incomplete
    // and is dropped as a whole, not kept in part, while the objects read before it survive.
    const auto cut = load(bytes.left(bytes.size() - 8));
    EXPECT_TRUE(cut->memReport.isEmpty());
    EXPECT_FALSE(cut->ReportPending());
    EXPECT_EQ(cut->CollBuildClass().Count(), 3) << "the document itself is read";
}

} // namespace
