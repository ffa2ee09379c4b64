// Normative rate records: the enciphered V7 record of each kind and its
// key, the three archive forms, the JSON form, copies, clearing, the range
// reader, the change notes of the editor, the record of a row of RASC and
// stored values that lie outside their tables.

#include "RatesTestSupport.h"
#include "TestSupport.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UClassLogFile.h"
#include "UPIRExceptions.h"
#include "Util3.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>

namespace {

// Fills rate records, passes them through their stored forms and compares what comes back.
// FullRecord and MetalRecord supply the samples, ExpectSameStandard compares two standard records,
// and Properties splits a plain tagged stream so that a test can look at single payloads. A stream
// that was just written is rewound before it is read. RCBR, RatesContext() and LogFile live
// outside the fixture, so a test sets the key, clock or log it needs before the call that depends
// on it.
class IBRascenkaTest : public RatesTest {
protected:
    // A standard record with every stored field set.
    static std::unique_ptr<TIBRascenkaUa> FullRecord(const QString &code = QStringLiteral("П1-12-3"))
    {
        auto r = std::make_unique<TIBRascenkaUa>();
        r->setObosnov(code);
        r->SetName(0, QStringLiteral("Разработка проекта \"А\""));
        r->SetName(1, QStringLiteral("Розробка проєкту «А»"));
        r->Size[0] = QStringLiteral("м2");
        r->Size[1] = QStringLiteral("кв.м");
        r->Sostav[0] = QStringLiteral("Состав");
        r->Sostav[1] = QStringLiteral("Склад робіт");
        r->Category[0] = QStringLiteral("II");
        r->Category[1] = QStringLiteral("ІІ");
        r->A = 120.5;
        r->B = 3.25;
        r->k1 = 0.4;
        r->k2 = 0.6;
        r->k4 = 0.75;
        r->MinO = 10;
        r->MaxO = 500;
        r->VidZatrat = vzIzisk;
        r->VidIzisk = viEngGeophiz;
        r->IziskType = tpIzskKamer;
        r->CenaIzisk[tpIzskPolev] = 1.5;
        r->CenaIzisk[tpIzskKamer] = 2.5;
        r->CenaIzisk[tpIzskLab] = 3.5;
        // Two variables go in, but FVar_Rinok ends up with only one of them: the loading test
        // below expects its size to be 1. ExpectSameStandard therefore compares FVar_Rinok and
        // FVar_Basis separately.
        r->AVars->AddVar(QStringLiteral("ЗП_ОСН"));
        r->AVars->AddVar(QStringLiteral("ЗП.БАЗА"));
        r->FormulaCalc = QStringLiteral("Ц = А + В * Х");
        r->SumZP = 1000.25;
        r->Trud = 12.5;
        r->FObosnovPrint[0] = QStringLiteral(" табл.особая");
        r->FObosnovPrint[1] = QStringLiteral(" табл.особлива");
        auto item = std::make_unique<TProcentRasc>();
        item->ID = 7;
        item->Set_Value(0, 60);
        r->Proc->Add(std::move(item));
        // Proc is a flat list of items, while CollProc holds named lists of such items and
        // ProjPart named sets of elements. One entry in each is enough to show whether a stored
        // form carries that level.
        TCollProcentRasc part;
        part.Name = QStringLiteral("Каркас");
        auto partItem = std::make_unique<TProcentRasc>();
        partItem->ID = 4;
        partItem->Set_Value(0, 25);
        part.Add(std::move(partItem));
        r->CollProc->Add(part);
        TCollConstructiv set;
        set.NameColl = QStringLiteral("Вариант 1");
        auto element = std::make_unique<TConstructivElement>();
        element->SetId(2);
        element->SetValue(40);
        set.AddItem(std::move(element));
        r->ProjPart->AddItem(set);
        return r;
    }

    // Compares the stored fields of two standard records. Items of Proc are compared by ID and by
    // value 0, but CollProc and ProjPart only by count and name, not by their elements. Basis
    // code, State, CT and TPBASE are left out, because the stored forms treat them differently;
    // tests that care check them on their own.
    static void ExpectSameStandard(const TIBRascenkaUa &a, const TIBRascenkaUa &b)
    {
        for (int l = 0; l < 2; ++l) {
            EXPECT_EQ(a.GetName(l), b.GetName(l));
            EXPECT_EQ(a.Size[l], b.Size[l]);
            EXPECT_EQ(a.Sostav[l], b.Sostav[l]);
            EXPECT_EQ(a.Category[l], b.Category[l]);
            EXPECT_EQ(a.FObosnovPrint[l], b.FObosnovPrint[l]);
        }
        // The first pair is spelled out so that the compiler can deduce the element type of the
        // list; the braced pairs after it convert to that type.
        for (auto [x, y] : {std::pair{a.A, b.A}, {a.B, b.B}, {a.k1, b.k1}, {a.k2, b.k2}, {a.k4, b.k4},
                            {a.MinO, b.MinO}, {a.MaxO, b.MaxO}, {a.SumZP, b.SumZP}, {a.Trud, b.Trud}})
            EXPECT_EQ(x, y);
        EXPECT_EQ(a.VidZatrat, b.VidZatrat);
        EXPECT_EQ(a.VidIzisk, b.VidIzisk);
        EXPECT_EQ(a.IziskType, b.IziskType);
        for (int t = 0; t < IziskTypeCount; ++t)
            EXPECT_EQ(a.CenaIzisk[t], b.CenaIzisk[t]);
        EXPECT_EQ(a.AVars->FVar_Rinok, b.AVars->FVar_Rinok);
        EXPECT_EQ(a.AVars->FVar_Basis, b.AVars->FVar_Basis);
        EXPECT_EQ(a.FormulaCalc, b.FormulaCalc);
        // A count mismatch must stop the helper here, or GetItem(i) below would be asked for items
        // that b does not have. ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(b.Proc->GetCount(), a.Proc->GetCount());
        for (int i = 0; i < a.Proc->GetCount(); ++i) {
            EXPECT_EQ(a.Proc->GetItem(i)->ID, b.Proc->GetItem(i)->ID);
            EXPECT_EQ(a.Proc->GetItem(i)->Get_Value(0), b.Proc->GetItem(i)->Get_Value(0));
        }
        ASSERT_EQ(b.CollProc->GetCount(), a.CollProc->GetCount());
        for (int i = 0; i < a.CollProc->GetCount(); ++i)
            EXPECT_EQ(a.CollProc->GetItem(i)->Name, b.CollProc->GetItem(i)->Name);
        ASSERT_EQ(b.ProjPart->GetCount(), a.ProjPart->GetCount());
        for (int i = 0; i < a.ProjPart->GetCount(); ++i)
            EXPECT_EQ(a.ProjPart->GetItem(i)->NameColl, b.ProjPart->GetItem(i)->NameColl);
    }

    static std::unique_ptr<TIBRascenkaKonstMetal> MetalRecord()
    {
        // Clearing comes before filling because a new metal record starts with zeros, while
        // ClearRasc sets GrNovizni to -1 and k4 to 1.0. Called later, it would act on fields
        // already set.
        auto m = std::make_unique<TIBRascenkaKonstMetal>();
        m->ClearRasc();
        m->setObosnov(QStringLiteral("Н2-1-2"));
        m->SetName(0, QStringLiteral("Металлоконструкции"));
        m->SetName(1, QStringLiteral("Металоконструкції"));
        m->ObjNorm[0] = QStringLiteral("Рама");
        m->ObjNorm[1] = QStringLiteral("Рама укр");
        m->EdIzm[0] = QStringLiteral("т");
        m->EdIzm[1] = QStringLiteral("т укр");
        m->GrNovizni = 2;
        m->GrHard = 5;
        // Each of the 30 cells gets its own value, so swapped or shifted indexes show up: cell (1,
        // 2) holds 12.5 and cell (2, 1) holds 21.5.
        for (int n = 0; n < 5; ++n)
            for (int h = 0; h < 6; ++h)
                m->SetCost(n, h, n * 10 + h + 0.5);
        return m;
    }

    // The properties of a tagged stream: code -> payload.
    static std::map<uint16_t, QByteArray> Properties(const QByteArray &bytes)
    {
        // GetPropertyS returns the code of the next property and leaves its payload in p, until
        // END_OF_PROPERTY ends the loop. If a code occurs twice, the map keeps the later payload.
        // The bytes must be plain, since an enciphered record has to be deciphered first.
        std::map<uint16_t, QByteArray> props;
        TMemoryStream s(bytes);
        TMemoryStream p;
        for (uint16_t code = GetPropertyS(s, p); code != END_OF_PROPERTY; code = GetPropertyS(s, p))
            props[code] = p.Bytes();
        return props;
    }
};

TEST_F(IBRascenkaTest, StandardRecordRoundTripsEncipheredWithItsShortCode)
{
    std::unique_ptr<TIBRascenkaUa> source = FullRecord();
    // The enciphered record fills whole blocks of 8 bytes and so may be longer than the plain one.
    // That is why the comparisons below cut the deciphered bytes to plain.Size().
    const QByteArray blob = IBRascToBlob(*source);
    EXPECT_EQ(blob.size() % 8, 0);

    TIBRascenkaUa copy;
    // The code must be set before loading, because the key is taken from it; the enciphered record
    // cannot be opened without it.
    copy.setObosnov(QStringLiteral("П1-12-3"));
    TMemoryStream s(blob);
    copy.LoadFromStreamV7(s, true);
    ExpectSameStandard(*source, copy);

    // The key is the short code: deciphered by hand, the plain record
    // shows, beginning with property 1.
    TMemoryStream byHand(blob);
    // Init sets the key, then LoadFromStream deciphers in place, so byHand itself holds the plain
    // bytes afterwards.
    RCBR.Init(QStringLiteral("П1-12-3"));
    RCBR.LoadFromStream(byHand);
    TMemoryStream plain;
    source->SaveToStreamV7(plain, false);
    EXPECT_EQ(byHand.Bytes().left(plain.Size()), plain.Bytes());

    // Keyed with the full code, or with another rate's code, the record
    // does not come back.
    for (const QString &wrong : {source->FullObosnov(), QStringLiteral("П1-12-4")}) {
        // Deciphering overwrites the stream, so each wrong key starts from a new copy of the blob.
        TMemoryStream w(blob);
        RCBR.Init(wrong);
        RCBR.LoadFromStream(w);
        EXPECT_NE(w.Bytes().left(plain.Size()), plain.Bytes()) << wrong.toStdString();
    }
    TIBRascenkaUa other;
    other.setObosnov(QStringLiteral("П1-12-4"));
    TMemoryStream w(blob);
    // A wrong key may end in an exception or in garbage that happens to parse. Both outcomes are
    // accepted: same stays false after a throw, and otherwise turns true only if name and A both
    // match.
    bool same = false;
    try {
        other.LoadFromStreamV7(w, true);
        same = other.GetName(0) == source->GetName(0) && other.A == source->A;
    } catch (const std::exception &) {
    }
    EXPECT_FALSE(same);
}

TEST_F(IBRascenkaTest, MetalRecordRoundTripsEncipheredWithItsFullCode)
{
    std::unique_ptr<TIBRascenkaKonstMetal> source = MetalRecord();
    const QByteArray blob = IBRascToBlob(*source);

    TIBRascenkaKonstMetal copy;
    copy.setObosnov(QStringLiteral("Н2-1-2"));
    TMemoryStream s(blob);
    copy.LoadFromStreamV7(s, true);
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(copy.GetName(l), source->GetName(l));
        EXPECT_EQ(copy.ObjNorm[l], source->ObjNorm[l]);
        EXPECT_EQ(copy.EdIzm[l], source->EdIzm[l]);
    }
    EXPECT_EQ(copy.GrNovizni, 2);
    EXPECT_EQ(copy.GrHard, 5);
    for (int n = 0; n < 5; ++n)
        for (int h = 0; h < 6; ++h)
            EXPECT_EQ(copy.GetCost(n, h), n * 10 + h + 0.5);

    TMemoryStream byHand(blob);
    // Metal records are keyed with the full code, unlike standard ones, which use the short code.
    // Finding property 1 after deciphering shows that the key was right.
    RCBR.Init(source->FullObosnov());
    RCBR.LoadFromStream(byHand);
    EXPECT_EQ(Properties(byHand.Bytes()).count(1), 1u);

    TIBRascenkaKonstMetal shortKey;
    // setObosnov would expand the code to its full form. Writing the field directly leaves the
    // short code in it, which is the wrong key for a metal record.
    shortKey.FObosnov = QStringLiteral("Н2-1-2");
    TMemoryStream w(blob);
    bool same = false;
    try {
        shortKey.LoadFromStreamV7(w, true);
        same = shortKey.GetCost(4, 5) == source->GetCost(4, 5);
    } catch (const std::exception &) {
    }
    EXPECT_FALSE(same);
}

TEST_F(IBRascenkaTest, StandardRecordPropertiesHoldExactlyTheirFields)
{
    std::unique_ptr<TIBRascenkaUa> r = FullRecord();
    TMemoryStream s;
    r->SaveToStreamV7(s, false);
    const std::map<uint16_t, QByteArray> props = Properties(s.Bytes());
    EXPECT_EQ(props.size(), 13u);
    // Property 5 is a single double, k4. Property 6 is the survey kind in one byte. Property 7 is
    // one byte for IziskType followed by the three CenaIzisk doubles, 25 bytes in all.
    EXPECT_EQ(props.at(5).size(), 8);
    EXPECT_EQ(props.at(6), QByteArray(1, char(viEngGeophiz)));
    EXPECT_EQ(props.at(7).size(), 1 + 3 * 8);
    EXPECT_EQ(props.at(10).size(), 16);
    // Property 1 ends with the kind of costs as a 32-bit number.
    EXPECT_EQ(props.at(1).right(4), Hex("02 00 00 00"));

    // Longer payloads and unknown properties of newer stores are read past.
    TMemoryStream longer;
    {
        // What is written to Payload() is sent out as one property by the next Put(code). Here a
        // name goes under the unknown code 99, then property 5 comes twice: once as a plain double
        // and once as 12 bytes, a double followed by an int32. The reader must take 0.9, skip the
        // extra 4 bytes, and keep the text of property 99 out of the name.
        TPropertyWriter w(longer);
        StrToStream(w.Payload(), QStringLiteral("Имя"));
        w.Put(99);
        w.PutDouble(5, 0.9);
        w.Payload().WriteDouble(0.9);
        w.Payload().WriteInt32(77);
        w.Put(5);
        w.End();
    }
    longer.Rewind();
    TIBRascenkaUa reader;
    reader.LoadFromStreamV7(longer, false);
    EXPECT_EQ(reader.k4, 0.9);
    EXPECT_EQ(reader.GetName(0), QString());
}

TEST_F(IBRascenkaTest, LoadingReplacesTheListsButKeepsFieldsWithoutProperties)
{
    std::unique_ptr<TIBRascenkaUa> r = FullRecord();
    TMemoryStream onlyName;
    {
        TPropertyWriter w(onlyName);
        w.PutDouble(5, 0.5);
        w.End();
    }
    onlyName.Rewind();
    // Loading into a used record gives a mix. The stream holds only property 5, so k4 goes from
    // 0.75 to 0.5 and A keeps 120.5, yet Proc, CollProc and ProjPart are emptied although no
    // property mentions them. The variables stay. Code that reuses a record must not expect a load
    // to reset it.
    r->LoadFromStreamV7(onlyName, false);
    EXPECT_EQ(r->k4, 0.5);
    EXPECT_EQ(r->A, 120.5);
    EXPECT_EQ(r->Proc->GetCount(), 0);
    EXPECT_EQ(r->CollProc->GetCount(), 0);
    EXPECT_EQ(r->ProjPart->GetCount(), 0);
    EXPECT_EQ(r->AVars->FVar_Rinok.size(), 1);
}

TEST_F(IBRascenkaTest, ArchiveFormsOfEachKind)
{
    // Standard form: full code, plain record, state, kind; the base type
    // stays the reader's own.
    std::unique_ptr<TIBRascenkaUa> r = FullRecord();
    r->State = ssPartDeleted;
    r->CT = 7;
    r->TPBASE = 3;
    TMemoryStream a;
    r->SaveToArchive(a);
    std::map<uint16_t, QByteArray> props = Properties(a.Bytes());
    // Each part of the code after the book is padded to four digits: П1-12-3 gives 00П1, 0012,
    // 0003 and eight zeros, 20 characters in all.
    TMemoryStream codeOf(props.at(1));
    EXPECT_EQ(StrFromStream(codeOf), QStringLiteral("00П100120003") + QString(8, QChar('0')));
    // State and kind are written as 32-bit numbers, low byte first, so ssPartDeleted shows as 02
    // and kind 7 as 07.
    EXPECT_EQ(props.at(3), Hex("02 00 00 00"));
    EXPECT_EQ(props.at(4), Hex("07 00 00 00"));
    TIBRascenkaUa back;
    // A value other than the stored 120.5, so that the comparison below proves the load replaced
    // it.
    back.A = 5;
    a.Rewind();
    back.LoadFromArchive(a);
    ExpectSameStandard(*r, back);
    EXPECT_EQ(back.FullObosnov(), r->FullObosnov());
    EXPECT_EQ(back.State, ssPartDeleted);
    EXPECT_EQ(back.CT, 7);
    EXPECT_EQ(back.TPBASE, 0);

    // Metal form (the record held as a metal record): full code, plain
    // record, the state, kind.
    std::unique_ptr<TIBRascenkaKonstMetal> m = MetalRecord();
    m->State = ssDeleted;
    TMemoryStream ma;
    m->SaveToArchive(ma);
    props = Properties(ma.Bytes());
    EXPECT_EQ(props.size(), 4u);
    EXPECT_EQ(props.at(4), Hex("02 00 00 00"));
    TIBRascenkaKonstMetal mback;
    ma.Rewind();
    mback.LoadFromArchive(ma);
    EXPECT_EQ(mback.getObosnov(), QStringLiteral("Н2-1-2"));
    EXPECT_EQ(mback.State, ssDeleted);
    EXPECT_EQ(mback.GetCost(3, 4), 34.5);

    // Base form (the same metal record held as the base type): kind, base
    // type and short code; plain record; state; no property 4.
    m->TPBASE = 4;
    // The form follows the static type of the call, not the object: through this reference the
    // same record is written with three properties instead of four. Reading below goes through a
    // base reference too, so that both sides use the same form.
    TIBRascenkaParent &asBase = *m;
    TMemoryStream ba;
    asBase.SaveToArchive(ba);
    props = Properties(ba.Bytes());
    EXPECT_EQ(props.size(), 3u);
    // The payload has to be read in the order it was written: kind 2 (metal), base type 4, then
    // the code, here in its short form.
    TMemoryStream head(props.at(1));
    EXPECT_EQ(head.ReadInt32(), 2);
    EXPECT_EQ(head.ReadInt32(), 4);
    EXPECT_EQ(StrFromStream(head), QStringLiteral("Н2-1-2"));
    TIBRascenkaKonstMetal bback;
    TIBRascenkaParent &bbackBase = bback;
    ba.Rewind();
    bbackBase.LoadFromArchive(ba);
    EXPECT_EQ(bback.FullObosnov(), m->FullObosnov());
    EXPECT_EQ(bback.TPBASE, 4);
    EXPECT_EQ(bback.State, ssDeleted);
    EXPECT_EQ(bback.EdIzm[1], QStringLiteral("т укр"));

    // The stored state is an int32 whose low byte counts.
    TMemoryStream wide;
    {
        TPropertyWriter w(wide);
        // 0x0101 is 257 as a whole number, but its low byte is 1, which is ssDeleted. A reader
        // using all 32 bits would find no such state.
        w.PutInt32(3, 0x0101);
        w.End();
    }
    wide.Rewind();
    TIBRascenkaKonstMetal fromWide;
    fromWide.LoadFromArchive(wide);
    EXPECT_EQ(fromWide.State, ssDeleted);
}

TEST_F(IBRascenkaTest, JsonOfAClearedRecordAndRecordsWithoutKind)
{
    TIBRascenkaUa r;
    // The outputs start as "x" so that the check below can tell a string that was emptied from one
    // that was never touched.
    QString proc = QStringLiteral("x"), part = QStringLiteral("x"), sostav = QStringLiteral("x"),
            category = QStringLiteral("x"), cost = QStringLiteral("x");
    EXPECT_EQ(r.SaveToJSONV7(&proc, &part, &sostav, &category, &cost),
              QStringLiteral("{\"kp\":1,\"kwp\":1,\"kwd\":1,\"vidzatrat\":1,\"vidizisk\":0,\"cenalevel\":-1}"));
    for (const QString &out : {proc, part, sostav, category, cost})
        EXPECT_TRUE(out.isEmpty());
    r.k1 = 0.35;
    // Numbers are written with up to 15 significant digits: 0.35 stays short, and a third becomes
    // 0. followed by fifteen threes.
    r.k2 = 1.0 / 3;
    EXPECT_TRUE(r.SaveToJSONV7().startsWith(QStringLiteral("{\"kp\":0.35,\"kwp\":0.333333333333333,")));

    // The message text depends on the current language, so Russian is set before the exception is
    // raised.
    ScopedLanguage russian(QStringLiteral("ru"));
    TIBRascenkaUa none(ctRascNone);
    TMemoryStream s;
    try {
        none.SaveToStreamV7(s, false);
        FAIL() << "a record without kind was written";
    } catch (const EPIRExceptions &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка сохранения. Нет типа расценки"));
    }
    // The kind is checked before anything is written, so a refused save leaves the stream empty.
    // The blank record below reuses this stream and relies on that.
    EXPECT_EQ(s.Size(), 0);
    EXPECT_THROW(none.SaveToJSONV7(), EPIRExceptions);

    // Without a basis code there is no key: refused, nothing written.
    TIBRascenkaUa blank;
    EXPECT_THROW(blank.SaveToStreamV7(s, true), EPIRExceptions);
    EXPECT_EQ(s.Size(), 0);
}

TEST_F(IBRascenkaTest, NewRecordsClearingAndCopies)
{
    TIBRascenkaUa r;
    EXPECT_EQ(r.CT, 1);
    EXPECT_EQ(r.CenaLevel, -1);
    EXPECT_EQ(r.k1, 1.0);
    EXPECT_EQ(r.MaxO, -1);
    EXPECT_EQ(r.VidZatrat, vzProj);

    // A new metal record and a cleared one differ: GrNovizni is 0 before ClearRasc and -1 after
    // it, and k4 is 1.0 only once cleared.
    TIBRascenkaKonstMetal fresh;
    EXPECT_EQ(fresh.CT, 2);
    EXPECT_EQ(fresh.k1, 0);
    EXPECT_EQ(fresh.GrNovizni, 0);
    EXPECT_EQ(fresh.CenaLevel, 0);
    fresh.ClearRasc();
    EXPECT_EQ(fresh.GrNovizni, -1);
    EXPECT_EQ(fresh.k4, 1.0);
    // The cost table has indexes 0 to 4 and 0 to 5. Beyond either end GetCost answers -1 instead
    // of reading memory outside the table.
    EXPECT_EQ(fresh.GetCost(5, 0), -1);
    EXPECT_EQ(fresh.GetCost(0, 6), -1);
    EXPECT_EQ(fresh.GetCost(-1, 0), -1);
    fresh.SetCost(5, 0, 9);
    fresh.SetCost(4, 5, 9);
    EXPECT_EQ(fresh.GetCost(4, 5), 9);

    // Clearing keeps the survey data, the wage sum and the labour.
    std::unique_ptr<TIBRascenkaUa> full = FullRecord();
    full->ClearRasc();
    EXPECT_EQ(full->GetName(0), QString());
    EXPECT_EQ(full->A, 0);
    EXPECT_EQ(full->MaxO, -1);
    EXPECT_EQ(full->Proc->GetCount(), 0);
    EXPECT_EQ(full->AVars->FVar_Rinok.size(), 0);
    EXPECT_EQ(full->IziskType, tpIzskKamer);
    EXPECT_EQ(full->CenaIzisk[tpIzskLab], 3.5);
    EXPECT_EQ(full->Trud, 12.5);

    std::unique_ptr<TIBRascenkaUa> source = FullRecord();
    source->TPBASE = 2;
    source->tpBook = 1;
    source->SetObosnovShifr(QStringLiteral("П1"));
    TIBRascenkaUa copy;
    // AssignFrom carries the basis code, TPBASE, tpBook and Shifr() along with the stored fields.
    // Assign, used for the metal record below, copies code and costs but leaves TPBASE at 0
    // although the source has 5.
    copy.AssignFrom(*source);
    ExpectSameStandard(*source, copy);
    EXPECT_EQ(copy.FullObosnov(), source->FullObosnov());
    EXPECT_EQ(copy.TPBASE, 2);
    EXPECT_EQ(copy.tpBook, 1);
    EXPECT_EQ(copy.Shifr(), QStringLiteral("П1"));

    std::unique_ptr<TIBRascenkaKonstMetal> metal = MetalRecord();
    metal->TPBASE = 5;
    TIBRascenkaKonstMetal metalCopy;
    metalCopy.Assign(*metal);
    EXPECT_EQ(metalCopy.getObosnov(), QStringLiteral("Н2-1-2"));
    EXPECT_EQ(metalCopy.GetCost(1, 2), 12.5);
    EXPECT_EQ(metalCopy.TPBASE, 0);
}

TEST_F(IBRascenkaTest, TextsFallBackToTheOtherLanguage)
{
    TIBRascenkaUa r;
    r.SetName(0, QStringLiteral("Имя"));
    // A name of blanks counts as missing, so GetNameByLang(1) falls back to the Russian text, and
    // IsNameExist(1) is false.
    r.SetName(1, QStringLiteral("  "));
    r.Size[1] = QStringLiteral("шт");
    EXPECT_EQ(r.GetNameByLang(1), QStringLiteral("Имя"));
    EXPECT_EQ(r.GetSizeByLang(0), QStringLiteral("шт"));
    EXPECT_FALSE(r.IsNameExist(1));
    EXPECT_FALSE(r.IsNameExist(2));
    EXPECT_EQ(TIBRascenkaParent::AltLang(0), 1);
    EXPECT_EQ(TIBRascenkaParent::AltLang(1), 0);
    // 5 is no language index: the text is dropped, and reading it back gives an empty string.
    r.SetName(5, QStringLiteral("x"));
    EXPECT_EQ(r.GetName(5), QString());
    r.setObosnov(QStringLiteral("п1-2-3"));
    EXPECT_EQ(r.FullObosnov(), QStringLiteral("00П100020003") + QString(8, QChar('0')));
    EXPECT_EQ(r.getObosnov(), QStringLiteral("П1-2-3"));
}

TEST_F(IBRascenkaTest, BasisCodeRanges)
{
    // The upper bound of a range is padded with я, which sorts after digits and capital Cyrillic
    // letters; the lower bound is padded with zeros. Both are 20 characters long, like a full
    // code.
    const QString ya(16, QChar(0x044F));
    QStringList low, high;
    EXPECT_TRUE(ReadObosnovDiap(QStringLiteral("1"), low, high));
    EXPECT_EQ(low, QStringList{QStringLiteral("0001") + QString(16, QChar('0'))});
    EXPECT_EQ(high, QStringList{QStringLiteral("0001") + ya});

    // The star joins two codes: the left gives the lower bound, the right the upper. A code
    // without a star gives both, so К2-1 covers every code below it, such as К2-1-7. The same
    // lists are passed again uncleared, and the two ranges of this text are expected at indexes 1
    // and 2.
    ReadObosnovDiap(QStringLiteral(" П1-2*П1-5-3 \r\nК2-1\n"), low, high);
    ASSERT_EQ(low.size(), 3);
    EXPECT_EQ(low[1], QStringLiteral("00П10002") + QString(12, QChar('0')));
    EXPECT_EQ(high[1], QStringLiteral("00П100050003") + QString(8, QChar(0x044F)));
    EXPECT_EQ(low[2], QStringLiteral("00К20001") + QString(12, QChar('0')));
    EXPECT_EQ(high[2], QStringLiteral("00К20001") + QString(12, QChar(0x044F)));
}

TEST_F(IBRascenkaTest, ChangeNotesOfTheEditor)
{
    ScopedRegionalSettings regional;
    // A fixed clock makes the date lines of the notes predictable.
    RatesContext().Now = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5)); };
    std::unique_ptr<TIBRascenkaUa> old = FullRecord();
    std::unique_ptr<TIBRascenkaUa> now = FullRecord();
    EXPECT_EQ(old->GetCompareInfo(now.get()), QString());

    now->Size[1] = QStringLiteral("м3");
    const QString rule(67, QChar('-'));
    // The receiver's value stands left of the arrow and the argument's right of it, so the old
    // record must be the one that is called.
    EXPECT_EQ(old->GetCompareInfo(now.get()),
              rule + "\n#editrasc=П1-12-3\n#datetime=07.03.24 - 09:05\n" + rule + "\n#sizeua:кв.м  --->  м3\n\n");

    now->A = 7.125;
    now->VidZatrat = vzEngGeo;
    now->FormulaCalc = QStringLiteral("Ц = 1");
    const QStringList lines = old->GetCompareInfo(now.get()).split(QChar('\n'));
    EXPECT_EQ(lines.mid(5, 4), (QStringList{QStringLiteral("#a: 120,5  --->  7,125"),
                                           QStringLiteral("#vidzatrat: 2  --->  4"),
                                           QStringLiteral("#formula: Ц = А + В * Х  --->  Ц = 1"), QString()}));

    ScopedLanguage russian(QStringLiteral("ru"));
    EXPECT_EQ(old->GetCompareInfo(nullptr), QStringLiteral("Ошибка! Пустой класс расценки"));
    // The note for a new rate writes the date year first, 24.03.07, where the change note above
    // writes the same day as 07.03.24.
    EXPECT_EQ(old->GetNewRascInfo(), rule + "\n#newrasc=П1-12-3\n#datetime=24.03.07 - 09:05\n" + rule + "\n\n");
}

TEST_F(IBRascenkaTest, RecordOfARowByKindAndBook)
{
    std::unique_ptr<TIBRascenkaUa> source = FullRecord(QStringLiteral("П1-1-2"));
    const QByteArray blob = IBRascToBlob(*source);
    struct Case {
        int ct;
        QString code;
        int kind;
        bool metal;
    };
    // A known ct decides by itself, so 7 and -1 are kept. With 0 the book in the code decides: Н2
    // gives a metal record of kind 2, П1 a standard one of kind 1. The unknown 42 with book И1
    // also ends as kind 1.
    const Case cases[] = {
        {1, QStringLiteral("П1-1-2"), 1, false},  {7, QStringLiteral("П1-1-2"), 7, false},
        {-1, QStringLiteral("П1-1-2"), -1, false}, {2, QStringLiteral("Н2-1-2"), 2, true},
        {0, QStringLiteral("Н2-1-2"), 2, true},    {0, QStringLiteral("П1-1-2"), 1, false},
        {42, QStringLiteral("И1-1-2"), 1, false},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TIBRascenkaParent> r = LoadIBRasc(c.ct, 3, QStringLiteral("КН"), QByteArray(), c.code, -1);
        ASSERT_TRUE(r) << c.ct;
        EXPECT_EQ(r->CT, c.kind) << c.ct;
        EXPECT_EQ(dynamic_cast<TIBRascenkaKonstMetal *>(r.get()) != nullptr, c.metal) << c.ct;
        EXPECT_EQ(r->TPBASE, 3);
        // A book of -1 is not stored as such: tpBook stays 0, while the 4 passed further down is
        // kept.
        EXPECT_EQ(r->tpBook, 0);
        EXPECT_EQ(r->Shifr(), QStringLiteral("КН"));
        // A metal record of its own kind is not cleared; every other is.
        EXPECT_EQ(r->k1, c.ct == 2 ? 0.0 : 1.0) << c.ct;
    }

    // The code passed here must be the one the blob was enciphered with, since it supplies the
    // key.
    std::unique_ptr<TIBRascenkaParent> read = LoadIBRasc(1, 0, QString(), blob, QStringLiteral("П1-1-2"), 4);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tpBook, 4);
    ExpectSameStandard(*source, dynamic_cast<TIBRascenkaUa &>(*read));

    // Inspection records: by their kind, and by their book for another kind.
    for (int32_t ct : {5, 0}) {
        std::unique_ptr<TIBRascenkaParent> r = LoadIBRasc(ct, 0, QString(), QByteArray(), QStringLiteral("ПБ1-1-1"), -1);
        EXPECT_TRUE(dynamic_cast<TIBRascenkaObserve *>(r.get())) << ct;
        EXPECT_EQ(r->CT, ctRascObserve);
    }
}

TEST_F(IBRascenkaTest, StoredValuesOutsideTheirTablesAreRefusedAndLogged)
{
    QTemporaryDir dir;
    OpenLogFile(dir.filePath(QStringLiteral("rates.log")));
    // The log may already hold lines, so only the growth is checked: three refused values, three
    // new lines.
    const qsizetype logged = LogFile->Lines().size();
    TIBRascenkaUa r;
    r.setObosnov(QStringLiteral("П1-1-1"));
    TMemoryStream s;
    {
        // Property 1 is built by hand in the order the reader expects: five strings, six doubles,
        // then the kind of costs. A missing field would shift all that follow it.
        TPropertyWriter w(s);
        TMemoryStream &p = w.Payload();
        for (int i = 0; i < 5; ++i)
            StrToStream(p, QString());
        for (int i = 0; i < 6; ++i)
            p.WriteDouble(1);
        p.WriteInt32(0x125); // low byte 0x25: no kind of costs
        w.Put(1);
        w.PutByte(6, 9);
        w.Payload().WriteByte(4);
        for (int i = 0; i < 3; ++i)
            w.Payload().WriteDouble(1);
        w.Put(7);
        w.End();
    }
    s.Rewind();
    r.LoadFromStreamV7(s, false);
    // A value outside its table becomes the none value of its type, and loading goes on to the
    // next property instead of throwing.
    EXPECT_EQ(r.VidZatrat, vzNone);
    EXPECT_EQ(r.VidIzisk, viNone);
    EXPECT_EQ(r.IziskType, tpIzskNone);
    EXPECT_EQ(LogFile->Lines().size(), logged + 3);

    // The names of kinds of works go into the constructive-element name
    // table under their IDs; an ID beyond it gets none there.
    auto name = std::make_unique<TProcentName>();
    name->NameRU = QStringLiteral("Фундаменты");
    name->NameUa = QStringLiteral("Фундаменти");
    RatesContext().VidRabName.Add(QStringLiteral("12"), std::move(name));
    auto far = std::make_unique<TProcentName>();
    far->NameRU = QStringLiteral("Далеко");
    RatesContext().VidRabName.Add(QStringLiteral("5000"), std::move(far));
    TCollProcentRasc list;
    list.Name = QStringLiteral("Здание");
    for (int id : {12, 5000, -3}) {
        auto item = std::make_unique<TProcentRasc>();
        item->ID = id;
        // Value 0 is the one carried into the element, which ends up with 30; the 99 in value 2
        // must not appear there.
        item->Set_Value(0, 30);
        item->Set_Value(2, 99);
        item->FIsEnable = id != -3;
        list.Add(std::move(item));
    }
    r.CollProc->Add(list);
    r.CollProc->Add(list);
    // Turns each list of CollProc into a set of ProjPart with the same name and order. The same
    // list was added twice and gives two sets, so equal lists are not merged. All three items
    // become elements, even those whose ID is too large or negative for the name table, and the
    // disabled one stays disabled.
    r.CollProcInProjPart();
    ASSERT_EQ(r.ProjPart->GetCount(), 2);
    const TCollConstructiv *set = r.ProjPart->GetItem(0);
    EXPECT_EQ(set->NameColl, QStringLiteral("Здание"));
    ASSERT_EQ(set->GetCount(), 3);
    EXPECT_EQ(set->Getitem(0)->Id(), 12);
    EXPECT_EQ(set->Getitem(0)->Value(), 30);
    EXPECT_FALSE(set->Getitem(2)->IsEnable());
    EXPECT_EQ(GetConstElName1(1, 12), QStringLiteral("Фундаменти"));
    EXPECT_EQ(GetConstElName1(0, 5000), QString());
    EXPECT_EQ(GetConstElName1(0, -3), QString());
    EXPECT_EQ(GetConstElName1(2, 12), QString());
    // 1001 is the last ID the name table accepts. 1002 is refused with false, and the refusal is
    // logged with that number.
    EXPECT_FALSE(SetConstElName1(0, 1002, QStringLiteral("x")));
    EXPECT_TRUE(SetConstElName1(1, 1001, QStringLiteral("x")));
    EXPECT_TRUE(LogFile->Lines().last().contains(QStringLiteral("1002")));
    OpenLogFile(QString());
}

} // namespace
