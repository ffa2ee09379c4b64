#pragma once
// Organisations.
//
// An organisation record (TCompany) carries the names, addresses, codes,
// bank data and contact persons (TContact) of a contractor, a customer or an
// expert. A project holds three of them, an act of completed work two, and
// the user's settings keep the default ones. Organisations live in the
// projects database (tables COMPANY, BANKS and CONTACTS) and travel inside
// project streams and archives; the organisation manager saves all
// organisations of the database into an organisations archive file and
// loads such a file back.

#include "Streams.h"
#include "UOwnedList.h"
#include "UPIRExceptions.h"

#include <QString>

#include <cstdint>
#include <memory>

class TIBDatabase;
class TIBSQL;

// One contact person of an organisation.
class TContact {
public:
    int32_t id = 0;         // CONTACTS.ID
    int32_t id_company = 0; // COMPANY.ID of the owner
    int32_t phonetype = 0;
    QString name;
    QString phone;
    QString email;
    QString prim; // note
    QString dolgn; // position

    // Tag 1: id, id_company, phonetype, name, phone, email, prim, dolgn;
    // end mark. A short tag is the stream's read error.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);
};

class TCompany {
public:
    TCompany();
    TCompany(const TCompany &) = delete;
    TCompany &operator=(const TCompany &) = delete;

    // ID and ID_Bank -1, the texts of tag 1 emptied, the contacts freed;
    // KPP and ID_CATEGORY keep their values.
    void Clear();
    // Nothing when there is no source; else Clear and a deep copy through
    // the organisation stream (contacts included).
    void Assign(const TCompany *source);

    // Tag 1: ID, ID_Bank, the fourteen texts from Name to RS, MFO, BankName,
    // BankCity. Tag 2: KPP, ID_CATEGORY, the contacts stream. End mark.
    void SaveToStream(TStream &stream) const;
    // Reads the tags over the record as it is (call Clear first for a fresh
    // record): the contacts read are appended, unknown tags skipped, and a
    // stream without tag 2 keeps KPP and the category. A short tag is the
    // stream's read error.
    void LoadFromStream(TStream &stream);

    // Loads the COMPANY row of that id with its bank and contacts (the
    // record cleared first); false, and the record unchanged, when there is
    // no such row. Database errors pass to the caller.
    bool LoadFromBase(int IDOrg, TIBSQL &sq);
    // Writes the COMPANY row (update or insert by ID), the BANKS row when
    // ID_Bank is above 0 and each contact (update or insert by id), each
    // statement committed (retaining). Returns true; database errors pass
    // to the caller with the rows written before committed.
    bool SaveToBase(TIBSQL &sq);
    // The statements of SaveToBase, committed after each only with commit;
    // without it the transaction of the statement is the caller's to end.
    void WriteToBase(TIBSQL &sq, bool commit);

    int ContactCount() const { return FContacts.Count(); }
    // None outside the range.
    TContact *GetContact(int index) const { return FContacts.Item(index); }
    int AddContact(std::unique_ptr<TContact> contact) { return FContacts.Add(std::move(contact)); }
    void DeleteContact(int index) { FContacts.Delete(index); }
    const TOwnedList<TContact> &Contacts() const { return FContacts; }

    int32_t ID = -1;      // COMPANY.ID; -1: not in this database
    int32_t ID_Bank = -1; // BANKS.ID; -1 or 0: none
    int32_t ID_CATEGORY = 0;
    QString Name;     // short name
    QString FullName; // printed on documents
    QString UAdr;     // legal address
    QString FAdr;     // actual address
    QString Phone;
    QString Fax;
    QString Email;
    QString Site;
    QString OKPO; // registry code
    QString INN;  // tax number
    QString SVID_NDS; // VAT certificate number
    QString RUK;  // name of the head
    QString Dolgn; // position of the head
    QString RS;   // bank account
    QString KPP;
    QString MFO; // bank code
    QString BankName;
    QString BankCity;

private:
    TOwnedList<TContact> FContacts;
};

// The kind mask of an organisations archive (a ".tmpl" file).
inline constexpr uint16_t CompanyArchiveMask = 0x0501;

// An organisations archive that cannot be read (a file cut short or
// damaged). Nothing of it has been imported.
class ECompanyArchive : public EPIRExceptions {
public:
    using EPIRExceptions::EPIRExceptions;
};

// Writes the organisations archive of every organisation of the projects
// database into the stream: tag 1 holding the mask, the translated title
// "архив организаций", the count and each organisation's stream; the end
// mark. The overload without a database uses the data module's projects
// database.
void SaveFromBaseToStreamCompanyAll(TStream &stream, TIBDatabase &db);
void SaveFromBaseToStreamCompanyAll(TStream &stream);

// Imports an organisations archive file into the projects database. False
// for a missing file or a file without a tag 1 whose mask holds every bit
// of CompanyArchiveMask (nothing written). Otherwise every organisation is
// added as a new one, so that no local organisation, bank or contact is
// ever overwritten: it takes a fresh id from GEN_COMPANY, its bank a fresh
// id from GEN_BANKS (organisations of the archive that shared a bank share
// the new one), each contact a fresh id from GEN_CONTACTS and the new
// organisation's id; a category the database does not hold becomes 0. The
// whole import is one transaction: a damaged archive (ECompanyArchive) or a
// database error (passed on) leaves the database as it was. True on
// success. The overload without a database uses the data module's.
bool LoadFromBaseCompanyAll(const QString &fileName, TIBDatabase &db);
bool LoadFromBaseCompanyAll(const QString &fileName);
