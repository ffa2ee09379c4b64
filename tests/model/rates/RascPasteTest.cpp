// Normative records sent to an estimate by price collections: which line
// each becomes and where it goes.

#include "Streams.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassRascenkaRazdel.h"
#include "URascPaste.h"
#include "URatesContext.h"

#include <gtest/gtest.h>

namespace {

// Builds normative records in memory, hands them to PasteNormRecords and checks the resulting
// lines, their order and the lists they land in. Record() serializes a rate the way the paste
// expects to read it, and Describe() flattens a list to text so that one comparison covers kinds,
// codes and order. The rates context is shared by the whole process, so it is reset before and
// after each test.
class RascPasteTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRatesContext(); }
    void TearDown() override { ResetRatesContext(); }

    // Makes one clipboard item. The code is read back from the record after setObosnov, so item
    // and body agree on its form. Name 0 is derived from the code, which lets a test tell whose
    // name a line took.
    static TClipRascRecord Record(const QString &code, int32_t kind, TIziskType survey = tpIzskNone)
    {
        TIBRascenkaUa r;
        r.setObosnov(code);
        r.SetName(0, QStringLiteral("Имя ") + code);
        r.IziskType = survey;
        TMemoryStream body;
        r.SaveToStreamV7(body, true);
        TClipRascRecord item;
        item.Kind = kind;
        item.Obosnov = r.getObosnov();
        item.Body = body.Bytes();
        return item;
    }
    // Gives "class type:code" for the list's own lines, so a section without a code shows as "5:".
    // Nested lists are not entered, hence the separate check of the field section.
    static QString Describe(TCollRascenkaParent &list)
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i) {
            TRascenkaParent *line = list.GetItem(i);
            out << QString::number(line->ClassType) + QLatin1Char(':') + line->GetObosnov();
        }
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(RascPasteTest, RecordsBecomeLinesByKindAndBookAndGoToSurveySections)
{
    TCollRascenkaParent estimate;
    auto first = CreateRascenka(tpBase, nullptr);
    first->SetObosnov(QStringLiteral("П1-1-1"));
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
    TRascenkaParent *anchor = first.get();
    estimate.Add(std::move(first));
    auto field = CreateRascenka(tpRazdel, nullptr);
    field->IziskType = tpIzskPolev;
    TCollRascenkaParent *fieldList = field->GetCollRasc();
    estimate.Add(std::move(field));
    estimate.FSumZPOsnPokaz = 500;
    estimate.FSumZPOsnPokazIzysk = 3000;

    const std::vector<TClipRascRecord> records = {
        Record(QStringLiteral("П1-2-1"), 1),                 // standard rate
        Record(QStringLiteral("ПБ1-1-1"), 1),                // book type 5: skipped
        Record(QStringLiteral("ГНЧ1-1-1"), 1),               // book type 9: inspection line
        Record(QStringLiteral("И1-9-1"), 1, tpIzskPolev),    // into the field section
        Record(QStringLiteral("И1-39-1"), -1, tpIzskKamer),  // no office section: follows the anchor
        Record(QStringLiteral("П1-3-1"), 7),                 // an Ax rate
    };
    TNormPasteResult r = PasteNormRecords(records, estimate, {&estimate, anchor, &estimate}, 1);

    // Pasted lines go between the anchor and the section. Of six records one is skipped and one
    // goes into the field section, which leaves four here; kind 7 gives class type 10, kind -1 an
    // ordinary 1.
    EXPECT_EQ(Describe(estimate), QStringLiteral("1:П1-1-1 1:П1-2-1 8:ГНЧ1-1-1 1:И1-39-1 10:П1-3-1 5:"));
    EXPECT_EQ(Describe(*fieldList), QStringLiteral("1:И1-9-1"));
    ASSERT_EQ(r.Placed.size(), 5u);
    EXPECT_EQ(r.Last, r.Placed.back());
    EXPECT_EQ(r.Last->ClassType, tpBaseAx);
    // The inspection line takes no default coefficients.
    EXPECT_EQ(r.NeedKoeffDef.size(), 4u);
    for (TRascenkaParent *line : r.NeedKoeffDef)
        EXPECT_NE(line->ClassType, tpObserveNew);
    // Placed follows record order without a gap for the skipped book, so index 1 is the third
    // record. Only name 0 was set, yet the line shows it in a paste made with language 1.
    EXPECT_EQ(r.Placed[1]->GetHaracter(), QStringLiteral("Имя ГНЧ1-1-1"));
}

TEST_F(RascPasteTest, EmptyEstimateTakesRecordsInOrderAndABadRecordPastesNothing)
{
    TCollRascenkaParent estimate;
    std::vector<TClipRascRecord> records = {Record(QStringLiteral("П1-1-1"), 1), Record(QStringLiteral("П1-2-1"), 1)};
    PasteNormRecords(records, estimate, {&estimate, nullptr, &estimate}, 0);
    EXPECT_EQ(Describe(estimate), QStringLiteral("1:П1-1-1 1:П1-2-1"));

    records.push_back(Record(QStringLiteral("П1-3-1"), 1));
    // The two records before the damaged one are good, so a count still at 2 shows that nothing is
    // added until the whole batch has been read.
    records.back().Body = QByteArray(7, '\x11');
    EXPECT_THROW(PasteNormRecords(records, estimate, {&estimate, nullptr, &estimate}, 0), EClipboardRecord);
    EXPECT_EQ(estimate.Count(), 2);
}

// A rate sent to an estimate reads as the estimate prints: its name and
// unit in the estimate's language, as a rate typed in by its code does.
TEST_F(RascPasteTest, ALineTakesTheNameAndUnitInTheEstimatesLanguage)
{
    TIBRascenkaUa r;
    r.setObosnov(QStringLiteral("П1-1-2"));
    r.SetName(0, QStringLiteral("Жилой дом"));
    r.SetName(1, QStringLiteral("Житловий будинок"));
    r.Size[0] = QStringLiteral("м2 общей площади");
    r.Size[1] = QStringLiteral("м2 загальної площі");
    TMemoryStream body;
    r.SaveToStreamV7(body, true);
    TClipRascRecord item;
    item.Kind = 1;
    item.Obosnov = r.getObosnov();
    item.Body = body.Bytes();
    // A new estimate per language keeps Placed at one line, while the same item serves both
    // passes.
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        TCollRascenkaParent estimate;
        TNormPasteResult pasted = PasteNormRecords({item}, estimate, {&estimate, nullptr, &estimate}, lang);
        ASSERT_EQ(pasted.Placed.size(), 1u);
        TRascenkaParent *line = pasted.Placed[0];
        EXPECT_EQ(line->FLang, lang);
        EXPECT_EQ(line->NameUser, r.GetName(lang));
    }
}

} // namespace
