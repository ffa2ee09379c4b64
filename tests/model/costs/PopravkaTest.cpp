/*
 * Checks a single correction and the list that holds them: the stored record, its archive and
 * enciphered forms, the behaviour behind the common interface, and the takeover of corrections
 * from an owner's list. One fully filled correction is saved, altered at the level of its
 * properties and loaded again, so that defaults and failures can be told apart. The list tests
 * then cover order, duplicates, the count in front of the stream and the link between an owner's
 * corrections and a line's copies. Several cases pin down what a load or a clear leaves as it was,
 * which matters when objects are reused.
 */
#include "CostsTestSupport.h"
#include "TestSupport.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UPIRExceptions.h"
#include "Util3.h"

#include <gtest/gtest.h>

namespace {

// The stored fields differ from those of a new correction, so a field lost on saving or loading
// shows up in the comparison. The kind is 255, the largest value its byte can hold.
TPopravka FullPopr()
{
    TPopravka p;
    p.Code = QStringLiteral("00ПР0012000100050010");
    p.Name[0] = QStringLiteral("Поправка");
    p.Name[1] = QStringLiteral("Поправка ї");
    p.PrnName[0] = QStringLiteral("п.3.1");
    p.PrnName[1] = QStringLiteral("п.3.1 укр");
    p.Formula = QStringLiteral("=1+Д");
    p.FValue = 1.5;
    p.FDefVal = 1.25;
    p.TypeCalc = 255;
    p.CountUse = 3;
    p.MaxIncr = 2.5;
    p.VarList = {QStringLiteral("Д=0,5")};
    p.VarListNames = {QStringLiteral("Д=доля")};
    p.IsCalculate = false;
    p.PoprToProc = true;
    p.ProcArr = {QStringLiteral("12"), QStringLiteral("40")};
    p.TypeCalcValue = ktcValue; // contradicts the formula on purpose
    return p;
}

// Compares just the fields that the stream record carries. Obosnov1, Obosnov2 and the takeover
// fields are not compared, so tests that care about them check them separately.
void ExpectSameStored(const TPopravka &a, const TPopravka &b)
{
    EXPECT_EQ(a.Code, b.Code);
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(a.Name[l], b.Name[l]);
        EXPECT_EQ(a.PrnName[l], b.PrnName[l]);
    }
    EXPECT_EQ(a.Formula, b.Formula);
    EXPECT_EQ(a.FValue, b.FValue);
    EXPECT_EQ(a.FDefVal, b.FDefVal);
    EXPECT_EQ(a.TypeCalc, b.TypeCalc);
    EXPECT_EQ(a.CountUse, b.CountUse);
    EXPECT_EQ(a.MaxIncr, b.MaxIncr);
    EXPECT_EQ(a.VarList, b.VarList);
    EXPECT_EQ(a.VarListNames, b.VarListNames);
    EXPECT_EQ(a.IsCalculate, b.IsCalculate);
    EXPECT_EQ(a.PoprToProc, b.PoprToProc);
    EXPECT_EQ(a.ProcArr, b.ProcArr);
    EXPECT_EQ(a.TypeCalcValue, b.TypeCalcValue);
}

// The record without the properties of the given codes.
QByteArray Without(const QByteArray &bytes, std::initializer_list<uint16_t> codes)
{
    // Copies the properties one by one with their payloads unchanged and skips the listed codes,
    // which imitates a record that was written without them.
    TMemoryStream out;
    for (const auto &p : Properties(bytes)) {
        if (std::find(codes.begin(), codes.end(), p.first) != codes.end())
            continue;
        TMemoryStream payload(p.second);
        SetPropertyS(payload, out, p.first);
    }
    // Closes the rebuilt record in the usual way, so a load differs from that of a full record
    // only through the properties left out.
    SetPropertyEnd(out);
    return out.Bytes();
}

// Loads into a new object, so whatever the stream lacks shows the value of a new correction or a
// default set by the loader.
TPopravka Loaded(const QByteArray &bytes)
{
    TPopravka p;
    TMemoryStream s(bytes);
    p.LoadFromStream(s);
    return p;
}

// FDefVal equals the value, which makes the correction count as untouched by the user. The
// takeover test sets FDefVal apart on purpose.
std::unique_ptr<TPopravka> MakePopr(const QString &code, double value, uint8_t typeCalc = 0)
{
    auto p = std::make_unique<TPopravka>();
    p->Code = code;
    p->FValue = value;
    p->FDefVal = value;
    p->TypeCalc = typeCalc;
    return p;
}

} // namespace

TEST(Popravka, NewAndCleared)
{
    TPopravka p;
    EXPECT_EQ(p.get_Value(), 0.0);
    EXPECT_EQ(p.TypeCalcValue, ktcNone);
    EXPECT_TRUE(p.IsCalculate);
    EXPECT_EQ(p.GetClassName(), QStringLiteral("TPopravka"));

    TPopravka f = FullPopr();
    f.Obosnov1 = QStringLiteral("a");
    f.flKoefIsPar = true;
    f.KoefIsParNum = QStringLiteral("П2");
    f.Clear();
    // A cleared correction is not the same as a new one: a new one has ktcNone, Clear sets
    // ktcValue.
    EXPECT_EQ(f.TypeCalcValue, ktcValue);
    EXPECT_TRUE(f.IsCalculate);
    EXPECT_EQ(f.Code, QString());
    EXPECT_EQ(f.Obosnov1, QString());
    EXPECT_EQ(f.Formula, QString());
    EXPECT_EQ(f.get_Value(), 0.0);
    EXPECT_EQ(f.MaxIncr, 0.0);
    EXPECT_EQ(f.TypeCalc, 0);
    EXPECT_FALSE(f.PoprToProc);
    EXPECT_TRUE(f.ProcArr.isEmpty());
    EXPECT_TRUE(f.VarList.isEmpty());
    EXPECT_EQ(f.CountUse, 3); // survives
    // The takeover mark and its label outlive Clear as well, so an object that is reused stays
    // marked as taken over until the caller resets it.
    EXPECT_TRUE(f.flKoefIsPar);
    EXPECT_EQ(f.KoefIsParNum, QStringLiteral("П2"));
}

TEST(Popravka, RecordOfEveryProperty)
{
    // The properties are stored in the order of their codes, so props[n] holds code n + 1. The 21
    // bytes compared first are 8 for the value 1.5, 1 for the kind, 4 for CountUse and 8 for
    // MaxIncr, with the low byte first.
    const TPopravka p = FullPopr();
    const QByteArray bytes = Saved(p);
    const auto props = Properties(bytes);
    EXPECT_EQ(PropertyCodes(bytes), (QList<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Property 1 ends with the value, the kind byte, CountUse and MaxIncr.
    EXPECT_EQ(props[0].second.right(21), Hex("00 00 00 00 00 00 F8 3F FF 03 00 00 00 00 00 00 00 00 00 04 40"));
    // Property 2 is the default value 1.25 as an eight-byte double. Further down, the single 00 is
    // the switched-off IsCalculate, and the string list is stored as text with CR LF after each
    // entry.
    EXPECT_EQ(props[1].second, Hex("00 00 00 00 00 00 F4 3F"));
    EXPECT_EQ(props[4].second, Hex("00"));
    EXPECT_EQ(props[5].second, Hex("01"));
    EXPECT_EQ(props[6].second, Hex("31 32 0D 0A 34 30 0D 0A"));
    EXPECT_EQ(props[7].second, Hex("01"));

    // A kind of 255 survives, and the stored TypeCalcValue wins over the formula.
    ExpectSameStored(p, Loaded(bytes));
    // A property with an unknown code is skipped without disturbing the known ones around it.
    ExpectSameStored(p, Loaded(WithUnknownProperty(bytes)));

    // With the last byte missing the load throws, but the code read before stays in the object.
    // Loading does not roll back, so after an exception the target is partly filled.
    TPopravka cut;
    TMemoryStream s(bytes.left(bytes.size() - 1));
    EXPECT_THROW(cut.LoadFromStream(s), EReadError);
    EXPECT_EQ(cut.Code, p.Code);
}

TEST(Popravka, DefaultsOfMissingProperties)
{
    TPopravka p = FullPopr();
    // Without a default value, the value is the default.
    EXPECT_EQ(Loaded(Without(Saved(p), {2})).FDefVal, 1.5);
    // A stored default of -1 is treated as no default, and the value 1.5 takes its place just as
    // when property 2 is missing.
    p.FDefVal = -1;
    EXPECT_EQ(Loaded(Saved(p)).FDefVal, 1.5);

    // Without property 8 the formula decides.
    EXPECT_EQ(Loaded(Without(Saved(p), {8})).TypeCalcValue, ktcFormula);
    // A plain number such as "1,15" yields ktcValue, while the earlier "=1+Д" yielded ktcFormula.
    p.Formula = QStringLiteral("1,15");
    EXPECT_EQ(Loaded(Without(Saved(p), {8})).TypeCalcValue, ktcValue);

    // Fields that the stream lacks keep their values: the loader does not clear.
    TPopravka into;
    into.ProcArr = {QStringLiteral("7")};
    TMemoryStream s(Without(Saved(FullPopr()), {7}));
    into.LoadFromStream(s);
    EXPECT_EQ(into.ProcArr, QStringList{QStringLiteral("7")});
}

TEST(Popravka, ArchiveAndCopies)
{
    TPopravka p = FullPopr();
    p.Obosnov1 = QStringLiteral("00ПР0012000100010001;00ПР0012000200010001");
    p.Obosnov2 = QStringLiteral("00ПР0012000100010009;00ПР0012000200010009");
    TMemoryStream s;
    p.SaveToArchive(s);
    // The archive form wraps the ordinary record: its second property is that record byte for
    // byte. Obosnov1 and Obosnov2 travel outside it, in the first property.
    const auto props = Properties(s.Bytes());
    ASSERT_EQ(props.size(), 2);
    EXPECT_EQ(props[1].second, Saved(p));
    TPopravka r;
    // Saving leaves the stream position at the end, so it has to go back to the start before the
    // load.
    s.Rewind();
    r.LoadFromArchive(s);
    ExpectSameStored(p, r);
    EXPECT_EQ(r.Obosnov1, p.Obosnov1);
    EXPECT_EQ(r.Obosnov2, p.Obosnov2);

    // AssignFrom copies the record only.
    TPopravka target;
    target.Obosnov1 = QStringLiteral("own range");
    target.flKoefIsPar = true;
    target.KoefIsParType = 2;
    target.AssignFrom(p);
    ExpectSameStored(p, target);
    EXPECT_EQ(target.Obosnov1, QStringLiteral("own range"));
    EXPECT_TRUE(target.flKoefIsPar);
    EXPECT_EQ(target.KoefIsParType, 2);
}

TEST(Popravka, EncipheredNormativeForm)
{
    const TPopravka p = FullPopr();
    TMemoryStream s;
    p.SaveToStreamBase(s);
    // The enciphered form is padded to whole blocks of 8 bytes, so its size says nothing exact
    // about the length of the record.
    EXPECT_EQ(s.Size() % 8, 0);
    EXPECT_NE(s.Bytes().left(10), Saved(p).left(10));

    TPopravka r;
    // The code has to be set before loading, because the key is taken from the object that reads
    // and not from the stream.
    r.Code = p.Code;
    TMemoryStream in(s.Bytes());
    r.LoadFromStreamBase(in);
    ExpectSameStored(p, r);

    // The record is keyed by its own code: another key reads noise.
    TPopravka wrong;
    wrong.Code = QStringLiteral("00ПР0012000100050011");
    TMemoryStream in2(s.Bytes());
    // Noise may break the load with an exception or pass as a record with other contents. Both
    // outcomes are accepted; only getting the right name back would fail the test.
    try {
        wrong.LoadFromStreamBase(in2);
        EXPECT_NE(wrong.Name[0], p.Name[0]);
    } catch (const std::exception &) {
    }

    // Without a code there is no key to write the record with.
    TPopravka noCode = FullPopr();
    noCode.Code.clear();
    TMemoryStream none;
    EXPECT_THROW(noCode.SaveToStreamBase(none), EPIRExceptions);
}

TEST(Popravka, BehindTheInterface)
{
    // Part of the interface has no meaning for a correction: the code and level setters do
    // nothing, and the getters return fixed answers such as -1 for the level.
    TPopravka p;
    IKoefPopr &i = p;
    i.set_CodeI(QStringLiteral("ignored"));
    EXPECT_EQ(p.Code, QString());
    i.set_LevelI(500);
    EXPECT_EQ(i.get_LevelI(), -1);
    i.set_vzK(vzProj);
    EXPECT_EQ(i.get_vzK(), vzNone);
    EXPECT_FALSE(i.get_IsFolderI());
    EXPECT_FALSE(i.CanEditName());
    EXPECT_EQ(i.get_NumI(), 0);
    EXPECT_EQ(i.get_ListSbI(), QString());

    // Switching the mark off resets the kind to 0 whatever it was, here 12, so the former kind is
    // lost. Switching it on sets kind 4.
    p.TypeCalc = 12;
    i.set_HardFaktI(false);
    EXPECT_EQ(p.TypeCalc, 0);
    i.set_HardFaktI(true);
    EXPECT_EQ(p.TypeCalc, 4);
    EXPECT_TRUE(i.get_HardFaktI());
    EXPECT_EQ(i.get_KindKoefI(), 1);

    i.set_TypeCalcValue(2);
    EXPECT_EQ(i.get_TypeCalcValue(), ktcFormula);
    // A number outside the known modes becomes ktcNone instead of being stored.
    i.set_TypeCalcValue(9);
    EXPECT_EQ(i.get_TypeCalcValue(), ktcNone);

    const QStringList vars{QStringLiteral("A=1")};
    i.set_VarListI(&vars);
    EXPECT_EQ(i.get_VarListI(), vars);
    // A null list is allowed and empties the variables.
    i.set_VarListI(nullptr);
    EXPECT_TRUE(i.get_VarListI().isEmpty());

    // From a coefficient that is not a complicating factor the kind stays.
    TKoefficent k;
    k.Code = QStringLiteral("K-CODE");
    k.FValue = 1.7;
    k.FDefVal = 1.6;
    k.Formula = QStringLiteral("1.7");
    p.TypeCalc = 12;
    p.AssignFromInterface(k);
    EXPECT_EQ(p.TypeCalc, 12);
    // AssignFromInterface does take over the code, although set_CodeI ignores it.
    EXPECT_EQ(p.Code, QStringLiteral("K-CODE"));
    EXPECT_EQ(p.get_Value(), 1.7);
    EXPECT_EQ(p.get_DefVal(), 1.6);
    // Only a set mark is carried over: now the kind changes from 12 to 4, while the unmarked
    // coefficient before left 12 in place.
    k.set_HardFaktI(true);
    p.AssignFromInterface(k);
    EXPECT_EQ(p.TypeCalc, 4);
}

TEST(Popravka, GlobalKindsOfCalculation)
{
    // The mapping is not one to one: 8, 10 and 14 share 8, and the results 6 and 7 come from kinds
    // 12 and 13, while kinds 6 and 7 themselves give 0. Kinds without a group of their own give 0,
    // up to 255.
    const std::pair<int, int> table[] = {{0, 0},  {1, 0},  {2, 0},  {3, 3},  {4, 4},  {5, 5},  {6, 0},
                                         {7, 0},  {8, 8},  {9, 9},  {10, 8}, {11, 0}, {12, 6}, {13, 7},
                                         {14, 8}, {15, 15}, {16, 0}, {19, 0}, {20, 0}, {21, 0}, {255, 0}};
    TPopravka p;
    for (const auto &[kind, global] : table) {
        p.TypeCalc = static_cast<uint8_t>(kind);
        EXPECT_EQ(p.GetGlobalTypeCalc(), global) << kind;
    }
}

TEST(Popravka, DiagnosticText)
{
    ScopedRegionalSettings rs(QChar(','));
    TPopravka p = FullPopr();
    p.TypeCalc = 5;
    p.Obosnov1 = QStringLiteral("a;c");
    const QStringList lines = p.ToString().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.first(), QStringLiteral("TPopravka") + QString(62, u'=') + QStringLiteral(": "));
    EXPECT_EQ(lines[2], QStringLiteral("GUID: ") + p.Code);
    // The own fields are found by their heading and the other lines counted from it, so extra
    // lines in the common part do not shift the checks.
    const int own = static_cast<int>(lines.indexOf(QStringLiteral("Свої поля:")));
    // Guards the indexes below: a missing heading gives -1, and own - 2 would then lie before the
    // start of the list.
    ASSERT_GT(own, 2);
    EXPECT_EQ(lines[own - 2], QStringLiteral("Відношення до розрахунків: Виключений"));
    EXPECT_EQ(lines[own - 1], QString());
    EXPECT_EQ(lines[own + 1],
              QStringLiteral("Тип поправки: 5 - для обследова``ния (0,85) умножается на дополнительный объем"));
    EXPECT_EQ(lines[own + 2], QStringLiteral("Obosnov1: a;c"));
    EXPECT_EQ(lines[own + 4], QStringLiteral("CountUse: 3MaxIncr: 2,5"));
    EXPECT_EQ(lines[own + 5], QStringLiteral("Чи є поправкою до видів робіт: Так"));
    EXPECT_EQ(lines.mid(own + 6), (QStringList{QStringLiteral("ProcArr: "), QStringLiteral("12"), QStringLiteral("40")}));
}

// ---------------------------------------------------------------------------
// Lists

TEST(CollPopravka, ListUpkeep)
{
    // Codes need not be unique in a list. A search returns the first match, 0 for "a" although
    // index 2 has it too, and it is case-sensitive, so "A" finds nothing.
    TCollPopravka list;
    EXPECT_EQ(list.CollName, QStringLiteral("П"));
    list.Add(MakePopr("a", 1));
    list.Add(MakePopr("b", 1));
    list.Add(MakePopr("a", 2)); // same code
    EXPECT_EQ(list.GetIndexByCode(QStringLiteral("a")), 0);
    EXPECT_EQ(list.GetObjectByGuid(QStringLiteral("A")), nullptr);
    EXPECT_EQ(list.GetIndexByCode(QStringLiteral("z")), -1);

    TPopravka stranger;
    // An anchor that is not in the list puts the new item at the end, the same place as an anchor
    // that is the last item.
    list.InsertAfter(MakePopr("end1", 1), &stranger);
    list.InsertAfter(MakePopr("end2", 1), list.GetItem(list.GetCount() - 1));
    list.InsertAfter(MakePopr("afterB", 1), list.GetItem(1));
    EXPECT_EQ(Codes(list), (QStringList{"a", "b", "afterB", "a", "end1", "end2"}));
    // Of six items the valid indexes are 0 to 5, so -1 and 6 are ignored. After Delete(0) five
    // items remain, and GetItem(5) returns null.
    list.Delete(-1);
    list.Delete(6);
    list.Delete(0);
    EXPECT_EQ(list.GetItem(0)->Code, QStringLiteral("b"));
    EXPECT_EQ(list.GetItem(5), nullptr);

    // Growth by the step keeps the items where they are.
    TCollPopravka big;
    // Ten items with a step of 3 force the storage to grow more than once.
    big.StepArr = 3;
    for (int i = 0; i < 10; ++i)
        big.Add(MakePopr(QString::number(i), i));
    EXPECT_EQ(big.GetCount(), 10);
    EXPECT_EQ(big.GetItem(9)->Code, QStringLiteral("9"));
}

TEST(CollPopravka, StreamForm)
{
    TCollPopravka empty;
    TMemoryStream e;
    empty.SaveToStream(e);
    EXPECT_EQ(e.Bytes(), Hex("00 00 00 00"));
    // An empty stream and a count of zero both mean an empty list. Neither throws, and the item
    // added before is dropped.
    for (const QByteArray &bytes : {QByteArray(), Hex("00 00 00 00")}) {
        TCollPopravka l;
        l.Add(MakePopr("x", 1));
        TMemoryStream s(bytes);
        l.LoadFromStream(s);
        EXPECT_EQ(l.GetCount(), 0);
    }

    TCollPopravka list;
    list.DigCountKoef = 3;
    list.Add(std::make_unique<TPopravka>(FullPopr()));
    list.Add(MakePopr("b", 1.1, 3));
    TMemoryStream s;
    list.SaveToStream(s);
    // The stream starts with the number of records as four bytes, low byte first.
    EXPECT_EQ(s.Bytes().left(4), Hex("02 00 00 00"));

    TCollPopravka copy;
    copy.DigCountKoef = 2;
    copy.IsDigCountKoef = true;
    copy.AssignFrom(list);
    EXPECT_EQ(Codes(copy), Codes(list));
    ExpectSameStored(*copy.GetItem(0), *list.GetItem(0));
    EXPECT_EQ(copy.DigCountKoef, 2); // settings stay
    EXPECT_TRUE(copy.IsDigCountKoef);
    // The copy owns separate objects, so later changes to one list do not reach the other.
    EXPECT_NE(copy.GetItem(0), list.GetItem(0));

    // A count beyond the records fails on reading and keeps what was read.
    QByteArray bytes = s.Bytes();
    // The count now claims five records where two follow. The two are kept and the third read
    // throws.
    bytes[0] = '\x05';
    TCollPopravka read;
    TMemoryStream r(bytes);
    EXPECT_THROW(read.LoadFromStream(r), EReadError);
    EXPECT_EQ(read.GetCount(), 2);
    // A count of 2147483647 without records has to end in the same read error, so room must not be
    // reserved from the count before records are read.
    TMemoryStream huge(Hex("FF FF FF 7F"));
    EXPECT_THROW(read.LoadFromStream(huge), EReadError);
    TMemoryStream shortCount(Hex("01 00"));
    EXPECT_THROW(read.LoadFromStream(shortCount), EReadError);
}

TEST(CollPopravka, TakingCorrectionsOver)
{
    ScopedRegionalSettings rs(QChar(','));
    TCollPopravka section; // the owner's list
    section.Add(MakePopr("p1", 1.1));
    section.Add(MakePopr("p2", 1.2));

    TCollPopravka line;
    line.Add(MakePopr("own", 0.9));
    line.Add(MakePopr("p2", 1.5)); // same code as the owner's: becomes taken over
    // A value that differs from its default is what marks a change by the user. From here on the
    // takeover updates FDefVal of this item but leaves its 1.5 alone.
    line.GetItem(1)->FDefVal = 1.0;   // the user changed it
    EXPECT_FALSE(line.AssignKoefFromParent(nullptr));
    // p2 is matched by code and linked where it stands; p1 is missing, so a copy goes to the end.
    // The call returns true because an item was added.
    EXPECT_TRUE(line.AssignKoefFromParent(&section));
    EXPECT_EQ(Codes(line), (QStringList{"own", "p2", "p1"}));
    EXPECT_FALSE(line.GetItem(0)->flKoefIsPar);
    const TPopravka *p2 = line.GetItem(1);
    EXPECT_TRUE(p2->flKoefIsPar);
    EXPECT_EQ(p2->get_Value(), 1.5); // the user's value stays
    EXPECT_EQ(p2->get_DefVal(), 1.2);
    // The label is the position in the owner's list, not in the line's: p2 is second in both, but
    // p1, third in the line, gets П1.
    EXPECT_EQ(p2->KoefIsParNum, QStringLiteral("П2"));
    EXPECT_EQ(p2->KoefIsParType, 1);
    const TPopravka *p1 = line.GetItem(2);
    EXPECT_EQ(p1->get_DefVal(), 1.1);
    EXPECT_EQ(p1->KoefIsParNum, QStringLiteral("П1"));

    // Changed values of the owner refresh what the user did not touch.
    section.GetItem(0)->FValue = 1.3;
    section.GetItem(0)->Name[1] = QStringLiteral("нова");
    section.GetItem(1)->FValue = 1.4;
    // Returns false although values change: the result reports items added or removed, not
    // refreshed ones. The formula text of an untouched item is rewritten along with its value, as
    // "1,30".
    EXPECT_FALSE(line.AssignKoefFromParent(&section));
    EXPECT_EQ(line.GetItem(2)->get_Value(), 1.3);
    EXPECT_EQ(line.GetItem(2)->Formula, QStringLiteral("1,30"));
    EXPECT_EQ(line.GetItem(2)->Name[1], QStringLiteral("нова"));
    EXPECT_EQ(line.GetItem(1)->get_Value(), 1.5);
    EXPECT_EQ(line.GetItem(1)->get_DefVal(), 1.4);

    // A correction the owner no longer holds is removed; own ones stay.
    section.Delete(0);
    EXPECT_TRUE(line.AssignKoefFromParent(&section));
    EXPECT_EQ(Codes(line), (QStringList{"own", "p2"}));
    // The remaining correction moved up to the first place in the owner's list, so its label is
    // renewed from П2 to П1.
    EXPECT_EQ(line.GetItem(1)->KoefIsParNum, QStringLiteral("П1"));

    // Taken over by the owner from its own owner: that label, type 2.
    section.GetItem(0)->flKoefIsPar = true;
    section.GetItem(0)->KoefIsParNum = QStringLiteral("П7");
    line.AssignKoefFromParent(&section);
    EXPECT_EQ(line.GetItem(1)->KoefIsParType, 2);
    EXPECT_EQ(line.GetItem(1)->KoefIsParNum, QStringLiteral("П7"));
}

TEST(CollPopravka, KindsAndNames)
{
    TCollPopravka list;
    list.Add(MakePopr("a", 5, 3));
    list.Add(MakePopr("b", 6, 3));
    list.GetItem(1)->IsCalculate = false;
    list.Add(MakePopr("c", 7, 4));
    // Only items of the first kind change, so the kind 4 item stays as it is.
    list.ChangeTypeCalc(3, 12);
    EXPECT_EQ(list.GetItem(0)->TypeCalc, 12);
    EXPECT_EQ(list.GetItem(1)->TypeCalc, 12); // switched off, changed all the same
    EXPECT_EQ(list.GetItem(2)->TypeCalc, 4);

    for (int i = 0; i < list.GetCount(); ++i)
        list.GetItem(i)->Name[0] = QStringLiteral("н");
    EXPECT_FALSE(list.IsExistEmptyNamesByLang(0));
    EXPECT_TRUE(list.IsExistEmptyNamesByLang(1));
    // Either a name or a print name is enough for a language. Items 0 and 1 are now covered in
    // language 1, and the check stays true until item 2 gets its print name.
    list.GetItem(0)->PrnName[1] = QStringLiteral(" x ");
    list.GetItem(1)->Name[1] = QStringLiteral("y");
    EXPECT_TRUE(list.IsExistEmptyNamesByLang(1));
    list.GetItem(2)->PrnName[1] = QStringLiteral("z");
    EXPECT_FALSE(list.IsExistEmptyNamesByLang(1));
    // Names exist for languages 0 and 1 only; a language outside that range answers false.
    EXPECT_FALSE(list.IsExistEmptyNamesByLang(3));
}
