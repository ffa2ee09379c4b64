// The readable text form of a normative base: what each kind of section
// makes, and the faults that are refused with their file and line.

#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UCreateDatabases.h"
#include "UNormBaseSynthetic.h"
#include "UNormBaseText.h"
#include "UNormBaseWriter.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace {

// Feeds small texts to the reader and looks at the records, links and messages that come out,
// without touching a database. Most tests append sections to this common text, which supplies one
// family, one kind of works, one element, one book and one table for them to refer to. Reading and
// checking are separate steps: the reader throws on a malformed section, and CheckNormBase returns
// a list of faults in references between sections. The last tests apply the same steps to the
// shipped sample, to the family contents and to a generated base.
const char *const Book = R"(
[family]
tpbook: 1
name.ru: Проектные работы
[workkind]
id: 1
name.ru: Архитектура
[element]
id: 1
name.ru: Фундаменты
[book]
code: П1
name.ru: Книга
[table]
code: П1-1
name.ru: Таблица
)";

// Only reads; references between sections are not checked here. The name t.txt is what the
// messages show as the file.
TNormBase Read(const QString &text)
{
    TNormBase base;
    ReadNormBaseText(base, text, QStringLiteral("t.txt"));
    return base;
}

// The message of the fault that reading and checking the text gives.
QString Fault(const QString &text)
{
    // Covers both ways a fault is reported: the reader's exception gives one message, the
    // checker's list is joined by line breaks. A text without faults gives an empty string.
    try {
        const TNormBase base = Read(text);
        return CheckNormBase(base).join(u'\n');
    } catch (const ENormBaseText &e) {
        return e.Message();
    }
}

TEST(NormBaseText, StandardRateWithBoundsSplitsAndVariants)
{
    const TNormBase base = Read(QString::fromUtf8(Book) + QStringLiteral(R"(
[rate]
code: П1-1-2
name.ru: Дом
name.ua: Будинок
unit.ru: 1 м2
a: 7000
b: 7.5
min: 500
max: 2000
kp: 0.4
kwp: 1.1
kwd: 0.6
composition.ru: Первая строка
  вторая строка
works: 1=40/35/30; -1=60
variant: Каркас | 1=100
elements: Каркас | 1=100
state: 1
)"));
    ASSERT_EQ(base.Books.size(), 1u);
    const TNbBook &book = base.Books[0];
    // The short book code is filled with zeros on the left to four characters.
    EXPECT_EQ(book.Code, QStringLiteral("00П1"));
    EXPECT_EQ(book.TpBook, 1); // from the book letter
    ASSERT_EQ(book.Tables.size(), 1u);
    EXPECT_EQ(book.Tables[0].Code, TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1")));
    ASSERT_EQ(book.Rates.size(), 1u);
    EXPECT_EQ(book.Rates[0].State, 1);
    const auto *r = dynamic_cast<const TIBRascenkaUa *>(book.Rates[0].Record.get());
    // The pointer cast gives null for a record of another kind, so this must stop the test before
    // r is used.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->FullObosnov(), TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1-2")));
    EXPECT_EQ(r->GetName(1), QStringLiteral("Будинок"));
    EXPECT_EQ(r->Size[0], QStringLiteral("1 м2"));
    EXPECT_EQ(r->A, 7000);
    EXPECT_EQ(r->B, 7.5);
    EXPECT_EQ(r->MinO, 500);
    EXPECT_EQ(r->MaxO, 2000);
    // The keys kp, kwp and kwd land in k1, k2 and k4.
    EXPECT_EQ(r->k1, 0.4);
    EXPECT_EQ(r->k2, 1.1);
    EXPECT_EQ(r->k4, 0.6);
    // The text has no costs key, so this is the default, design.
    EXPECT_EQ(r->VidZatrat, vzProj);
    // An indented line continues the value above it. The lines are joined by a line break and the
    // indent is dropped.
    EXPECT_EQ(r->Sostav[0], QStringLiteral("Первая строка\nвторая строка"));
    ASSERT_EQ(r->Proc->GetCount(), 2);
    // The slashes separate the three values of one kind of works: 1=40/35/30 gives 40, 35 and 30
    // in that order. The semicolon starts the next kind, here -1.
    EXPECT_EQ(r->Proc->GetItem(0)->FValue[0], 40);
    EXPECT_EQ(r->Proc->GetItem(0)->FValue[1], 35);
    EXPECT_EQ(r->Proc->GetItem(0)->FValue[2], 30);
    EXPECT_EQ(r->Proc->GetItem(1)->ID, -1);
    ASSERT_EQ(r->CollProc->GetCount(), 1);
    // The part before the bar names the variant, the part after it holds its split.
    EXPECT_EQ(r->CollProc->GetItem(0)->Name, QStringLiteral("Каркас"));
    ASSERT_EQ(r->ProjPart->GetCount(), 1);
    EXPECT_EQ(r->ProjPart->GetItem(0)->Summ(), 100);
    // A rate without an upper bound has none.
    const TNormBase open = Read(QString::fromUtf8(Book) + QStringLiteral("[rate]\ncode: П1-1-1\nname.ru: x\na: 1\n"));
    // -1 stands for "no upper bound", so code that compares a quantity with MaxO has to test for
    // it first.
    EXPECT_EQ(dynamic_cast<const TIBRascenka &>(*open.Books[0].Rates[0].Record).MaxO, -1);
}

TEST(NormBaseText, OtherRecordsCorrectionsAndCoefficients)
{
    const TNormBase base = Read(QString::fromUtf8(Book) + QStringLiteral(R"(
[family]
tpbook: 4
[family]
tpbook: 5
[book]
code: ПБ1
[table]
code: ПБ1-1
[inspection]
code: ПБ1-1-1
name.ru: Осмотр
size: 100
resource: 1 | Осмотр | Огляд | ч | год | 2.5 | 100
[book]
code: Н2
family: 4
[table]
code: Н2-1
[metal]
code: Н2-1-1
name.ru: Площадка
cost: А | 1; 2; 3; 4; 5; 6
cost: Б | 11; 12; 13; 14; 15; 16
cost: В | 21; 22; 23; 24; 25; 26
cost: Г | 31; 32; 33; 34; 35; 36
cost: Д | 41; 42; 43; 44; 45; 46
[correction]
code: П1-1-0-1
name.ru: Поправка
value: 350
type: 3
works: 1
range: П1-1
range: П1-1-1*П1-1-9
[folder]
code: F1
kind: 201
parent: root
current: yes
[coefficient]
code: K1
kind: 200
parent: F1
value: 5.12
level: 2000
costs: design
book: Н2
)"));
    // Book 0 is П1 from the common text, so ПБ1 and Н2, in the order written, are books 1 and 2.
    const auto &obs = dynamic_cast<const TIBRascenkaObserve &>(*base.Books[1].Rates[0].Record);
    ASSERT_EQ(obs.Res->GetCount(), 1);
    // The fields of a resource are divided by bars, the Russian name before the Ukrainian one;
    // index 1 is the Ukrainian.
    EXPECT_EQ(obs.Res->GetItem(0)->Name[1], QStringLiteral("Огляд"));
    EXPECT_EQ(obs.Res->GetItem(0)->Value, 2.5);
    EXPECT_EQ(obs.SizeVal, 100);
    // This book states its family itself, while П1 in the test above got it from its letter.
    EXPECT_EQ(base.Books[2].TpBook, 4);
    const auto &metal = dynamic_cast<const TIBRascenkaKonstMetal &>(*base.Books[2].Rates[0].Record);
    // Both indices start at zero, the group first: (1, 2) is the third cost of group Б, 13, and
    // (4, 5) is the sixth of group Д, 46.
    EXPECT_EQ(metal.GetCost(1, 2), 13);
    EXPECT_EQ(metal.GetCost(4, 5), 46);

    ASSERT_EQ(base.Corrections.size(), 1u);
    const TNbCorrection &c = base.Corrections[0];
    EXPECT_EQ(c.Popr->Code, TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1-0-1")));
    EXPECT_EQ(c.Popr->TypeCalc, 3);
    EXPECT_EQ(c.Popr->FValue, 350);
    // Set by the works key of the correction, which ties it to a kind of works.
    EXPECT_TRUE(c.Popr->PoprToProc);
    ASSERT_EQ(c.Links.size(), 2u);
    // A table covers itself and everything below it; "a*b" runs from a to b.
    EXPECT_EQ(c.Links[0].Low, QStringLiteral("00П10001000000000000"));
    // A full code has twenty characters. The table takes eight, and the other twelve are filled
    // with я so that every code below the table sorts before this end.
    EXPECT_EQ(c.Links[0].High, QStringLiteral("00П10001яяяяяяяяяяяя"));
    // The end of "a*b" is widened in the same way: П1-1-9 takes twelve characters and eight я
    // follow, so whatever lies below rate 9 is still inside.
    EXPECT_EQ(c.Links[1].High, QStringLiteral("00П100010009яяяяяяяя"));

    ASSERT_EQ(base.Koeffs.size(), 2u);
    // Comes from "current: yes" in the folder, not from a section of its own.
    EXPECT_EQ(base.CurrentIndexSet, QStringLiteral("F1"));
    // The word root is replaced by the fixed root code that belongs to the folder's kind.
    EXPECT_EQ(base.Koeffs[0]->CodeParent, KoeffRootOfKind(201));
    EXPECT_TRUE(base.Koeffs[0]->get_IsFolderI());
    const TKoefficent &k = *base.Koeffs[1];
    EXPECT_EQ(k.Level, 2000);
    // The word design in the costs key becomes vzProj.
    EXPECT_EQ(k.vzK, vzProj);
    EXPECT_EQ(k.Sbornik, QStringLiteral("00Н2"));
    EXPECT_EQ(k.FValue, 5.12);
    // The text is also complete as a whole: every family, folder and book it refers to is listed.
    // On failure the faults are printed.
    EXPECT_TRUE(CheckNormBase(base).isEmpty()) << CheckNormBase(base).join(u'\n').toStdString();
}

TEST(NormBaseText, FaultsNameTheirPlace)
{
    const QString book = QString::fromUtf8(Book);
    // The name only labels a failure. The expected text is a fragment, so a case can pin the line
    // number or just the wording.
    struct Case {
        const char *name;
        QString text;
        const char *expected;
    };
    const Case cases[] = {
        {"unknown key", book + QStringLiteral("[rate]\ncode: П1-1-1\nname.ru: x\nprise: 5\n"), "t.txt:20: unknown key"},
        {"not a number", book + QStringLiteral("[rate]\ncode: П1-1-1\nname.ru: x\na: 1,5\n"), "t.txt:20: \"1,5\" is not a number"},
        {"rate of another book", book + QStringLiteral("[rate]\ncode: П2-1-1\nname.ru: x\n"), "does not lie in the book"},
        {"rate before a book", QStringLiteral("[rate]\ncode: П1-1-1\nname.ru: x\n"), "before every [book]"},
        {"unknown section", book + QStringLiteral("[rates]\n"), "unknown section [rates]"},
        {"line outside a section", QStringLiteral("code: П1\n"), "t.txt:1: expected"},
        {"key given twice", book + QStringLiteral("[rate]\ncode: П1-1-1\nname.ru: x\na: 1\na: 2\n"), "\"a\" given twice"},
        {"unknown word", book + QStringLiteral("[rate]\ncode: П1-1-1\nname.ru: x\ncosts: desing\n"), "\"costs\" takes one of"},
        {"rate given twice", book + QStringLiteral("[rate]\ncode: П1-1-1\nname.ru: x\n[rate]\ncode: П1-1-1\nname.ru: y\n"),
         "given twice"},
        {"rate outside every table", book + QStringLiteral("[rate]\ncode: П1-2-1\nname.ru: x\n"), "its table is not listed"},
        {"unknown kind of works", book + QStringLiteral("[rate]\ncode: П1-1-1\nname.ru: x\nworks: 7=100\n"),
         "kind of works 7 is not listed"},
        {"unknown element", book + QStringLiteral("[rate]\ncode: П1-1-1\nname.ru: x\nelements: a | 9=100\n"),
         "constructive element 9 is not listed"},
        {"correction outside every book", book + QStringLiteral("[correction]\ncode: И1-1-0-1\nvalue: 1.1\nrange: И1\n"),
         "lies in no single book"},
        {"correction without range", book + QStringLiteral("[correction]\ncode: П1-1-0-1\nvalue: 1.1\n"), "needs a range"},
        {"folder missing", book + QStringLiteral("[coefficient]\ncode: K\nkind: 0\nparent: F9\n"), "folder F9 is not listed"},
        {"folder kind for a coefficient", book + QStringLiteral("[coefficient]\ncode: K\nkind: 1\nparent: root\n"),
         "is not a coefficient"},
        {"metal without all groups", book + QStringLiteral("[metal]\ncode: П1-1-1\nname.ru: x\ncost: А | 1;2;3;4;5;6\n"),
         "all five novelty groups"},
        {"inspection without resources", book + QStringLiteral("[inspection]\ncode: П1-1-1\nname.ru: x\n"),
         "needs a resource"},
        {"record without a name", book + QStringLiteral("[rate]\ncode: П1-1-1\na: 1\n"), "needs a name"},
        {"cost of a missing date", QStringLiteral("[smr-cost]\nid: 1\ndate: 4\n"), "date 4 is not listed"},
        {"book of a missing family", QStringLiteral("[book]\ncode: И1\n"), "family 3 is not listed"},
        {"no book code", QStringLiteral("[book]\ncode: П12345\nfamily: 1\n"), "\"П12345\" is no book code"},
        {"price list code too long", QStringLiteral("[book]\ncode: АСУТП\nfamily: 1\n"), "\"АСУТП\" is no book code"},
        {"coefficient of a long book code", book + QStringLiteral("[coefficient]\ncode: K\nkind: 0\nparent: root\nbook: АСУТП\n"),
         "\"АСУТП\" is no book code"},
        {"coefficient of an ordinary book", book + QStringLiteral("[coefficient]\ncode: K\nkind: 0\nparent: root\nbook: П1\n"),
         "book 00П1 is no departmental price list"},
    };
    // A text accepted by mistake gives an empty message, which contains no fragment, so that case
    // fails as well.
    for (const Case &c : cases)
        EXPECT_TRUE(Fault(c.text).contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << Fault(c.text).toStdString();
}

// The shipped texts read without a fault, every record kind is there, and
// every text says it is a sample.
TEST(NormBaseText, SampleBaseReadsAndIsMarkedAsSample)
{
    const TNormBase base = ReadNormBaseDir(DefaultNormBaseDir());
    QSet<QString> kinds;
    for (const TNbBook &b : base.Books) {
        EXPECT_TRUE(b.Name.Ru.contains(QStringLiteral("(образец)"))) << b.Code.toStdString();
        EXPECT_TRUE(b.Name.Ua.contains(QStringLiteral("(зразок)"))) << b.Code.toStdString();
        // Table names need only the word itself, without the brackets asked of books and rates.
        for (const TNbTable &t : b.Tables)
            EXPECT_TRUE(t.Name.Ru.contains(QStringLiteral("образец"))) << t.Code.toStdString();
        for (const TNbRate &r : b.Rates) {
            // The type names differ between compilers, so they serve only to tell the kinds apart
            // and are never compared with fixed text.
            kinds.insert(QString::fromLatin1(typeid(*r.Record).name()));
            EXPECT_TRUE(r.Record->GetName(0).contains(QStringLiteral("(образец)")));
            EXPECT_TRUE(r.Record->GetName(1).contains(QStringLiteral("(зразок)")));
        }
    }
    EXPECT_EQ(kinds.size(), 3); // standard, inspection, metal
    for (const TNbFamily &f : base.Families)
        EXPECT_TRUE(f.Name.Ru.contains(QStringLiteral("(образец)")));
    // Coefficients may carry either of two marks, sample or example.
    for (const auto &k : base.Koeffs)
        EXPECT_TRUE(k->Name[0].contains(QStringLiteral("(образец)")) || k->Name[0].contains(QStringLiteral("(пример)")))
            << k->Code.toStdString();
    for (const TNbCorrection &c : base.Corrections)
        EXPECT_TRUE(c.Popr->Name[0].contains(QStringLiteral("(образец)")));
    // The lower limit catches texts that were lost.
    EXPECT_GE(base.RateCount(), 15);
    EXPECT_LE(base.RateCount(), 100); // small: it is copied by every installation
}

TEST(NormBaseText, FamilyContentsListBooksWithTheirTables)
{
    // The second table's name holds an ampersand and a tag, which break the XML unless they are
    // escaped.
    const TNormBase base = Read(QString::fromUtf8(Book) + QStringLiteral("[table]\ncode: П1-2\nname.ru: Вторая & <b>\n"));
    const QByteArray xml = MakeFamilyContents(base, 1);
    ASSERT_TRUE(xml.startsWith("<?xml "));
    // A family without books gives no document at all, not one with an empty root.
    EXPECT_TRUE(MakeFamilyContents(base, 3).isEmpty());
    // The reader takes the declared Windows-1251 encoding.
    QXmlStreamReader r(xml);
    QStringList seen;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"SOSTAV") {
            // Raised before the entry is recorded and lowered at the end tag, so a book gets 1 and
            // its tables get 2.
            ++depth;
            seen << QStringLiteral("%1:%2:%3").arg(depth).arg(r.attributes().value(QStringLiteral("OB")).toString(),
                                                       r.attributes().value(QStringLiteral("NR")).toString());
        } else if (r.isEndElement() && r.name() == u"SOSTAV") {
            --depth;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    // The names come back with & and <b> as written, so the escaping is undone exactly once by the
    // reader.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1:П1:Книга"), QStringLiteral("2:П1-1:Таблица"),
                                 QStringLiteral("2:П1-2:Вторая & <b>")}));
}

TEST(NormBaseText, SyntheticBaseHoldsTogether)
{
    // The numbers used below are 4 books, 100 rates in all and 45 coefficients.
    const TNormBase base = MakeSyntheticNormBase({4, 3, 100, 45});
    EXPECT_EQ(base.RateCount(), 100);
    EXPECT_EQ(base.Books.size(), 4u);
    // Folders are kept in the same list as the coefficients, so the total is 45 + 3 = 48.
    EXPECT_EQ(base.Koeffs.size(), 45u + 3u); // three folders
    EXPECT_TRUE(CheckNormBase(base).isEmpty()) << CheckNormBase(base).join(u'\n').toStdString();
    // The same size gives the same base.
    const TNormBase again = MakeSyntheticNormBase({4, 3, 100, 45});
    // Spot checks of one coefficient and one rate from the middle of the base. Codes drawn at
    // random on each run would differ here.
    EXPECT_EQ(again.Koeffs[7]->Code, base.Koeffs[7]->Code);
    EXPECT_EQ(again.Books[3].Rates[5].Record->FullObosnov(), base.Books[3].Rates[5].Record->FullObosnov());
}

} // namespace
