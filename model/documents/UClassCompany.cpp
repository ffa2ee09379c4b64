/*
 * Moves organisations with their bank and contacts between memory, tagged streams and the projects
 * database, and exports or imports all of them as one archive. The stream methods nest: an archive
 * holds company streams, and each company stream holds a contacts stream in its tag 2. The export
 * loads each row with LoadFromBase and streams it. The import parses the whole file first, then
 * gives every record new ids and writes it with WriteToBase inside one transaction. The database
 * methods share the caller's query object, so each statement has to be closed before the next one
 * is set.
 */
#include "UClassCompany.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UStreamAssign.h"
#include "UdmData.h"
#include "UtilSaveStream.h"

#include <QFileInfo>

#include <map>

namespace {

// A record takes at least its end mark.
constexpr int64_t MinRecordBytes = 2;

const QString SelectCompany = QStringLiteral("select * from company where id = :id");
const QString SelectBank = QStringLiteral("select id, name, mfo, city from banks where id = :id");
const QString SelectContacts = QStringLiteral(
    " select id, name, phone, email, prim,  phonetype, id_company , dolgn  from contacts  where id_company = :id_company ");
// MATCHING (id) makes the id alone decide: a row with that id is overwritten, otherwise one is
// inserted. This is why the import has to draw new ids before it writes.
const QString UpsertCompany = QStringLiteral(
    "UPDATE OR INSERT INTO COMPANY  (id, name, fullname, uadr, fadr, okpo, rs, id_bank, id_category, fl_own, svid_nds, "
    "inn, phone, fax, ruk, dolgn, site, email, kpp)  VALUES  (:id, :name, :fullname, :uadr, :fadr, :okpo, :rs, "
    ":id_bank, :id_category, :fl_own, :svid_nds, :inn, :phone, :fax, :ruk, :dolgn, :site, :email, :kpp)  MATCHING   "
    "(id)");
const QString UpsertBank = QStringLiteral(
    "UPDATE OR INSERT INTO banks  (id, name, MFO, City)  VALUES  (:id, :name, :MFO, :City)  MATCHING   (id)");
const QString UpsertContact = QStringLiteral(
    "UPDATE OR INSERT INTO contacts  (id, name, phone, email, prim, phonetype, id_company, dolgn)  VALUES  (:id, :name, "
    ":phone, :email, :prim, :phonetype, :id_company, :dolgn)  MATCHING   (id)");

// The contacts form a property stream of their own with its own end mark, so ReadContacts stops
// there while still inside the payload of the company's tag 2.
void WriteContacts(TStream &stream, const TOwnedList<TContact> &contacts)
{
    TPropertyWriter w(stream);
    contacts.SaveItems(w.Payload());
    w.Put(1);
    w.End();
}

// Appends the contacts of a contacts stream.
void ReadContacts(TStream &stream, TOwnedList<TContact> &contacts)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p))
        if (code == 1)
            contacts.LoadItems(p, MinRecordBytes);
}

// Commits what was written but keeps the transaction context open, so the same query object can go
// on with its next statement.
void Commit(TIBSQL &sq) { sq.Transaction().CommitRetaining(); }

void Exec(TIBSQL &sq)
{
    sq.ExecQuery();
    sq.Close();
}

// GEN_ID with step 1 advances the generator and returns the new value. Generators work outside
// transaction control, so after a rollback the drawn ids are skipped, not given out again.
qint64 NextId(TIBSQL &sq, const QString &generator)
{
    // The generator names are this file's own constants.
    sq.SetSQL(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator));
    sq.ExecQuery();
    const qint64 id = sq.Fields(0).AsInt64();
    sq.Close();
    return id;
}

bool CategoryExists(TIBSQL &sq, int32_t id)
{
    // count(*) without grouping yields exactly one row, so the field can be read without an Eof
    // test.
    sq.SetSQL(QStringLiteral("select count(*) from category where id = :id"));
    sq.ParamByName(QStringLiteral("id")).SetInteger(id);
    sq.ExecQuery();
    const bool exists = sq.Fields(0).AsInteger() > 0;
    sq.Close();
    return exists;
}

TIBDatabase &ProjectsDatabase()
{
    if (!dmData)
        throw std::logic_error("the data module does not exist");
    return dmData->DBProj;
}

// The organisations of an archive stream; none when it holds no tag 1 of
// the organisations' mask.
bool ReadArchive(TStream &stream, TOwnedList<TCompany> &companies)
{
    // Set by an accepted block, not by the number of records: an archive with a count of 0 still
    // gives true with an empty list.
    bool found = false;
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code != 1)
            continue;
        const uint16_t mask = p.ReadValue<uint16_t>();
        // The title still has to be read, because the count and the records follow it in the
        // payload.
        StrFromStream(p); // the title is not checked
        // Every bit of the mask is required and extra bits are allowed: 0x0F01 passes, while
        // 0x0500 lacks the lowest bit and the block is skipped.
        if ((mask & CompanyArchiveMask) != CompanyArchiveMask)
            continue;
        companies.LoadItems(p, MinRecordBytes);
        found = true;
    }
    return found;
}

} // namespace

// ---------------------------------------------------------------------------
// TContact

void TContact::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // This order is the stored format and LoadFromStream repeats it. A field inserted in the
    // middle would shift all that follow in existing streams; a new tag would not, as readers pass
    // over tags they do not know.
    p.WriteInt32(id);
    p.WriteInt32(id_company);
    p.WriteInt32(phonetype);
    for (const QString *text : {&name, &phone, &email, &prim, &dolgn})
        StrToStream(p, *text);
    w.Put(1);
    w.End();
}

void TContact::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code != 1)
            continue;
        id = p.ReadInt32();
        id_company = p.ReadInt32();
        phonetype = p.ReadInt32();
        for (QString *text : {&name, &phone, &email, &prim, &dolgn})
            StrFromStream(p, *text);
    }
}

// ---------------------------------------------------------------------------
// TCompany

TCompany::TCompany() { Clear(); }

void TCompany::Clear()
{
    ID = -1;
    ID_Bank = -1;
    for (QString *text : {&Name, &FullName, &UAdr, &FAdr, &Phone, &Fax, &Email, &Site, &OKPO, &INN, &SVID_NDS, &RUK,
                          &Dolgn, &RS, &MFO, &BankName, &BankCity})
        text->clear();
    FContacts.Clear();
}

void TCompany::Assign(const TCompany *source)
{
    // Assigning a record to itself has to stop here, since Clear would empty the source before it
    // is copied.
    if (!source || source == this)
        return;
    // Loading appends contacts, so without this the old contacts would remain in front of the
    // copied ones.
    Clear();
    AssignThroughStream(*this, *source);
}

void TCompany::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(ID);
    p.WriteInt32(ID_Bank);
    // The same list of texts stands in LoadFromStream, and both must keep the same order. Clear
    // names these texts too, so a text added to tag 1 belongs in all three places.
    for (const QString *text : {&Name, &FullName, &UAdr, &FAdr, &Phone, &Fax, &Email, &Site, &OKPO, &INN, &SVID_NDS,
                                &RUK, &Dolgn, &RS, &MFO, &BankName, &BankCity})
        StrToStream(p, *text);
    w.Put(1);
    // KPP, the category and the contacts go into a second tag, so the layout of tag 1 stays the
    // same and a stream holding only tag 1 can still be loaded.
    StrToStream(p, KPP);
    p.WriteInt32(ID_CATEGORY);
    WriteContacts(p, FContacts);
    w.Put(2);
    w.End();
}

void TCompany::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            ID = p.ReadInt32();
            ID_Bank = p.ReadInt32();
            for (QString *text : {&Name, &FullName, &UAdr, &FAdr, &Phone, &Fax, &Email, &Site, &OKPO, &INN, &SVID_NDS,
                                  &RUK, &Dolgn, &RS, &MFO, &BankName, &BankCity})
                StrFromStream(p, *text);
            break;
        case 2:
            StrFromStream(p, KPP);
            ID_CATEGORY = p.ReadInt32();
            ReadContacts(p, FContacts);
            break;
        default:
            break;
        }
    }
}

bool TCompany::LoadFromBase(int IDOrg, TIBSQL &sq)
{
    sq.SetSQL(SelectCompany);
    sq.ParamByName(QStringLiteral("id")).SetInteger(IDOrg);
    sq.ExecQuery();
    if (sq.Eof()) {
        sq.Close();
        return false;
    }
    // Cleared only once the row is known to exist, which is what leaves the record unchanged on a
    // false return. It also empties the bank texts and contacts that the steps below fill.
    Clear();
    auto text = [&sq](const char *field) { return sq.FieldByName(QString::fromLatin1(field)).AsString(); };
    auto number = [&sq](const char *field) { return sq.FieldByName(QString::fromLatin1(field)).AsInteger(); };
    ID = number("id");
    Name = text("name");
    FullName = text("fullname");
    UAdr = text("uadr");
    FAdr = text("fadr");
    // A CHAR column comes back padded with spaces to its full length, so the padding is cut off
    // here and for the bank code below.
    OKPO = text("okpo").trimmed(); // CHAR(16)
    RS = text("rs");
    ID_Bank = number("id_bank");
    ID_CATEGORY = number("id_category");
    SVID_NDS = text("svid_nds");
    INN = text("inn");
    Phone = text("phone");
    Fax = text("fax");
    RUK = text("ruk");
    Dolgn = text("dolgn");
    Site = text("site");
    Email = text("email");
    KPP = text("kpp");
    sq.Close();

    // When the BANKS row is missing, ID_Bank keeps the id from the company row and the three bank
    // texts stay empty from Clear.
    if (ID_Bank > 0) {
        sq.SetSQL(SelectBank);
        sq.ParamByName(QStringLiteral("id")).SetInteger(ID_Bank);
        sq.ExecQuery();
        if (!sq.Eof()) {
            ID_Bank = sq.FieldByName(QStringLiteral("id")).AsInteger();
            MFO = sq.FieldByName(QStringLiteral("mfo")).AsString().trimmed(); // CHAR(10)
            BankName = sq.FieldByName(QStringLiteral("name")).AsString();
            BankCity = sq.FieldByName(QStringLiteral("city")).AsString();
        }
        sq.Close();
    }

    sq.SetSQL(SelectContacts);
    sq.ParamByName(QStringLiteral("id_company")).SetInteger(ID);
    // The query object is reused for the third time; this works because the company and bank
    // cursors were closed above.
    for (sq.ExecQuery(); !sq.Eof(); sq.Next()) {
        auto contact = std::make_unique<TContact>();
        contact->id = sq.FieldByName(QStringLiteral("id")).AsInteger();
        contact->name = sq.FieldByName(QStringLiteral("name")).AsString().trimmed();
        contact->phone = sq.FieldByName(QStringLiteral("phone")).AsString().trimmed();
        contact->email = sq.FieldByName(QStringLiteral("email")).AsString().trimmed();
        contact->prim = sq.FieldByName(QStringLiteral("prim")).AsString().trimmed();
        contact->phonetype = sq.FieldByName(QStringLiteral("phonetype")).AsInteger();
        contact->id_company = sq.FieldByName(QStringLiteral("id_company")).AsInteger();
        contact->dolgn = sq.FieldByName(QStringLiteral("dolgn")).AsString().trimmed();
        FContacts.Add(std::move(contact));
    }
    sq.Close();
    return true;
}

bool TCompany::SaveToBase(TIBSQL &sq)
{
    WriteToBase(sq, true);
    return true;
}

void TCompany::WriteToBase(TIBSQL &sq, bool commit)
{
    sq.SetSQL(UpsertCompany);
    // Binds to whichever statement sq holds at the time of the call, so the same helper serves the
    // company, the bank and each contact. A parameter has to be set after the SetSQL of its own
    // statement.
    auto str = [&sq](const char *name, const QString &value) {
        sq.ParamByName(QString::fromLatin1(name)).SetString(value);
    };
    sq.ParamByName(QStringLiteral("id")).SetInteger(ID);
    str("name", Name);
    str("fullname", FullName);
    str("uadr", UAdr);
    str("fadr", FAdr);
    str("okpo", OKPO.trimmed());
    str("rs", RS);
    // Both "no bank" values, -1 and 0, are stored as null, so the row never refers to a bank id
    // that does not exist. The test further down skips the BANKS row for the same values.
    if (ID_Bank < 1)
        sq.ParamByName(QStringLiteral("id_bank")).SetNull();
    else
        sq.ParamByName(QStringLiteral("id_bank")).SetInteger(ID_Bank);
    sq.ParamByName(QStringLiteral("id_category")).SetInteger(ID_CATEGORY);
    sq.ParamByName(QStringLiteral("fl_own")).SetNull();
    str("svid_nds", SVID_NDS);
    str("inn", INN);
    str("phone", Phone);
    str("fax", Fax);
    str("ruk", RUK);
    str("dolgn", Dolgn);
    str("site", Site);
    str("email", Email);
    str("kpp", KPP);
    // From here on the steps are separate statements. With commit, a failure at the bank or at a
    // contact leaves the company row already stored; without it, the caller can still roll
    // everything back.
    Exec(sq);
    if (commit)
        Commit(sq);

    if (ID_Bank > 0) {
        sq.SetSQL(UpsertBank);
        sq.ParamByName(QStringLiteral("id")).SetInteger(ID_Bank);
        str("name", BankName);
        str("MFO", MFO.trimmed());
        str("City", BankCity);
        Exec(sq);
        if (commit)
            Commit(sq);
    }

    // Contacts are only updated or inserted; a row whose contact has left the list is not deleted
    // here.
    for (const auto &contact : FContacts) {
        sq.SetSQL(UpsertContact);
        sq.ParamByName(QStringLiteral("id")).SetInteger(contact->id);
        str("name", contact->name);
        str("phone", contact->phone);
        str("email", contact->email);
        str("prim", contact->prim);
        sq.ParamByName(QStringLiteral("phonetype")).SetInteger(contact->phonetype);
        // The contact's own id_company is written, not this record's ID, so it must already name
        // the owner, as the import arranges before calling.
        sq.ParamByName(QStringLiteral("id_company")).SetInteger(contact->id_company);
        str("dolgn", contact->dolgn);
        Exec(sq);
        if (commit)
            Commit(sq);
    }
}

// ---------------------------------------------------------------------------
// The organisations archive

void SaveFromBaseToStreamCompanyAll(TStream &stream, TIBDatabase &db)
{
    // Two query objects are needed: list keeps its cursor open over the ids while one is set and
    // closed several times by each LoadFromBase.
    TIBSQL list(db);
    TIBSQL one(db);
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteValue<uint16_t>(CompanyArchiveMask);
    StrToStream(p, Tr(QStringLiteral("архив организаций")));
    // The count written is that of the records that follow.
    TMemoryStream records;
    int32_t written = 0;
    list.SetSQL(QStringLiteral("select id from company "));
    for (list.ExecQuery(); !list.Eof(); list.Next()) {
        TCompany company;
        // A row that can no longer be loaded is left out and not counted. With three ids and one
        // of them gone, the count is 2 and two records follow.
        if (company.LoadFromBase(list.Fields(0).AsInteger(), one)) {
            company.SaveToStream(records);
            ++written;
        }
    }
    list.Close();
    // The count stands before the records but is known only after the loop, hence the separate
    // buffer. ReadArchive expects mask, title, count and records in this order.
    p.WriteInt32(written);
    records.SaveToStream(p);
    w.Put(1);
    w.End();
}

void SaveFromBaseToStreamCompanyAll(TStream &stream) { SaveFromBaseToStreamCompanyAll(stream, ProjectsDatabase()); }

bool LoadFromBaseCompanyAll(const QString &fileName, TIBDatabase &db)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    TMemoryStream file;
    file.LoadFromFile(fileName);

    // The whole archive is parsed into memory before the transaction starts, so a damaged file is
    // reported without the database having been touched.
    TOwnedList<TCompany> companies;
    try {
        if (!ReadArchive(file, companies))
            return false;
    } catch (const EStreamError &) {
        throw ECompanyArchive(Tr(QStringLiteral("Файл архива организаций поврежден. Организации не загружены.")));
    }

    TIBTransaction transaction(db);
    transaction.StartTransaction();
    try {
        // Declared inside the try block, so that on an exception the query is destroyed before the
        // handler rolls its transaction back.
        TIBSQL sq(db, transaction);
        std::map<int32_t, int32_t> banks; // the archive's bank id -> the new one
        for (const auto &company : companies) {
            company->ID = int32_t(NextId(sq, QStringLiteral("GEN_COMPANY")));
            if (company->ID_Bank > 0) {
                // Two companies with archive bank id 7 share one new id: the first adds the entry
                // and draws, say, 31, and the second finds 7 and takes 31 too. The bank row is
                // then written once per company, and the last one's bank texts stay.
                auto [it, added] = banks.try_emplace(company->ID_Bank, 0);
                if (added)
                    it->second = int32_t(NextId(sq, QStringLiteral("GEN_BANKS")));
                company->ID_Bank = it->second;
            }
            // 0 is not looked up, as it already stands for no category.
            if (company->ID_CATEGORY != 0 && !CategoryExists(sq, company->ID_CATEGORY))
                company->ID_CATEGORY = 0;
            // Has to follow the company's new ID, which each contact takes over as its owner. The
            // archive's own contact ids are dropped.
            for (int i = 0; i < company->ContactCount(); ++i) {
                TContact *contact = company->GetContact(i);
                contact->id = int32_t(NextId(sq, QStringLiteral("GEN_CONTACTS")));
                contact->id_company = company->ID;
            }
            // Writing with commit set would store each statement at once, and a later failure
            // could no longer undo the organisations before it.
            company->WriteToBase(sq, false);
        }
        transaction.Commit();
    } catch (...) {
        try {
            transaction.Rollback();
        } catch (const std::exception &) {
            // The first failure is the one to report.
        }
        // Stands after the inner handler has ended, so it passes on the original exception and not
        // one raised by the rollback.
        throw;
    }
    return true;
}

bool LoadFromBaseCompanyAll(const QString &fileName) { return LoadFromBaseCompanyAll(fileName, ProjectsDatabase()); }
