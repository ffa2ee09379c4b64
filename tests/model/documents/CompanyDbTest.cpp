// Organisations in the projects database: the rows of an organisation, its
// bank and contacts, and the organisations archive written and imported.

#include "IBSQL.h"
#include "TestDatabases.h"
#include "UClassCompany.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class CompanyDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.SetDatabaseName(Dbs.Projects());
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
    }

    int Scalar(const QString &sql)
    {
        TIBSQL q(Db);
        q.SetSQL(sql);
        q.ExecQuery();
        const int value = q.Eof() ? -1 : q.Fields(0).AsInteger();
        q.Close();
        return value;
    }
    QString Text(const QString &sql)
    {
        TIBSQL q(Db);
        q.SetSQL(sql);
        q.ExecQuery();
        const QString value = q.Eof() ? QString() : q.Fields(0).AsString();
        q.Close();
        return value;
    }

    // An organisation with a bank and two contacts, written under ids of
    // the generators.
    std::unique_ptr<TCompany> Stored(const QString &name, int bank = 0)
    {
        auto c = std::make_unique<TCompany>();
        c->ID = int(Db.GenId(QStringLiteral("GEN_COMPANY")));
        c->Name = name;
        c->FullName = name + QStringLiteral(" повна назва");
        c->OKPO = QStringLiteral("12345678");
        c->RS = QStringLiteral("UA213223130000026007233566001");
        c->KPP = QStringLiteral("К-1");
        if (bank > 0) {
            c->ID_Bank = bank;
            c->MFO = QStringLiteral("300001");
            c->BankName = QStringLiteral("Банк ") + name;
            c->BankCity = QStringLiteral("Київ");
        }
        for (int i = 0; i < 2; ++i) {
            auto contact = std::make_unique<TContact>();
            contact->id = int(Db.GenId(QStringLiteral("GEN_CONTACTS")));
            contact->id_company = c->ID;
            contact->name = name + QStringLiteral(" контакт %1").arg(i);
            contact->dolgn = QStringLiteral("інженер");
            c->AddContact(std::move(contact));
        }
        TIBSQL q(Db);
        EXPECT_TRUE(c->SaveToBase(q));
        return c;
    }

    QString WriteArchive()
    {
        TMemoryStream s;
        SaveFromBaseToStreamCompanyAll(s, Db);
        const QString file = Dir.filePath(QStringLiteral("orgs.tmpl"));
        s.SaveToFile(file);
        return file;
    }

    TTestDatabases Dbs;
    TIBDatabase Db;
    QTemporaryDir Dir;
};


TEST_F(CompanyDbTest, RowsRoundTrip)
{
    const auto saved = Stored(QStringLiteral("Проєкт"), 7);
    TCompany loaded;
    TIBSQL q(Db);
    ASSERT_TRUE(loaded.LoadFromBase(saved->ID, q));
    EXPECT_EQ(loaded.ID, saved->ID);
    EXPECT_EQ(loaded.FullName, saved->FullName);
    EXPECT_EQ(loaded.OKPO, QStringLiteral("12345678")); // CHAR(16), read trimmed
    EXPECT_EQ(loaded.MFO, QStringLiteral("300001"));     // CHAR(10), read trimmed
    EXPECT_EQ(loaded.BankName, saved->BankName);
    EXPECT_EQ(loaded.KPP, QStringLiteral("К-1"));
    ASSERT_EQ(loaded.ContactCount(), 2);
    EXPECT_EQ(loaded.GetContact(1)->name, saved->GetContact(1)->name);
    EXPECT_EQ(loaded.GetContact(1)->id_company, saved->ID);

    // Saving again updates by id: no second row.
    loaded.Name = QStringLiteral("Перейменована");
    loaded.SaveToBase(q);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from company")), 1);
    EXPECT_EQ(Text(QStringLiteral("select name from company")), QStringLiteral("Перейменована"));

    // No such row: false, the record unchanged.
    TCompany untouched;
    untouched.Name = QStringLiteral("як було");
    EXPECT_FALSE(untouched.LoadFromBase(saved->ID + 100, q));
    EXPECT_EQ(untouched.Name, QStringLiteral("як було"));
}

TEST_F(CompanyDbTest, WithoutABankNoBankRowIsWritten)
{
    const auto saved = Stored(QStringLiteral("Без банку"), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from banks")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from company where id_bank is null")), 1);
    TCompany loaded;
    TIBSQL q(Db);
    ASSERT_TRUE(loaded.LoadFromBase(saved->ID, q));
    EXPECT_EQ(loaded.ID_Bank, 0);
    EXPECT_TRUE(loaded.BankName.isEmpty());
}

TEST_F(CompanyDbTest, ArchiveLayout)
{
    Stored(QStringLiteral("Перша"), 3);
    Stored(QStringLiteral("Друга"));
    TMemoryStream s;
    SaveFromBaseToStreamCompanyAll(s, Db);
    s.Rewind();
    TMemoryStream p;
    ASSERT_EQ(GetPropertyS(s, p), 1);
    EXPECT_EQ(p.ReadValue<uint16_t>(), CompanyArchiveMask);
    StrFromStream(p); // the title, in the interface language
    ASSERT_EQ(p.ReadInt32(), 2);
    TCompany first;
    first.LoadFromStream(p);
    EXPECT_EQ(first.Name, QStringLiteral("Перша"));
    EXPECT_EQ(first.ContactCount(), 2);
    EXPECT_EQ(GetPropertyS(s, p), END_OF_PROPERTY);
}

// Importing an archive never overwrites local organisations, banks or
// contacts, even where their ids are those of the archive: every row comes
// in with fresh ids and its references follow.
TEST_F(CompanyDbTest, ImportAddsNewRowsAndRemapsReferences)
{
    const auto a = Stored(QStringLiteral("Архівна А"), 5);
    const auto b = Stored(QStringLiteral("Архівна Б"), 5); // the same bank
    const QString file = WriteArchive();
    // The local database has moved on: its rows of the same ids are other
    // organisations now.
    {
        TIBSQL q(Db);
        q.SetSQL(QStringLiteral("update company set name = 'Місцева' where id = :id"));
        q.ParamByName(QStringLiteral("id")).SetInteger(a->ID);
        q.ExecQuery();
        q.SetSQL(QStringLiteral("update banks set name = 'Місцевий банк' where id = 5"));
        q.ExecQuery();
        q.SetSQL(QStringLiteral("update contacts set name = 'Місцевий контакт' where id_company = :id"));
        q.ParamByName(QStringLiteral("id")).SetInteger(a->ID);
        q.ExecQuery();
        q.Transaction().CommitRetaining();
    }

    ASSERT_TRUE(LoadFromBaseCompanyAll(file, Db));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from company")), 4);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from contacts")), 8);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from banks")), 2);
    // The local rows are as they were.
    EXPECT_EQ(Text(QStringLiteral("select name from company where id = %1").arg(a->ID)), QStringLiteral("Місцева"));
    EXPECT_EQ(Text(QStringLiteral("select name from banks where id = 5")), QStringLiteral("Місцевий банк"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from contacts where name = 'Місцевий контакт'")), 2);

    // The imported ones have new ids; their contacts and bank follow them.
    const int newA = Scalar(QStringLiteral("select id from company where name = 'Архівна А'"));
    const int newB = Scalar(QStringLiteral("select max(id) from company where name = 'Архівна Б'"));
    EXPECT_GT(newA, b->ID);
    EXPECT_GT(newB, newA);
    TCompany imported;
    TIBSQL q(Db);
    ASSERT_TRUE(imported.LoadFromBase(newA, q));
    ASSERT_EQ(imported.ContactCount(), 2);
    EXPECT_EQ(imported.GetContact(0)->name, QStringLiteral("Архівна А контакт 0"));
    EXPECT_GT(imported.GetContact(0)->id, b->GetContact(1)->id);
    EXPECT_NE(imported.ID_Bank, 5);
    EXPECT_EQ(imported.BankName, QStringLiteral("Банк Архівна Б")); // the shared bank, written last
    EXPECT_EQ(Scalar(QStringLiteral("select id_bank from company where id = %1").arg(newB)), imported.ID_Bank);
}

TEST_F(CompanyDbTest, ArchivesThatAreNotImported)
{
    EXPECT_FALSE(LoadFromBaseCompanyAll(Dir.filePath(QStringLiteral("missing.tmpl")), Db));

    // A coefficients template carries another mask.
    Stored(QStringLiteral("Одна"));
    TMemoryStream wrong;
    TPropertyWriter w(wrong);
    w.Payload().WriteValue<uint16_t>(0x0401);
    StrToStream(w.Payload(), QStringLiteral("шаблон"));
    w.Payload().WriteInt32(0);
    w.Put(1);
    w.End();
    const QString wrongFile = Dir.filePath(QStringLiteral("koef.tmpl"));
    wrong.SaveToFile(wrongFile);
    EXPECT_FALSE(LoadFromBaseCompanyAll(wrongFile, Db));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from company")), 1);

    // A damaged archive imports nothing, not even the records before the
    // damage.
    Stored(QStringLiteral("Друга"));
    TMemoryStream full;
    full.LoadFromFile(WriteArchive());
    const QString cut = Dir.filePath(QStringLiteral("cut.tmpl"));
    TMemoryStream(full.Bytes().left(full.Size() - 40)).SaveToFile(cut);
    EXPECT_THROW(LoadFromBaseCompanyAll(cut, Db), ECompanyArchive);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from company")), 2);
}

// The import is one transaction: a row the database refuses takes back the
// rows written before it.
TEST_F(CompanyDbTest, ImportIsOneTransaction)
{
    TCompany good, tooLong;
    good.ID = 1;
    good.Name = QStringLiteral("Добра");
    tooLong.ID = 2;
    tooLong.Name = QString(300, QChar(u'Ж')); // NAME is VARCHAR(256)
    TMemoryStream archive;
    TPropertyWriter w(archive);
    w.Payload().WriteValue<uint16_t>(CompanyArchiveMask);
    StrToStream(w.Payload(), QStringLiteral("архів"));
    w.Payload().WriteInt32(2);
    good.SaveToStream(w.Payload());
    tooLong.SaveToStream(w.Payload());
    w.Put(1);
    w.End();
    const QString file = Dir.filePath(QStringLiteral("refused.tmpl"));
    archive.SaveToFile(file);

    EXPECT_THROW(LoadFromBaseCompanyAll(file, Db), EIBError);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from company")), 0);
}

} // namespace
