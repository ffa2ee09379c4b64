#pragma once
// The settings of the logged-in user: identity as the login established it,
// languages, autosave, the default estimating method, working folders,
// favourite price collections, start-up and view flags, a JSON bag for
// settings added later, the recent projects, and the user's defaults for new
// projects (TProjSettings, which a new project copies through
// IProjSettings).
//
// They are kept in the users database in two blobs of the user's USERS row:
// OPT (all settings, one tagged property stream) and LASTPROJ (the recent
// projects' GUIDs). The record keeps no password: the login's stored
// credential stays in memory (Pw), the record's password slot is written
// empty and skipped when read. Neither does it keep the user's token of the
// e-document service: that is a secret of the user's own, kept on this
// computer in a file that only the user can read (TUserTokenStore); a token
// found in a record written by an older version is moved there.
//
// The process-wide object (CurUser) is made at its first use with the
// defaults and lives to the end of the program; all use is on the GUI
// thread.

#include "PropJSONU.h"
#include "UClassPrint.h"
#include "UInterfaceProjSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TCollDopZatrati;
class TCollKoefficent;
class TCollNalog;
class TCollPayPF;
class TCompany;
class TIBDatabase;
class TIBSQL;
class TStream;

// The level of a user-settings record this version writes.
inline constexpr int32_t UserParamsBuild = 6;
// The group of the administrators.
inline const QString AdminGroupKey = QStringLiteral("!АДМИНИСТРАТОРЫ");
// The JSON key of the project manager's layout.
inline const QString DxManagerOptionKey = QStringLiteral("DxManagerOption");
// At most this many recent projects are stored.
inline constexpr int LastProjStored = 10;

// The user's defaults for new projects.
class TProjSettings : public IProjSettings {
public:
    // The parts, then Clear.
    TProjSettings();
    ~TProjSettings() override;
    TProjSettings(const TProjSettings &) = delete;
    TProjSettings &operator=(const TProjSettings &) = delete;

    // LangPrn 0, DigCount 0, payroll table of version 11, no additional
    // costs, the default appendix text, stage 0, VAT flags off, default
    // print options, both organisations cleared.
    void Clear();

    // IProjSettings.
    void set_DigCount(uint8_t value) override { DigCount = value; }
    uint8_t get_DigCount() override { return DigCount; }
    void set_DigCountKoef(uint8_t value) override { DigCountKoef = value; }
    uint8_t get_DigCountKoef() override { return DigCountKoef; }
    void set_IsDigCountKoef(bool value) override { IsDigCountKoef = value; }
    bool get_IsDigCountKoef() override { return IsDigCountKoef; }
    void set_LangPrn(int value) override { LangPrn = value; }
    int get_LangPrn() override { return LangPrn; }
    void set_PrnOpt(const TCollPrintDoc *value) override;
    TCollPrintDoc *get_PrnOpt() override { return PrintOpt.get(); }
    void set_Nalog(const TCollNalog *value) override;
    TCollNalog *get_Nalog() override { return Nalogs.get(); }
    void set_DopZat(const TCollDopZatrati *value) override;
    TCollDopZatrati *get_DopZat() override { return DopZat.get(); }
    void set_KoefVZ(const TCollKoefficent *value) override;
    TCollKoefficent *get_KoefVZ() override { return KoefVZ.get(); }
    void set_FSS(const TCollPayPF *value) override;
    TCollPayPF *get_FSS() override { return FSS.get(); }
    void set_KoefIndexDiscr(const QString &) override {}
    QString get_KoefIndexDiscr() override { return QString(); }
    // The organisations: the getters give the owned records, the setters
    // copy into them.
    void set_PodryadComp(const TCompany *value) override;
    TCompany *get_PodryadComp() override { return PodryadComp.get(); }
    void set_ZakazComp(const TCompany *value) override;
    TCompany *get_ZakazComp() override { return ZakazComp.get(); }
    void set_NumZak(const QString &) override {}
    QString get_NumZak() override { return QString(); }
    void set_AdresObj(const QString &) override {}
    QString get_AdresObj() override { return QString(); }
    // The stage id of the Russian or Ukrainian stage name.
    void set_StadSmeta(int lang, const QString &name) override;
    // The Russian stage name, whatever language is asked.
    QString get_StadSmeta(int lang) override;
    int get_StadSmetaID() override { return Stad; }
    void set_Prilog(const QString &value) override { Prilog = value; }
    QString get_Prilog() override { return Prilog; }
    bool get_IsNotNDSObjectArr(int index) override { return IsNotNDSObject.Get(index); }
    void set_IsNotNDSObjectArr(int index, bool value) override { IsNotNDSObject.Set(index, value); }
    // The VAT flags, appendix text, stage, print language, decimals, print
    // options, taxes, additional costs, coefficients (followed from the
    // source's list with their values), payroll table and organisations.
    void AssignFromIps(IProjSettings *source) override;
    // Every default built-in: Clear, no index coefficients, no rounding of
    // the coefficients, print language 1, the built-in tax variants with
    // the active one's lines as additional costs.
    void DefaultReset() override;
    void DefaultKoefVZ() override {}

    // The project-defaults record: tags 1-8 and 1000, end marker. The
    // token's slot (tag 8) is written empty.
    void SaveToStream(TStream &stream) const;
    // Tags in any order, unknown ones skipped; tag 2 also takes the
    // current tax variant's lines as additional costs. A non-empty token in
    // tag 8 (an older record) is taken into VchasnoToken.
    void LoadFromStream(TStream &stream);

    uint8_t DigCount = 0;
    uint8_t DigCountKoef = 0;
    bool IsDigCountKoef = false;
    std::unique_ptr<TCollPrintDoc> PrintOpt;
    std::unique_ptr<TCollNalog> Nalogs;
    int32_t LangPrn = 0;
    std::unique_ptr<TCollDopZatrati> DopZat;
    std::unique_ptr<TCollKoefficent> KoefVZ;
    std::unique_ptr<TCollPayPF> FSS;
    // The contractor (design organisation) and the customer.
    std::unique_ptr<TCompany> PodryadComp;
    std::unique_ptr<TCompany> ZakazComp;
    int32_t Stad = 0;
    QString Prilog;
    TNotNDSObjectFlags IsNotNDSObject;
    // The user's access token of the e-document service; memory only.
    QString VchasnoToken;
};

// One recent project.
class TLastProj {
public:
    void Assign(const TLastProj &source) { *this = source; }

    QString Num;
    QString Name;
    QString Guid;
    QString Shifr;
    QString Ownername;
    int32_t CodePar = 0;
    QDateTime CreateDAte;
    QDateTime EditDate;
};

// The recent projects, index 0 the most recent; unbounded in memory.
class TCollLastProj {
public:
    int Count() const { return static_cast<int>(FItem.size()); }
    // None outside the list.
    TLastProj *Item(int index) const;

    // An unlisted GUID becomes a new entry at index 0; a listed one moves to
    // index 0 unchanged.
    void AddLastProj(const QString &guid, const QString &num, const QString &name, const QDateTime &editDate);
    // An unlisted GUID is appended; a listed entry takes the number, name and
    // edit date in place.
    void AddLastProjInTheEnd(const QString &guid, const QString &num, const QString &name, const QDateTime &editDate);
    // A copy of the entry, as above.
    void AddLastProjInTheEnd(const TLastProj &entry);
    // Ignored outside the list.
    void DelLastProj(int index);
    // Newest edit date first.
    void SortByDateEdit();
    // -1 when absent; exact comparison.
    int GetProjIndexByGuid(const QString &guid) const;
    // The entries whose edit day lies from start - daysPass - countDays to
    // start - daysPass, in list order.
    std::unique_ptr<TCollLastProj> GetListBetweenDays(int daysPass, int countDays, const QDate &startDate) const;
    // Group 0 today, 1 yesterday, 2 a week ago (2-14 days), 3 more than two
    // weeks (15-30), 4 more than a month (30-395), 5 more than a year
    // (366-4016); none for other groups.
    std::unique_ptr<TCollLastProj> GetListGroupDays(int group, const QDate &today) const;
    void Clear() { FItem.clear(); }
    void Assign(const TCollLastProj &source);

private:
    void QuickSort(int lo, int hi);
    std::vector<std::unique_ptr<TLastProj>> FItem;
};

class TUserParams {
public:
    TUserParams();
    TUserParams(const TUserParams &) = delete;
    TUserParams &operator=(const TUserParams &) = delete;

    // The defaults; the user's code, key and group and the recent projects
    // stay; the favourites are emptied.
    void Clear();

    // The USERS.OPT record.
    void SaveToStream(TStream &stream) const;
    // Nothing from an empty stream. A record below the current level is
    // brought up to it. A record cut short raises the stream's read error.
    void LoadFromStream(TStream &stream);

    // OPT of the USERS row of UCode := the record (committed retaining);
    // the token goes to this computer's store of the user.
    void SaveToBase(TIBDatabase &usersDb);
    // OPT and UCODE of the USERS row of UserGui; the token from this
    // computer's store (a token still in the record is moved there and the
    // record saved without it). Database errors pass to the caller.
    void LoadFromBase(TIBDatabase &usersDb);
    // USERS.LASTPROJ: the count (at most 10) and the GUIDs of the first
    // entries.
    void SaveToBaseLastProj(TIBDatabase &usersDb);
    // The stored GUIDs, each completed from its live PROJECTS row (through
    // the projects statement); projects deleted or gone are dropped.
    void LoadFromBaseLastProj(TIBDatabase &usersDb, TIBSQL &projectsQuery);

    // The four folders take the given values; a backup, archive or export
    // folder that is empty or missing becomes "Борвіна/Recycled",
    // "Борвіна/Archiv" or "Борвіна/Export" under the documents folder, an
    // empty templates folder "client/Shablon" under the program folder;
    // each is created. True when any folder was replaced (the caller then
    // saves the settings).
    bool SetApplicationPath1(const QString &programFolder, const QString &documentsFolder, const QString &exportDir,
                             const QString &archive, const QString &backup, const QString &templates);
    // Sorts the favourites by the full form of their basis codes and
    // rewrites each as "<short code> : <title>"; FavSbornikSort becomes
    // true.
    void SortFavSborniki();

    bool IsAdmin() const { return ParentId == AdminGroupKey; }
    QString DxManagerOption() const;
    void SetDxManagerOption(const QString &value);
    TPropJSON &PropJson() const { return *FPropJson; }

    QString Name;
    // The stored credential as the login read it; memory only.
    QString Pw;
    int32_t UCode = 0;
    QString UserGui;
    std::unique_ptr<TProjSettings> ps;
    QString ParentId;
    int32_t LangPrn = 1;
    int32_t LangInterface = 0;
    int32_t AutoSaveInterval = 5;
    bool AutoSaveEnabled = true;
    bool ShowBandVidZatrat = true;
    bool OpenManagerProjAfterOpen = false;
    TCollLastProj LastProj;
    uint8_t TypeSmetaDefault = 5;
    QString FolderShabloniDopZat;
    QString FolderArhiv;
    QString FolderRezerv;
    QString FolderExport;
    QString FileNameShablonDef;
    // "<short code> : <title>" per favourite collection.
    QStringList FavoriteSbornki;
    bool FavSbornikSort = false;
    // The defaults are those of this version: a new user's record is of the
    // current level, so that the next load does not "bring it up" and reset
    // what the user chose in the first session.
    int32_t Build = UserParamsBuild;
    int32_t LangNormBase = 1;
    bool fl_ShowStartScreen = true;
    bool fl_EasyLogin = true;
    bool fl_LoadRssNews = false;
    bool fl_ShowBasisSum = true;
    bool fl_IziskChapters = true;
    bool fl_ShowDopzat = true;

private:
    // The level steps of an older record.
    void Migrate();
    std::unique_ptr<TPropJSON> FPropJson;
};

// This computer's store of the users' e-document tokens: one file in the
// user's configuration folder that only the owner may read or write.
class TUserTokenStore {
public:
    // $XDG_CONFIG_HOME/borvina/tokens.ini (~/.config when unset).
    static QString FileName();
    // The token of the program user; empty when none.
    static QString Read(const QString &userKey);
    // Stores (an empty token removes it); false when the file cannot be
    // written.
    static bool Write(const QString &userKey, const QString &token);
};

// The process-wide settings of the logged-in user (CurUser), made with the
// defaults at their first use.
TUserParams &CurUser();
