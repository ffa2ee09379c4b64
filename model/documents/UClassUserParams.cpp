/*
 * Holds one user's settings, the project defaults that go with them and a list of recent projects,
 * and carries them to and from the USERS table as blobs. Settings travel as tagged records, with
 * the project settings nested as a record stream of their own inside the user's. LoadFromBase
 * finds the row by UserGui and fills UCode, the key that both saves write under, so a load comes
 * before a save. Once a record is read, Migrate lifts older builds to the current one. The token
 * goes another way: into an ini file on this computer, with its slot in the blob left empty.
 */
#include "UClassUserParams.h"

#include "IBSQL.h"
#include "IniFile.h"
#include "UClassCompany.h"
#include "UClassKoefficent.h"
#include "UClassNalog.h"
#include "UClassObosnovVEZ.h"
#include "UClassPayPF.h"
#include "UClassTypeAndConst.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The legal version of the payroll table that new settings take.
constexpr int PayPFVersion = 11;
// The kinds of print options the level steps touch.
constexpr int PrintKindLabour = 2;
constexpr int PrintKindContractPrice = 4;

QString DefaultPrilog()
{
    // A form to be filled in by hand: runs of 17, 6, 4 and 14 underscores stand for the blanks,
    // with the run of 4 in quotes.
    return QStringLiteral(" ") + QString(17, QLatin1Char('_')) + QStringLiteral(" № ") + QString(6, QLatin1Char('_')) +
           QStringLiteral(" \"") + QString(4, QLatin1Char('_')) + QStringLiteral("\" ") +
           QString(14, QLatin1Char('_')) + QStringLiteral(" ");
}

// The favourites' text: every line followed by CR LF, Windows-1251.
QByteArray LinesToText(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += ToWin1251(line) + QByteArrayLiteral("\r\n");
    return text;
}

QStringList TextToLines(const QByteArray &bytes)
{
    // CR LF must be folded to LF before lone CRs are, or each CR LF would count as two breaks. The
    // text "a CR LF b CR LF" splits into "a", "b" and "", and the last piece goes because it only
    // follows the final line end. Empty bytes split into one empty piece, which is dropped too, so
    // an empty list survives a save and a load as an empty list.
    QString text = FromWin1251(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The tagged records of a stream: calls `take` with each tag and payload up
// to the end marker.
template <typename Take>
void ReadProperties(TStream &stream, Take take)
{
    // One payload object serves every record, so `take` must read what it needs before it returns
    // and keep no reference to it.
    TMemoryStream payload;
    for (uint16_t tag = GetPropertyS(stream, payload); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, payload))
        take(tag, payload);
}

// The active variant's lines as the additional costs; nothing when none is
// active.
void TakeActiveLines(const TCollNalog &nalogs, TCollDopZatrati &dopZat)
{
    if (const TNalog *active = nalogs.GetItem(nalogs.GetCurrentIndex()))
        dopZat.Assign(active->CollDZ);
}

// A folder setting, or its default when it is empty or names no folder;
// true when the default was taken. The folder is made either way.
bool EnsureFolder(QString &folder, const QString &fallback, bool onlyWhenEmpty)
{
    // With onlyWhenEmpty set, a path that does not exist yet is kept and created below; without
    // it, such a path is given up for the fallback.
    const bool replace = folder.isEmpty() || (!onlyWhenEmpty && !QFileInfo(folder).isDir());
    if (replace)
        folder = fallback;
    QDir().mkpath(folder);
    return replace;
}

QString WithSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A user key as an ini key: blanks, "=" and brackets can be in a key.
QString TokenKey(const QString &userKey) { return QString::fromLatin1(userKey.toUtf8().toHex()); }

// One blob of the user's USERS row (OPT or LASTPROJ, fixed names) written by
// the user's code, committed retaining.
// The user may be logged in on several computers at once, each storing its
// own column of the row at the same moment: the write waits for the other's
// and runs again after it, so that neither login fails nor loses the other's
// column.
void StoreUsersBlob(TIBDatabase &usersDb, const QString &column, const QByteArray &bytes, int32_t ucode)
{
    // The body can run more than once, so it builds its query afresh from the captured arguments
    // and changes nothing outside the transaction.
    WriteRetryingConflicts(usersDb, [&](TIBTransaction &transaction) {
        TIBSQL q(usersDb, transaction);
        // A column name cannot be a bound parameter, so it is put into the text; that is why only
        // fixed names may be passed here.
        q.SetSQL(QStringLiteral("UPDATE USERS SET %1 = :BLOB WHERE UCODE = :UCODE").arg(column));
        q.ParamByName(QStringLiteral("BLOB")).SetBytes(bytes);
        q.ParamByName(QStringLiteral("UCODE")).SetInteger(ucode);
        q.ExecQuery();
        q.Close();
    });
}

const QString TokenSection = QStringLiteral("Vchasno");
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A mask to test with: any of these bits set means that someone other than the owner can reach the
// file.
constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

// ---------------------------------------------------------------------------
// TProjSettings

TProjSettings::TProjSettings()
    : PrintOpt(std::make_unique<TCollPrintDoc>()), Nalogs(std::make_unique<TCollNalog>()),
      DopZat(std::make_unique<TCollDopZatrati>()), KoefVZ(std::make_unique<TCollKoefficent>(QStringLiteral("К"))),
      FSS(std::make_unique<TCollPayPF>()), PodryadComp(std::make_unique<TCompany>()),
      ZakazComp(std::make_unique<TCompany>())
{
    // Clear works through the owned collections, so each must already have been made in the
    // initialiser list.
    Clear();
}

TProjSettings::~TProjSettings() = default;

// Blanks the settings but leaves Nalogs, KoefVZ and VchasnoToken as they are. DefaultReset builds
// on this and handles the first two itself; the token is cleared by TUserParams.
void TProjSettings::Clear()
{
    LangPrn = 0;
    DigCount = 0;
    FSS->Init(PayPFVersion);
    DopZat->Clear();
    Prilog = DefaultPrilog();
    Stad = 0;
    IsNotNDSObject.Clear();
    PrintOpt->Clear();
    PodryadComp->Clear();
    ZakazComp->Clear();
}

// The setters copy into the object already owned and never take over the pointer, so the caller
// keeps its own. Here a null or the object itself changes nothing.
void TProjSettings::set_PrnOpt(const TCollPrintDoc *value)
{
    if (value && value != PrintOpt.get())
        PrintOpt->Assign(*value);
}

void TProjSettings::set_Nalog(const TCollNalog *value)
{
    if (value && value != Nalogs.get())
        Nalogs->AssignFrom(*value);
}

void TProjSettings::set_DopZat(const TCollDopZatrati *value)
{
    if (value && value != DopZat.get())
        DopZat->Assign(*value);
}

void TProjSettings::set_KoefVZ(const TCollKoefficent *value)
{
    if (value && value != KoefVZ.get())
        KoefVZ->AssignKoefFromParent(value, -1, true);
}

void TProjSettings::set_FSS(const TCollPayPF *value)
{
    if (value && value != FSS.get())
        FSS->AssignFrom(*value);
}

// Unlike the collection setters, this one and set_ZakazComp pass a null on to Assign instead of
// ignoring it.
void TProjSettings::set_PodryadComp(const TCompany *value)
{
    if (value != PodryadComp.get())
        PodryadComp->Assign(value);
}

void TProjSettings::set_ZakazComp(const TCompany *value)
{
    if (value != ZakazComp.get())
        ZakazComp->Assign(value);
}

// The index argument is ignored. Only the number found for the name is kept, and get_StadSmeta
// turns it back into a name.
void TProjSettings::set_StadSmeta(int, const QString &name) { Stad = GetStadiyaVal(name); }

QString TProjSettings::get_StadSmeta(int) { return GetStadiyaName(Stad, 0); }

// Copies through the interface, so the source may be any implementation of it. VchasnoToken,
// DigCountKoef and IsDigCountKoef are not copied and keep their values here.
void TProjSettings::AssignFromIps(IProjSettings *source)
{
    if (!source || source == this)
        return;
    for (int i = 0; i < NotNDSObjectCount; ++i)
        IsNotNDSObject.Set(i, source->get_IsNotNDSObjectArr(i));
    Prilog = source->get_Prilog();
    Stad = source->get_StadSmetaID();
    LangPrn = source->get_LangPrn();
    DigCount = source->get_DigCount();
    set_PrnOpt(source->get_PrnOpt());
    set_Nalog(source->get_Nalog());
    // The additional costs are copied on their own, because set_Nalog does not refresh them from
    // the active variant.
    set_DopZat(source->get_DopZat());
    set_KoefVZ(source->get_KoefVZ());
    set_FSS(source->get_FSS());
    set_PodryadComp(source->get_PodryadComp());
    set_ZakazComp(source->get_ZakazComp());
}

void TProjSettings::DefaultReset()
{
    // Every default starts from the built-in one: at a change of user
    // nothing of the user before may reach the next one, or be saved into
    // that user's row.
    Clear();
    KoefVZ->Clear();
    DigCountKoef = 0;
    IsDigCountKoef = false;
    // Clear has set 0; the default for a user is 1.
    LangPrn = 1;
    Nalogs->Init();
    // TakeActiveLines does nothing when no variant is active, so the list is emptied first. Init
    // has to come before both, since the lines are taken from the variants it sets up.
    DopZat->Clear();
    TakeActiveLines(*Nalogs, *DopZat);
    FSS->Init(PayPFVersion);
}

// Values gather in the payload and Put closes them as one record under its tag. Within a record
// they carry no names, so their order and width must match LoadFromStream: tag 1, for instance, is
// one byte for DigCount and then a 32-bit LangPrn. New data is best given a new tag, as a reader
// skips tags it does not know. DopZat is not written, since loading tag 2 takes it from the active
// variant.
void TProjSettings::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteByte(DigCount);
    p.WriteInt32(LangPrn);
    w.Put(1);
    Nalogs->SaveToStream(p);
    w.Put(2);
    KoefVZ->SaveToStream(p);
    w.Put(3);
    FSS->SaveToStream(p);
    w.Put(4);
    PodryadComp->SaveToStream(p);
    ZakazComp->SaveToStream(p);
    w.Put(5);
    p.WriteInt32(Stad);
    StrToStream(p, Prilog);
    w.Put(6);
    for (int i = 0; i < NotNDSObjectCount; ++i)
        p.WriteBool(IsNotNDSObject.Get(i));
    w.Put(7);
    // The token's slot stays in the layout, always empty: the token is kept
    // on this computer only.
    w.PutStr(8, QString());
    PrintOpt->SaveToStream(p);
    w.Put(1000);
    w.End();
}

// A tag missing from the stream leaves its fields as they were, so the caller resets the object
// first if old values must not show through.
void TProjSettings::LoadFromStream(TStream &stream)
{
    ReadProperties(stream, [this](uint16_t tag, TMemoryStream &p) {
        switch (tag) {
        case 1:
            DigCount = p.ReadByte();
            LangPrn = p.ReadInt32();
            break;
        case 2: {
            Nalogs->LoadFromStream(p);
            TakeActiveLines(*Nalogs, *DopZat);
            break;
        }
        case 3:
            KoefVZ->LoadFromStream(p);
            break;
        case 4:
            FSS->LoadFromStream(p);
            break;
        case 5:
            PodryadComp->Clear();
            PodryadComp->LoadFromStream(p);
            ZakazComp->Clear();
            ZakazComp->LoadFromStream(p);
            break;
        case 6:
            Stad = p.ReadInt32();
            Prilog = StrFromStream(p);
            break;
        case 7:
            for (int i = 0; i < NotNDSObjectCount; ++i)
                IsNotNDSObject.Set(i, p.ReadBool());
            break;
        case 8: {
            // Records written by SaveToStream hold an empty string here, which must not wipe a
            // token already in memory. A text that is not empty comes from an older record, and
            // LoadFromBase moves it to the local store.
            const QString token = StrFromStream(p);
            if (!token.isEmpty())
                VchasnoToken = token;
            break;
        }
        case 1000:
            PrintOpt->LoadFromStream(p);
            break;
        default:
            break;
        }
    });
}

// ---------------------------------------------------------------------------
// TCollLastProj

TLastProj *TCollLastProj::Item(int index) const
{
    return index >= 0 && index < Count() ? FItem[size_t(index)].get() : nullptr;
}

// A linear search with an exact, case-sensitive match; -1 when the GUID is not in the list.
int TCollLastProj::GetProjIndexByGuid(const QString &guid) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItem[size_t(i)]->Guid == guid)
            return i;
    return -1;
}

// Puts a project at the head of the list. For a GUID already listed only the position changes, and
// the number, name and date passed in are not used.
void TCollLastProj::AddLastProj(const QString &guid, const QString &num, const QString &name,
                                const QDateTime &editDate)
{
    const int at = GetProjIndexByGuid(guid);
    if (at >= 0) {
        // Moves one entry to the front and keeps the order of the rest: with [A, B, C] and at = 2
        // the result is [C, A, B].
        std::rotate(FItem.begin(), FItem.begin() + at, FItem.begin() + at + 1);
        return;
    }
    auto entry = std::make_unique<TLastProj>();
    entry->Guid = guid;
    entry->Num = num;
    entry->Name = name;
    entry->EditDate = editDate;
    FItem.insert(FItem.begin(), std::move(entry));
}

// A GUID already listed keeps its place and gets the new number, name and date; its other fields
// stay. A new one goes to the end, so adding in stored order keeps that order and repeated GUIDs
// merge.
void TCollLastProj::AddLastProjInTheEnd(const QString &guid, const QString &num, const QString &name,
                                        const QDateTime &editDate)
{
    TLastProj entry;
    entry.Guid = guid;
    entry.Num = num;
    entry.Name = name;
    entry.EditDate = editDate;
    const int at = GetProjIndexByGuid(guid);
    if (at < 0) {
        FItem.push_back(std::make_unique<TLastProj>(entry));
        return;
    }
    TLastProj &old = *FItem[size_t(at)];
    old.Num = num;
    old.Name = name;
    old.EditDate = editDate;
}

void TCollLastProj::AddLastProjInTheEnd(const TLastProj &entry)
{
    const int at = GetProjIndexByGuid(entry.Guid);
    if (at < 0) {
        // A new entry is copied whole, including the fields that the update below does not touch.
        FItem.push_back(std::make_unique<TLastProj>(entry));
        return;
    }
    TLastProj &old = *FItem[size_t(at)];
    old.Num = entry.Num;
    old.Name = entry.Name;
    old.EditDate = entry.EditDate;
}

void TCollLastProj::DelLastProj(int index)
{
    if (index >= 0 && index < Count())
        FItem.erase(FItem.begin() + index);
}

// Sorts the closed range lo..hi in place by swapping the owning pointers; entries with equal dates
// may change their order. It recurses into the left part and loops on the right one. Days 1, 3, 2
// take 3 as the pivot and become 3, 1, 2; the loop then goes on with the last two and gives 3, 2,
// 1.
void TCollLastProj::QuickSort(int lo, int hi)
{
    // Partitioning around the middle element, newest first.
    while (lo < hi) {
        int i = lo;
        int j = hi;
        const QDateTime pivot = FItem[size_t((lo + hi) / 2)]->EditDate;
        do {
            // Both comparisons are strict, so each scan stops at an entry equal to the pivot and
            // cannot run out of the range.
            while (FItem[size_t(i)]->EditDate > pivot)
                ++i;
            while (FItem[size_t(j)]->EditDate < pivot)
                --j;
            if (i <= j) {
                std::swap(FItem[size_t(i)], FItem[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (lo < j)
            QuickSort(lo, j);
        lo = i;
    }
}

void TCollLastProj::SortByDateEdit()
{
    if (Count() > 1)
        QuickSort(0, Count() - 1);
}

// Returns a new list with copies of the entries edited from daysPass + countDays days before
// startDate up to daysPass days before it, both ends included. Entries without a valid date are
// left out, and the order is kept.
std::unique_ptr<TCollLastProj> TCollLastProj::GetListBetweenDays(int daysPass, int countDays,
                                                                 const QDate &startDate) const
{
    auto list = std::make_unique<TCollLastProj>();
    const QDate from = startDate.addDays(-daysPass - countDays);
    const QDate to = startDate.addDays(-daysPass);
    for (const auto &entry : FItem) {
        const QDate day = entry->EditDate.date();
        if (day.isValid() && day >= from && day <= to)
            list->FItem.push_back(std::make_unique<TLastProj>(*entry));
    }
    return list;
}

std::unique_ptr<TCollLastProj> TCollLastProj::GetListGroupDays(int group, const QDate &today) const
{
    // Each pair is the distance in days to the newest day of the group and the number of days it
    // reaches further back. Group 2, {2, 12}, seen from 20 June covers 6 to 18 June; group 0 is
    // today alone.
    static constexpr int Groups[6][2] = {{0, 0}, {1, 0}, {2, 12}, {15, 15}, {30, 365}, {366, 3650}};
    if (group < 0 || group > 5)
        return std::make_unique<TCollLastProj>();
    return GetListBetweenDays(Groups[group][0], Groups[group][1], today);
}

void TCollLastProj::Assign(const TCollLastProj &source)
{
    // Without this check Clear would empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    for (const auto &entry : source.FItem)
        FItem.push_back(std::make_unique<TLastProj>(*entry));
}

// ---------------------------------------------------------------------------
// TUserParams

TUserParams::TUserParams() : ps(std::make_unique<TProjSettings>()), FPropJson(std::make_unique<TPropJSON>())
{
    // Clear calls into ps, so ps has to exist by now.
    Clear();
}

// Returns the settings to their defaults, so that nothing of the previous user stays, the token
// included. UserGui, UCode and LastProj are not touched.
void TUserParams::Clear()
{
    FPropJson = std::make_unique<TPropJSON>();
    Name.clear();
    Pw.clear();
    LangPrn = 1;
    LangInterface = 0;
    AutoSaveInterval = 5;
    AutoSaveEnabled = true;
    ShowBandVidZatrat = true;
    OpenManagerProjAfterOpen = false;
    TypeSmetaDefault = 5;
    FolderShabloniDopZat.clear();
    FolderArhiv.clear();
    FolderRezerv.clear();
    FolderExport.clear();
    FileNameShablonDef.clear();
    FavoriteSbornki.clear();
    FavSbornikSort = false;
    // Fresh settings are current by definition, so Migrate has nothing to do for them.
    Build = UserParamsBuild;
    LangNormBase = 1;
    fl_ShowStartScreen = true;
    fl_EasyLogin = true;
    fl_LoadRssNews = false;
    fl_ShowBasisSum = true;
    fl_IziskChapters = true;
    fl_ShowDopzat = true;
    ps->VchasnoToken.clear();
    ps->DefaultReset();
}

QString TUserParams::DxManagerOption() const { return FPropJson->ValueStr(DxManagerOptionKey); }

void TUserParams::SetDxManagerOption(const QString &value) { FPropJson->Add(DxManagerOptionKey, value); }

void TUserParams::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    StrToStream(p, Name);
    // Written empty to hold its place: the fields after it are found by order alone.
    StrToStream(p, QString()); // the password slot
    p.WriteInt32(Build);
    p.WriteInt32(LangPrn);
    p.WriteInt32(LangInterface);
    p.WriteInt32(AutoSaveInterval);
    p.WriteBool(ShowBandVidZatrat);
    for (const QString *folder : {&FolderShabloniDopZat, &FolderArhiv, &FolderRezerv, &FolderExport,
                                  &FileNameShablonDef})
        StrToStream(p, *folder);
    w.Put(1);
    const QByteArray favourites = LinesToText(FavoriteSbornki);
    p.WriteBuffer(favourites.constData(), favourites.size());
    w.Put(2);
    w.PutBool(3, FavSbornikSort);
    w.PutBool(4, OpenManagerProjAfterOpen);
    w.PutInt32(5, LangNormBase);
    p.WriteBool(fl_ShowStartScreen);
    p.WriteBool(fl_EasyLogin);
    w.Put(6);
    w.PutBool(7, fl_LoadRssNews);
    p.WriteBool(fl_ShowBasisSum);
    p.WriteBool(fl_IziskChapters);
    p.WriteBool(fl_ShowDopzat);
    w.Put(8);
    w.PutBool(9, AutoSaveEnabled);
    w.PutInt32(10, TypeSmetaDefault);
    FPropJson->SaveToStream(p);
    w.Put(11);
    // The project settings write a complete stream with its own tags and end marker, which becomes
    // the payload of this one record. Their tags therefore cannot clash with those used here.
    ps->SaveToStream(p);
    w.Put(1000);
    w.End();
}

void TUserParams::LoadFromStream(TStream &stream)
{
    // An empty record, as for a user who has saved nothing yet, leaves the current values alone
    // and skips Migrate.
    if (stream.Remaining() <= 0)
        return;
    ReadProperties(stream, [this](uint16_t tag, TMemoryStream &p) {
        switch (tag) {
        case 1: {
            const QString name = StrFromStream(p);
            // An empty stored name does not replace the one in memory.
            if (!name.isEmpty())
                Name = name;
            // Has to be read although the value is dropped, or Build and all that follows would be
            // read from the wrong place.
            StrFromStream(p); // the password slot
            Build = p.ReadInt32();
            LangPrn = p.ReadInt32();
            LangInterface = p.ReadInt32();
            AutoSaveInterval = p.ReadInt32();
            ShowBandVidZatrat = p.ReadBool();
            for (QString *folder : {&FolderShabloniDopZat, &FolderArhiv, &FolderRezerv, &FolderExport,
                                    &FileNameShablonDef})
                *folder = StrFromStream(p);
            break;
        }
        case 2:
            FavoriteSbornki = TextToLines(p.Bytes());
            break;
        case 3:
            FavSbornikSort = p.ReadBool();
            break;
        case 4:
            OpenManagerProjAfterOpen = p.ReadBool();
            break;
        case 5:
            LangNormBase = p.ReadInt32();
            break;
        case 6:
            fl_ShowStartScreen = p.ReadBool();
            fl_EasyLogin = p.ReadBool();
            break;
        case 7:
            fl_LoadRssNews = p.ReadBool();
            break;
        case 8:
            fl_ShowBasisSum = p.ReadBool();
            fl_IziskChapters = p.ReadBool();
            fl_ShowDopzat = p.ReadBool();
            break;
        case 9:
            AutoSaveEnabled = p.ReadBool();
            break;
        case 10:
            TypeSmetaDefault = uint8_t(p.ReadInt32());
            break;
        case 11:
            FPropJson->LoadFromStream(p);
            break;
        case 1000: {
            ps->LoadFromStream(p);
            // The tax variants are always the built-in ones of this version;
            // the record keeps only which of them is active.
            TCollNalog &nalogs = *ps->Nalogs;
            // Taken before Init rebuilds the variants and set again afterwards. The nested load
            // has already filled DopZat from the stored variant, so it is filled once more from
            // the built-in one; with no active variant it stays as it is.
            const int active = nalogs.GetActiveIndex();
            nalogs.Init();
            nalogs.SetCurrentIndex(active);
            if (active >= 0)
                TakeActiveLines(nalogs, *ps->DopZat);
            break;
        }
        default:
            break;
        }
    });
    // Has to wait for all the records: Build comes with tag 1, while the print options it changes
    // come with tag 1000 and would overwrite its work.
    Migrate();
}

// Climbs one build at a time, so a later step can override an earlier one: from 3 on,
// TypeSmetaDefault becomes 3, then 4, then 5 as Build reaches 6. A record already at
// UserParamsBuild is left alone.
void TUserParams::Migrate()
{
    TCollPrintDoc &print = *ps->PrintOpt;
    // Raising UserParamsBuild calls for a new case for the build before it. Without one, that
    // build would fall to the default branch, go back to 2 and climb again without end.
    while (Build < UserParamsBuild) {
        switch (Build) {
        case 2:
            print.Item(PrintKindContractPrice)->IsPrintDCCalc = true;
            Build = 3;
            break;
        case 3:
            TypeSmetaDefault = 3;
            print.Item(PrintKindLabour)->IsPrint3P_Details = false;
            Build = 4;
            break;
        case 4:
            TypeSmetaDefault = 4;
            print.Item(PrintKindLabour)->IsPrint3P_Details = false;
            Build = 5;
            break;
        case 5:
            TypeSmetaDefault = 5;
            Build = 6;
            break;
        default: // below 2
            TypeSmetaDefault = 2;
            print.Item(PrintKindContractPrice)->IsPrintDCCalc = true;
            print.Clear();
            Build = 2;
            break;
        }
    }
}

void TUserParams::SaveToBase(TIBDatabase &usersDb)
{
    // The token goes to the local store first, because SaveToStream leaves it out of the record.
    TUserTokenStore::Write(UserGui, ps->VchasnoToken);
    TMemoryStream record;
    SaveToStream(record);
    StoreUsersBlob(usersDb, QStringLiteral("OPT"), record.Bytes(), UCode);
}

void TUserParams::LoadFromBase(TIBDatabase &usersDb)
{
    TIBSQL q(usersDb);
    q.SetSQL(QStringLiteral("SELECT OPT, UCODE FROM USERS WHERE NAMEU = :NAMEU"));
    q.ParamByName(QStringLiteral("NAMEU")).SetString(UserGui);
    q.ExecQuery();
    // No row for this user: the settings and UCode stay as they were.
    if (q.Eof()) {
        q.Close();
        return;
    }
    TMemoryStream record(q.Fields(0).AsBytes());
    UCode = q.Fields(1).AsInteger();
    q.Close();
    // Cleared so that a token found after the load can only have come from the record itself.
    // Otherwise the previous value would look like one still kept in the database.
    ps->VchasnoToken.clear();
    LoadFromStream(record);
    if (!ps->VchasnoToken.isEmpty()) {
        // An older record still carries the token: it moves to this
        // computer's store and leaves the shared database.
        if (TUserTokenStore::Write(UserGui, ps->VchasnoToken))
            SaveToBase(usersDb);
    } else {
        ps->VchasnoToken = TUserTokenStore::Read(UserGui);
    }
}

// Stores a count and then the GUIDs from the head of the list, at most LastProjStored of them.
// Names and dates are left out, as LoadFromBaseLastProj reads them from PROJECTS again.
void TUserParams::SaveToBaseLastProj(TIBDatabase &usersDb)
{
    TMemoryStream blob;
    const int n = std::min(LastProj.Count(), LastProjStored);
    blob.WriteInt32(n);
    for (int i = 0; i < n; ++i)
        StrToStream(blob, LastProj.Item(i)->Guid);
    StoreUsersBlob(usersDb, QStringLiteral("LASTPROJ"), blob.Bytes(), UCode);
}

// Rebuilds the list in two passes: first the GUIDs in stored order, then their details from
// PROJECTS through the caller's query. Projects not found there, or marked as deleted, drop out of
// the list in memory; the stored blob changes only at the next save.
void TUserParams::LoadFromBaseLastProj(TIBDatabase &usersDb, TIBSQL &projectsQuery)
{
    LastProj.Clear();
    TIBSQL q(usersDb);
    q.SetSQL(QStringLiteral("SELECT LASTPROJ FROM USERS WHERE NAMEU = :NAMEU"));
    q.ParamByName(QStringLiteral("NAMEU")).SetString(UserGui);
    q.ExecQuery();
    const QByteArray bytes = q.Eof() ? QByteArray() : q.Fields(0).AsBytes();
    q.Close();
    if (bytes.isEmpty())
        return;
    TMemoryStream blob(bytes);
    // Each GUID takes at least its 2-byte length.
    const int32_t n = ReadListCount(blob, 2);
    for (int32_t i = 0; i < n; ++i)
        LastProj.AddLastProjInTheEnd(StrFromStream(blob), QString(), QString(), QDateTime());

    projectsQuery.Close();
    projectsQuery.SetSQL(QStringLiteral("select NUM, NAME, EDITDATE, SHIFR, CREATEDATE, OWNERNAME, CODEPAR from "
                                        "PROJECTS where GUID = :GUID and ISDEL = 0"));
    // Runs backwards because deleting shifts the later entries down. With [A, B, C] and B gone, C
    // is done already and A still has index 0.
    for (int i = LastProj.Count() - 1; i >= 0; --i) {
        TLastProj &entry = *LastProj.Item(i);
        projectsQuery.ParamByName(QStringLiteral("GUID")).SetString(entry.Guid);
        projectsQuery.ExecQuery();
        if (projectsQuery.Eof()) {
            projectsQuery.Close();
            LastProj.DelLastProj(i);
            continue;
        }
        entry.Num = QString::number(projectsQuery.Fields(0).AsInteger());
        entry.Name = projectsQuery.Fields(1).AsString();
        entry.EditDate = projectsQuery.Fields(2).AsDateTime();
        entry.Shifr = projectsQuery.Fields(3).AsString();
        entry.CreateDAte = projectsQuery.Fields(4).AsDateTime();
        entry.Ownername = projectsQuery.Fields(5).AsString();
        entry.CodePar = projectsQuery.Fields(6).AsInteger();
        projectsQuery.Close();
    }
}

// Takes the four folders, puts defaults in place of unusable ones and creates them all. The result
// is true when at least one default was used.
bool TUserParams::SetApplicationPath1(const QString &programFolder, const QString &documentsFolder,
                                      const QString &exportDir, const QString &archive, const QString &backup,
                                      const QString &templates)
{
    FolderExport = exportDir;
    FolderArhiv = archive;
    FolderRezerv = backup;
    FolderShabloniDopZat = templates;
    const QString own = WithSeparator(documentsFolder) + QStringLiteral("Борвіна/");
    // The results are joined with |= and not ||, which would skip the remaining calls after the
    // first true and leave their folders unmade.
    bool replaced = EnsureFolder(FolderRezerv, own + QStringLiteral("Recycled"), false);
    replaced |= EnsureFolder(FolderArhiv, own + QStringLiteral("Archiv"), false);
    replaced |= EnsureFolder(FolderExport, own + QStringLiteral("Export"), false);
    replaced |= EnsureFolder(FolderShabloniDopZat, WithSeparator(programFolder) + QStringLiteral("client/Shablon"),
                             true);
    return replaced;
}

// Sorts the "code : value" lines by the full form of their code, ignoring nothing but the original
// order of equal keys, which is kept. They are then written back with the short form. A line
// without a colon counts as a code with an empty value.
void TUserParams::SortFavSborniki()
{
    struct TFav {
        QString Key;
        QString Value;
    };
    std::vector<TFav> items;
    for (const QString &line : std::as_const(FavoriteSbornki)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString code = colon < 0 ? line : line.left(colon);
        const QString value = colon < 0 ? QString() : line.mid(colon + 1);
        items.push_back({TObosnovVEZ::MakeFullObosnov(code) + QLatin1Char(':') + value, value});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const TFav &a, const TFav &b) { return CompareTextWin1251(a.Key, b.Key) < 0; });
    FavoriteSbornki.clear();
    for (const TFav &f : items) {
        // The key is cut at its first colon, so the full form of a code must not contain one.
        const QString full = f.Key.left(f.Key.indexOf(QLatin1Char(':')));
        // The separator written here has a blank on each side, which the next sort finds attached
        // to the code and the value. Trimming both keeps the lines from growing with every sort.
        FavoriteSbornki << TObosnovVEZ::MakeShortObosnov(full).trimmed() + QStringLiteral(" : ") + f.Value.trimmed();
    }
    FavSbornikSort = true;
}

// ---------------------------------------------------------------------------
// TUserTokenStore

QString TUserTokenStore::FileName()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/borvina/tokens.ini");
}

QString TUserTokenStore::Read(const QString &userKey)
{
    // The user key is looked up in its hex form, so "a=b" is stored under 613d62.
    return TIniFile(FileName()).ReadString(TokenSection, TokenKey(userKey));
}

// An empty token means removal, and removing one that is not there succeeds without touching the
// file. False means that the token was not stored; LoadFromBase then leaves the record in the
// database alone, since saving it would drop the only copy.
bool TUserTokenStore::Write(const QString &userKey, const QString &token)
{
    const QString name = FileName();
    TIniFile ini(name);
    if (token.isEmpty()) {
        if (!ini.ValueExists(TokenSection, TokenKey(userKey)))
            return true;
        ini.DeleteKey(TokenSection, TokenKey(userKey));
    } else {
        try {
            // A value that WriteString refuses with this exception is reported as a failed write,
            // and the file is not updated.
            ini.WriteString(TokenSection, TokenKey(userKey), token);
        } catch (const std::invalid_argument &) {
            return false;
        }
    }
    // A file left readable by others (by hand, by an older copy) is closed
    // first: its replacement keeps its permissions.
    if (QFile::exists(name) && (QFile::permissions(name) & Others) && !QFile::setPermissions(name, OwnerOnly))
        return false;
    return ini.UpdateFile(OwnerOnly);
}

// The one instance for the whole process, made on the first call. The language makes that creation
// thread-safe, but later access to the object has no lock here.
TUserParams &CurUser()
{
    static const std::unique_ptr<TUserParams> instance = std::make_unique<TUserParams>();
    return *instance;
}
