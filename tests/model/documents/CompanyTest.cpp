// Organisations: the organisation and contact streams and the copies.

#include "DocumentsTestSupport.h"
#include "UClassCompany.h"

#include <gtest/gtest.h>

namespace {

// Pins the stored form of an organisation with its contacts, and how a record behaves when it is
// cleared, read over or copied. Fill gives each text its own number, so a field written or read
// out of turn shows up as a wrong number. The tests turn a record into bytes with Saved, read
// bytes back with LoadBytes and compare bytes or fields; where the layout itself matters, the
// block is put together by hand.
void Fill(TCompany &c)
{
    c.ID = 12;
    c.ID_Bank = 3;
    c.ID_CATEGORY = 2;
    int n = 0;
    // The order of this list sets the numbers the tests expect: KPP is fifteenth and holds "Поле
    // 15", BankCity is last and holds "Поле 18". Inserting or moving an entry changes them.
    for (QString *text : {&c.Name, &c.FullName, &c.UAdr, &c.FAdr, &c.Phone, &c.Fax, &c.Email, &c.Site, &c.OKPO, &c.INN,
                          &c.SVID_NDS, &c.RUK, &c.Dolgn, &c.RS, &c.KPP, &c.MFO, &c.BankName, &c.BankCity})
        *text = QStringLiteral("Поле %1").arg(++n);
    for (int i = 0; i < 2; ++i) {
        auto contact = std::make_unique<TContact>();
        contact->id = 40 + i;
        contact->id_company = 12;
        contact->phonetype = i;
        contact->name = QStringLiteral("Особа %1").arg(i);
        contact->phone = QStringLiteral("+380 44 000 00 0%1").arg(i);
        contact->email = QStringLiteral("a%1@example.com").arg(i);
        contact->prim = QStringLiteral("примітка");
        contact->dolgn = QStringLiteral("директор");
        c.AddContact(std::move(contact));
    }
}

} // namespace

TEST(CompanyTest, StreamRoundTrip)
{
    TCompany source;
    Fill(source);
    TCompany copy;
    const QByteArray bytes = Saved(source);
    // The bytes consumed must equal the bytes written, so the end mark is read too and nothing is
    // left over.
    EXPECT_EQ(LoadBytes(copy, bytes), bytes.size());
    EXPECT_EQ(Saved(copy), bytes);
    EXPECT_EQ(copy.KPP, QStringLiteral("Поле 15"));
    EXPECT_EQ(copy.BankCity, QStringLiteral("Поле 18"));
    ASSERT_EQ(copy.ContactCount(), 2);
    EXPECT_EQ(copy.GetContact(1)->email, QStringLiteral("a1@example.com"));
    EXPECT_EQ(copy.GetContact(1)->phonetype, 1);
    EXPECT_EQ(copy.GetContact(2), nullptr);

    // The layout: tag 1 the ids and the seventeen texts, tag 2 KPP, the
    // category and the contacts.
    TCompany plain;
    plain.Name = QStringLiteral("А");
    QByteArray tag1 = I32(-1) + I32(-1) + Str(QStringLiteral("А"));
    // The name above and these sixteen empty texts make up the seventeen of tag 1.
    for (int i = 0; i < 16; ++i)
        tag1 += Str(QString());
    const QByteArray contacts = Block({{1, I32(0)}});
    EXPECT_EQ(Saved(plain), Block({{1, tag1}, {2, Str(QString()) + I32(0) + contacts}}));
}

TEST(CompanyTest, ClearAndReadingOverARecord)
{
    TCompany c;
    Fill(c);
    c.Clear();
    EXPECT_EQ(c.ID, -1);
    EXPECT_EQ(c.ID_Bank, -1);
    EXPECT_TRUE(c.FullName.isEmpty());
    EXPECT_TRUE(c.BankCity.isEmpty());
    EXPECT_EQ(c.ContactCount(), 0);
    // KPP and the category are not part of tag 1: they stay.
    EXPECT_EQ(c.KPP, QStringLiteral("Поле 15"));
    EXPECT_EQ(c.ID_CATEGORY, 2);

    // A stream without tag 2 keeps them; the contacts read are appended.
    QByteArray tag1 = I32(5) + I32(-1) + Str(QString()) + Str(QStringLiteral("Нова"));
    for (int i = 0; i < 15; ++i)
        tag1 += Str(QString());
    LoadBytes(c, Block({{1, tag1}}));
    EXPECT_EQ(c.ID, 5);
    EXPECT_EQ(c.FullName, QStringLiteral("Нова"));
    EXPECT_EQ(c.KPP, QStringLiteral("Поле 15"));
    EXPECT_EQ(c.ID_CATEGORY, 2);

    TCompany withContacts;
    Fill(withContacts);
    // The bytes are made before the load begins, so the two contacts in them join the two already
    // held: 2 + 2 = 4.
    LoadBytes(withContacts, Saved(withContacts));
    EXPECT_EQ(withContacts.ContactCount(), 4);

    // Unknown tags are skipped; a short tag 1 is the stream's read error.
    TCompany tolerant;
    LoadBytes(tolerant, Block({{9, QByteArray("xyz")}}));
    EXPECT_EQ(tolerant.ID, -1);
    // Four bytes hold the organisation's id only; the payload ends before the bank's id.
    EXPECT_THROW(LoadBytes(tolerant, Block({{1, I32(5)}})), EReadError);
}

TEST(CompanyTest, AssignIsADeepCopy)
{
    TCompany source;
    Fill(source);
    TCompany target;
    target.Name = QStringLiteral("стара");
    target.Assign(nullptr);
    EXPECT_EQ(target.Name, QStringLiteral("стара"));
    target.Assign(&source);
    EXPECT_EQ(Saved(target), Saved(source));
    source.GetContact(0)->name = QStringLiteral("інша");
    EXPECT_EQ(target.GetContact(0)->name, QStringLiteral("Особа 0"));
    // Assigning a record to itself must neither empty its contact list nor double it.
    target.Assign(&target);
    EXPECT_EQ(target.ContactCount(), 2);
}
