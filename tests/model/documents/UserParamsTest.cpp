// The user's settings: the USERS.OPT record, its level steps, the recent
// projects and the favourites (no database).

#include "TestSupport.h"
#include "UClassCompany.h"
#include "UClassKoefficent.h"
#include "UClassNalog.h"
#include "UClassObosnovVEZ.h"
#include "UClassPayPF.h"
#include "UClassTypeAndConst.h"
#include "UClassUserParams.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// A record written independently of the code under test.
class TRecord {
public:
    // Writes a 16-bit tag, a 32-bit payload length and the payload, low bytes first. Tag(3,
    // B(true)) gives 03 00 01 00 00 00 01. Returning the record itself lets calls be chained in
    // the order in which the tags must appear.
    TRecord &Tag(uint16_t tag, const QByteArray &payload)
    {
        Put16(tag);
        Put32(uint32_t(payload.size()));
        FBytes += payload;
        return *this;
    }
    QByteArray End()
    {
        // The closing tag has neither length nor payload, so a nested record ends in these two
        // bytes as well.
        Put16(0xFFFF);
        return FBytes;
    }
    // The 16-bit length counts the bytes after conversion to Windows-1251, where a Cyrillic letter
    // takes one: "Олена" becomes 05 00 and five bytes. An empty text is 00 00.
    static QByteArray Str(const QString &text)
    {
        const QByteArray b = ToWin1251(text);
        QByteArray out;
        out += char(b.size() & 0xFF);
        out += char((b.size() >> 8) & 0xFF);
        return out + b;
    }
    // Built byte by byte, so the result does not depend on the byte order of the machine. The cast
    // to unsigned makes the shift well defined for negatives: -1 gives four FF bytes.
    static QByteArray I32(int32_t v)
    {
        QByteArray out;
        for (int i = 0; i < 4; ++i)
            out += char((uint32_t(v) >> (8 * i)) & 0xFF);
        return out;
    }
    static QByteArray B(bool v) { return QByteArray(1, v ? '\1' : '\0'); }

private:
    void Put16(uint16_t v)
    {
        FBytes += char(v & 0xFF);
        FBytes += char(v >> 8);
    }
    void Put32(uint32_t v) { FBytes += I32(int32_t(v)); }
    QByteArray FBytes;
};

// Takes the bytes from the object's own writer. Where Golden uses it, the tests fix the place of
// the nested object in the record and not its inner layout; elsewhere it compares two objects by
// content.
template <typename T>
QByteArray StreamOf(const T &object)
{
    TMemoryStream s;
    object.SaveToStream(s);
    return s.Bytes();
}

QByteArray Saved(const TUserParams &u)
{
    TMemoryStream s;
    u.SaveToStream(s);
    return s.Bytes();
}

// Reads into the given holder without clearing it first, so a test can see which of its earlier
// values survive the load.
void Load(TUserParams &u, const QByteArray &bytes)
{
    TMemoryStream s(bytes);
    u.LoadFromStream(s);
}

// The user whose record the golden bytes describe.
void FillUser(TUserParams &u)
{
    // LangPrn, AutoSaveInterval and TypeSmetaDefault differ from the 1, 5 and 5 of a new holder,
    // so a value lost on the way would show after reading. Golden repeats the plain values as
    // literals: change both together.
    u.Name = QStringLiteral("Олена");
    // Set only so that a test can prove it never reaches the record.
    u.Pw = QStringLiteral("pbkdf2-sha256$1$salt$hash");
    u.Build = UserParamsBuild;
    u.LangPrn = 0;
    u.LangInterface = 1;
    u.AutoSaveInterval = 7;
    u.ShowBandVidZatrat = false;
    u.FolderShabloniDopZat = QStringLiteral("/t");
    u.FolderArhiv = QStringLiteral("/a");
    u.FolderRezerv = QStringLiteral("/r");
    u.FolderExport = QStringLiteral("/e");
    u.FileNameShablonDef = QStringLiteral("dz.tmpl");
    u.FavoriteSbornki = {QStringLiteral("П1-2 : Проектні"), QStringLiteral("И1 : Вишукування")};
    u.FavSbornikSort = true;
    u.OpenManagerProjAfterOpen = true;
    u.LangNormBase = 0;
    u.fl_ShowStartScreen = false;
    u.fl_EasyLogin = true;
    u.fl_LoadRssNews = true;
    u.fl_ShowBasisSum = false;
    u.fl_IziskChapters = true;
    u.fl_ShowDopzat = false;
    u.AutoSaveEnabled = false;
    u.TypeSmetaDefault = 3;
    u.SetDxManagerOption(QStringLiteral("layout"));
    u.ps->DigCount = 2;
    u.ps->LangPrn = 1;
    u.ps->Stad = 4;
    u.ps->Prilog = QStringLiteral("Додаток");
    // Two separate flags, one of them the last of the eight, so a shifted or shortened array would
    // be noticed.
    u.ps->IsNotNDSObject.Set(1, true);
    u.ps->IsNotNDSObject.Set(7, true);
    // Like the password, it has to be missing from the saved bytes; the record keeps an empty
    // string in its place.
    u.ps->VchasnoToken = QStringLiteral("secret-token");
    u.ps->PodryadComp->ID = 4;
    u.ps->PodryadComp->FullName = QStringLiteral("ТОВ «Проектант»");
    u.ps->ZakazComp->FullName = QStringLiteral("Міська рада");
}

// The user passed in supplies only the nested objects and the layout text; everything else is
// fixed to the values of FillUser. The result is therefore right only for a user filled there, and
// clearing its Name afterwards does not change these bytes.
QByteArray Golden(const TUserParams &u, const QString &storedToken = QString())
{
    // Name, a string that stays empty, Build 6, LangPrn 0, LangInterface 1, AutoSaveInterval 7,
    // the band flag and the five paths. Tag 1 has no inner tags, so this order is the format.
    const QByteArray tag1 = TRecord::Str(QStringLiteral("Олена")) + TRecord::Str(QString()) + TRecord::I32(6) +
                            TRecord::I32(0) + TRecord::I32(1) + TRecord::I32(7) + TRecord::B(false) +
                            TRecord::Str(QStringLiteral("/t")) + TRecord::Str(QStringLiteral("/a")) +
                            TRecord::Str(QStringLiteral("/r")) + TRecord::Str(QStringLiteral("/e")) +
                            TRecord::Str(QStringLiteral("dz.tmpl"));
    // One byte for each of the eight objects, with 1 and 7 set as in FillUser.
    QByteArray flags;
    for (int i = 0; i < 8; ++i)
        flags += TRecord::B(i == 1 || i == 7);
    // The project defaults are a complete record with numbering and end mark of their own, so
    // their tags 1 to 8 have nothing to do with those of the outer record. DigCount in tag 1 takes
    // a single byte, LangPrn after it four.
    const QByteArray defaults = TRecord()
                                    .Tag(1, QByteArray(1, '\2') + TRecord::I32(1))
                                    .Tag(2, StreamOf(*u.ps->Nalogs))
                                    .Tag(3, StreamOf(*u.ps->KoefVZ))
                                    .Tag(4, StreamOf(*u.ps->FSS))
                                    .Tag(5, StreamOf(*u.ps->PodryadComp) + StreamOf(*u.ps->ZakazComp))
                                    .Tag(6, TRecord::I32(4) + TRecord::Str(QStringLiteral("Додаток")))
                                    .Tag(7, flags)
                                    .Tag(8, TRecord::Str(storedToken))
                                    .Tag(1000, StreamOf(*u.ps->PrintOpt))
                                    .End();
    // Tag 2 is bare text without a length in front, one favourite per line, and the last line ends
    // in CR LF too. Tags 6 and 8 hold several flags each, in a fixed order. The defaults go in
    // last, under tag 1000.
    return TRecord()
        .Tag(1, tag1)
        .Tag(2, ToWin1251(QStringLiteral("П1-2 : Проектні\r\nИ1 : Вишукування\r\n")))
        .Tag(3, TRecord::B(true))
        .Tag(4, TRecord::B(true))
        .Tag(5, TRecord::I32(0))
        .Tag(6, TRecord::B(false) + TRecord::B(true))
        .Tag(7, TRecord::B(true))
        .Tag(8, TRecord::B(false) + TRecord::B(true) + TRecord::B(false))
        .Tag(9, TRecord::B(false))
        .Tag(10, TRecord::I32(3))
        .Tag(11, StreamOf(u.PropJson()))
        .Tag(1000, defaults)
        .End();
}

TEST(UserParams, RecordWrittenByteForByteWithoutPasswordOrToken)
{
    TUserParams u;
    FillUser(u);
    const QByteArray record = Saved(u);
    // An exact comparison, so any change of order, width or default content fails here before it
    // can make stored settings unreadable.
    EXPECT_EQ(record, Golden(u));
    EXPECT_FALSE(record.contains("pbkdf2"));
    EXPECT_FALSE(record.contains("secret-token"));
}

TEST(UserParams, RecordReadBack)
{
    TUserParams source;
    FillUser(source);
    const QByteArray golden = Golden(source);

    TUserParams u;
    // These three are not part of the record and come from the login, so the load must leave them
    // as they are.
    u.UCode = 12;
    u.UserGui = QStringLiteral("OLENA");
    u.ParentId = QStringLiteral("GROUP");
    Load(u, golden);
    EXPECT_EQ(u.Name, QStringLiteral("Олена"));
    // The slot in the record is empty, and the holder had no password before the load.
    EXPECT_TRUE(u.Pw.isEmpty());
    EXPECT_EQ(u.UCode, 12); // kept
    EXPECT_EQ(u.UserGui, QStringLiteral("OLENA"));
    EXPECT_EQ(u.ParentId, QStringLiteral("GROUP"));
    EXPECT_EQ(u.Build, 6);
    EXPECT_EQ(u.LangInterface, 1);
    EXPECT_EQ(u.AutoSaveInterval, 7);
    EXPECT_FALSE(u.ShowBandVidZatrat);
    EXPECT_EQ(u.FolderExport, QStringLiteral("/e"));
    EXPECT_EQ(u.FileNameShablonDef, QStringLiteral("dz.tmpl"));
    EXPECT_EQ(u.FavoriteSbornki, source.FavoriteSbornki);
    EXPECT_TRUE(u.FavSbornikSort);
    EXPECT_TRUE(u.OpenManagerProjAfterOpen);
    EXPECT_EQ(u.LangNormBase, 0);
    EXPECT_FALSE(u.fl_ShowStartScreen);
    EXPECT_TRUE(u.fl_LoadRssNews);
    EXPECT_FALSE(u.fl_ShowBasisSum);
    EXPECT_FALSE(u.fl_ShowDopzat);
    EXPECT_FALSE(u.AutoSaveEnabled);
    EXPECT_EQ(u.TypeSmetaDefault, 3);
    EXPECT_EQ(u.DxManagerOption(), QStringLiteral("layout"));
    EXPECT_EQ(u.ps->DigCount, 2);
    EXPECT_EQ(u.ps->LangPrn, 1);
    EXPECT_EQ(u.ps->get_StadSmetaID(), 4);
    EXPECT_EQ(u.ps->Prilog, QStringLiteral("Додаток"));
    EXPECT_TRUE(u.ps->get_IsNotNDSObjectArr(7));
    EXPECT_FALSE(u.ps->get_IsNotNDSObjectArr(0));
    // The source had a token, but the golden record holds an empty string in tag 8.
    EXPECT_TRUE(u.ps->VchasnoToken.isEmpty());
    EXPECT_EQ(u.ps->PodryadComp->ID, 4);
    EXPECT_EQ(u.ps->PodryadComp->FullName, QStringLiteral("ТОВ «Проектант»"));
    EXPECT_EQ(u.ps->ZakazComp->FullName, QStringLiteral("Міська рада"));
    // Saving what was read gives the same bytes again, which also covers the fields not checked
    // one by one above.
    EXPECT_EQ(Saved(u), golden);

    // A blank stored name does not replace the one of the login.
    TUserParams named;
    named.Name = QStringLiteral("Вхід");
    source.Name.clear();
    // The record is saved from the source after its name was cleared, so its name is empty, and
    // the name set before the load wins.
    Load(named, Saved(source));
    EXPECT_EQ(named.Name, QStringLiteral("Вхід"));

    // An older record's token is taken (and moved away by LoadFromBase).
    TUserParams older;
    // Only tag 8 differs from the golden record. Reading a token is still supported even though
    // saving never writes one.
    const QByteArray withToken = Golden(source, QStringLiteral("abcde"));
    Load(older, withToken);
    EXPECT_EQ(older.ps->VchasnoToken, QStringLiteral("abcde"));

    // A record cut short is the stream's read error.
    TUserParams cut;
    // Half the bytes end inside some tag, and the load must throw rather than accept a partly read
    // record as complete.
    EXPECT_THROW(Load(cut, golden.left(golden.size() / 2)), std::runtime_error);
}

TEST(UserParams, EmptyRecordKeepsTheDefaults)
{
    TUserParams u;
    // No bytes at all, not even an end mark: this is a user whose OPT was never written, and it
    // must not count as a record cut short.
    Load(u, QByteArray());
    EXPECT_EQ(u.Build, UserParamsBuild);
    EXPECT_EQ(u.TypeSmetaDefault, 5);
    EXPECT_EQ(u.AutoSaveInterval, 5);
    EXPECT_EQ(u.LangPrn, 1);
    EXPECT_EQ(u.ps->LangPrn, 1);
    EXPECT_EQ(u.ps->Nalogs->GetCount(), NalogsGlobRef().GetCount());
    const QByteArray record = Saved(u);
    // The offset is 10: six bytes for tag and length of tag 1, then two for each of the two empty
    // strings. The four bytes there are Build, which must be the current level even though nothing
    // was loaded.
    EXPECT_EQ(record.mid(6 + 2 + 2, 4), TRecord::I32(UserParamsBuild)); // tag 1: empty name, empty slot, Build
}

TEST(UserParams, ANewUsersFirstChoicesSurviveTheNextLogin)
{
    // A new user (no stored record) chooses in the first session; the
    // record then saved was once of level 1, and the next login's
    // migration reset the method and the print options.
    TUserParams first;
    // The empty load comes before the choices, in the order of a real first login, because the
    // level written with the record is settled by then.
    Load(first, QByteArray());
    // The value 0 is the one a migration would turn back into 5, as the table of the next test
    // shows, so it gives away a wrongly stored level.
    first.TypeSmetaDefault = 0;
    first.ps->PrintOpt->Item(2)->IsPrint3P_Details = true;
    first.ps->PrintOpt->Item(0)->MarginLeft = 77;
    const QByteArray record = Saved(first);

    TUserParams next;
    Load(next, record);
    EXPECT_EQ(next.Build, UserParamsBuild);
    EXPECT_EQ(next.TypeSmetaDefault, 0);
    EXPECT_TRUE(next.ps->PrintOpt->Item(2)->IsPrint3P_Details);
    EXPECT_EQ(next.ps->PrintOpt->Item(0)->MarginLeft, 77);
    // A second save equal to the first shows that no level step ran on the way in.
    EXPECT_EQ(Saved(next), record);

    // A reset of the settings is of the current level too.
    next.Clear();
    EXPECT_EQ(next.Build, UserParamsBuild);
}

TEST(UserParams, OlderLevelsAreBroughtUp)
{
    // Each row is a stored level with what should be left of the same three choices. The method is
    // reset to 5 below level 6, the 3P details below level 5 and the margin only at level 1. A
    // record of level 3 thus loses method and details but keeps its margin, and one of level 6
    // keeps all three.
    struct Case {
        int build;
        int typeSmeta;   // expected
        bool details3P;  // IsPrint3P_Details of the labour estimate
        bool marginKept; // the other print options stay
    } cases[] = {
        {1, 5, false, false}, {2, 5, false, true}, {3, 5, false, true},
        {4, 5, false, true},  {5, 5, true, true},  {6, 0, true, true},
    };
    for (const Case &c : cases) {
        TUserParams stored;
        // Build is saved with the record, and it is what Load goes by when it decides which steps
        // to apply.
        stored.Build = c.build;
        stored.TypeSmetaDefault = 0;
        stored.ps->PrintOpt->Item(2)->IsPrint3P_Details = true;
        stored.ps->PrintOpt->Item(0)->MarginLeft = 77;
        TUserParams u;
        Load(u, Saved(stored));
        // Whatever the stored level, the holder ends at the current one, so the next save does not
        // bring the same steps back. The streamed number names the failing row.
        EXPECT_EQ(u.Build, 6) << c.build;
        EXPECT_EQ(u.TypeSmetaDefault, c.typeSmeta) << c.build;
        EXPECT_EQ(u.ps->PrintOpt->Item(2)->IsPrint3P_Details, c.details3P) << c.build;
        // Expected for every row, level 6 included, although the stored user never sets it.
        EXPECT_TRUE(u.ps->PrintOpt->Item(4)->IsPrintDCCalc) << c.build;
        // Compares two truths: the margin must still be 77 exactly when the row says it is kept.
        EXPECT_EQ(u.ps->PrintOpt->Item(0)->MarginLeft == 77, c.marginKept) << c.build;
    }
}

TEST(UserParams, TaxVariantsAreTheBuiltInOnesWithTheStoredPosition)
{
    TUserParams stored;
    stored.Build = UserParamsBuild;
    TCollNalog &nalogs = *stored.ps->Nalogs;
    // Both edits are saved with the record and must be gone after the load: names and rates come
    // from the built-in variants, and only the chosen position is taken from the user.
    nalogs.GetItem(0)->Name = QStringLiteral("Змінений");
    nalogs.GetItem(1)->CollDZ.Clear();
    nalogs.SetCurrentIndex(2);
    TUserParams u;
    Load(u, Saved(stored));
    const TCollNalog &built = NalogsGlobRef();
    ASSERT_EQ(u.ps->Nalogs->GetCount(), built.GetCount());
    EXPECT_EQ(u.ps->Nalogs->GetItem(0)->Name, built.GetItem(0)->Name);
    EXPECT_EQ(u.ps->Nalogs->GetItem(1)->CollDZ.GetCount(), built.GetItem(1)->CollDZ.GetCount());
    EXPECT_EQ(u.ps->Nalogs->GetActiveIndex(), 2);
    // The active extra costs must be those of variant 2. If only the index were restored, the user
    // would see one variant selected and calculate with another.
    EXPECT_EQ(StreamOf(*u.ps->DopZat), StreamOf(u.ps->Nalogs->GetItem(2)->CollDZ));

    // None active stays none.
    stored.ps->Nalogs->SetCurrentIndex(-1);
    TUserParams none;
    Load(none, Saved(stored));
    // -1 is a valid stored state and must not be turned into the first variant.
    EXPECT_EQ(none.ps->Nalogs->GetActiveIndex(), -1);
}

TEST(UserParams, ClearAndProjectDefaults)
{
    // Clear resets what the settings record holds but not who is logged in: code, key, group and
    // recent projects stay. The filled values make each reset visible.
    TUserParams u;
    FillUser(u);
    u.UCode = 3;
    u.UserGui = QStringLiteral("K");
    // Being an administrator depends on this key alone, which is why it still holds after Clear
    // below and ends as soon as another group is set.
    u.ParentId = AdminGroupKey;
    u.LastProj.AddLastProj(QStringLiteral("G"), QStringLiteral("1"), QStringLiteral("P"), QDateTime());
    EXPECT_TRUE(u.IsAdmin());
    u.Clear();
    EXPECT_EQ(u.UCode, 3);
    EXPECT_EQ(u.UserGui, QStringLiteral("K"));
    EXPECT_EQ(u.LastProj.Count(), 1);
    EXPECT_TRUE(u.FavoriteSbornki.isEmpty());
    EXPECT_TRUE(u.Name.isEmpty());
    EXPECT_TRUE(u.DxManagerOption().isEmpty());
    EXPECT_EQ(u.TypeSmetaDefault, 5);
    EXPECT_EQ(u.ps->LangPrn, 1);
    EXPECT_FALSE(u.ps->get_IsNotNDSObjectArr(7));
    EXPECT_TRUE(u.IsAdmin());
    u.ParentId = QStringLiteral("!Администраторы");
    EXPECT_FALSE(u.IsAdmin());

    // A bare settings object differs from the one inside a user: its LangPrn starts at 0, while
    // the user's starts at 1.
    TProjSettings ps;
    EXPECT_EQ(ps.LangPrn, 0);
    EXPECT_EQ(ps.Prilog, QStringLiteral(" _________________ № ______ \"____\" ______________ "));
    EXPECT_EQ(ps.DopZat->GetCount(), 0);
    // There are eight flags, 0 to 7. Reading outside them gives false and writing there is
    // ignored, so setting number 8 changes nothing.
    EXPECT_FALSE(ps.get_IsNotNDSObjectArr(-1));
    ps.set_IsNotNDSObjectArr(8, true);
    EXPECT_FALSE(ps.get_IsNotNDSObjectArr(8));
    EXPECT_TRUE(ps.get_KoefIndexDiscr().isEmpty());
    EXPECT_EQ(ps.get_PodryadComp(), ps.PodryadComp.get());
    EXPECT_EQ(ps.get_ZakazComp()->ID, -1);
    // The stage is given by name but kept as a number, so the name has to be found in the list of
    // stages; here that gives 3.
    ps.set_StadSmeta(1, GetStadiyaName(3, 1));
    EXPECT_EQ(ps.get_StadSmetaID(), 3);
    EXPECT_EQ(ps.get_StadSmeta(1), GetStadiyaName(3, 0));

    // A new project's defaults copied from another holder.
    TProjSettings copy;
    copy.AssignFromIps(u.ps.get());
    // The source holds 1 where a bare object has 0, so equality proves that the value was really
    // copied.
    EXPECT_EQ(copy.LangPrn, u.ps->LangPrn);
    EXPECT_EQ(copy.Prilog, u.ps->Prilog);
    EXPECT_EQ(StreamOf(*copy.Nalogs), StreamOf(*u.ps->Nalogs));
    EXPECT_EQ(StreamOf(*copy.PrintOpt), StreamOf(*u.ps->PrintOpt));
    EXPECT_EQ(StreamOf(*copy.FSS), StreamOf(*u.ps->FSS));
    // The organisations are copies.
    u.ps->ZakazComp->FullName = QStringLiteral("Замовник");
    copy.AssignFromIps(u.ps.get());
    EXPECT_EQ(copy.ZakazComp->FullName, QStringLiteral("Замовник"));
    // Equal text in separate objects: with a shared company, editing the project's customer would
    // alter the user's defaults as well.
    EXPECT_NE(copy.get_ZakazComp(), u.ps->get_ZakazComp());
    u.ps->Clear();
    EXPECT_TRUE(u.ps->ZakazComp->FullName.isEmpty());
}

// A change of user: every field of the defaults dialog changed by the
// first user, then the second one logs in (the program clears the holder
// and reads the second user's row, here one that holds no defaults yet).
// Nothing of the first may be left, nor written into the second's row.
TEST(UserParams, NoDefaultOfOneUserReachesTheNext)
{
    // The yardstick: a user with nothing stored, loaded in the same way as the second user below.
    TUserParams fresh;
    Load(fresh, QByteArray());

    TUserParams u;
    Load(u, QByteArray());
    // The changes go through the interface where it has a setter; the collections are edited
    // directly.
    IProjSettings &ps = *u.ps;
    ps.set_DigCount(3);
    ps.set_DigCountKoef(4);
    ps.set_IsDigCountKoef(true);
    ps.set_LangPrn(0);
    ps.set_StadSmeta(0, GetStadiyaName(3, 0));
    ps.set_Prilog(QStringLiteral("Додаток 7"));
    ps.set_IsNotNDSObjectArr(2, true);
    TCompany contractor;
    contractor.ID = 9;
    contractor.FullName = QStringLiteral("ТОВ «Проектант»");
    ps.set_PodryadComp(&contractor);
    TCompany customer;
    customer.ID = 11;
    customer.FullName = QStringLiteral("Міська рада");
    ps.set_ZakazComp(&customer);
    auto index = std::make_unique<TKoefficent>();
    index->set_CodeI(QStringLiteral("IDX"));
    index->set_NameI(0, QStringLiteral("Індекс 2026"));
    index->set_FormulaI(QStringLiteral("1.35"));
    index->set_FaktI(1.35);
    u.ps->KoefVZ->Add(std::move(index));
    u.ps->Nalogs->SetCurrentIndex(u.ps->Nalogs->GetCount() - 1);
    // Keeps the extra costs in step with the variant chosen in the line above, so the first user's
    // state is a consistent one.
    u.ps->DopZat->Assign(u.ps->Nalogs->GetItem(u.ps->Nalogs->GetCurrentIndex())->CollDZ);
    u.ps->PrintOpt->Item(0)->MarginLeft = 77;
    u.ps->FSS->Clear();
    // Guards the test itself: if the changes did not reach the record, the equality after Clear
    // would hold without proving anything.
    ASSERT_NE(Saved(u), Saved(fresh)) << "the changes are in the row";

    // The second user's row is empty and has no values to put over the first user's, so Clear has
    // to come first and do the whole reset.
    u.Clear();
    Load(u, QByteArray());
    // Compares the whole record, so a default added later and forgotten in Clear is caught as soon
    // as it is saved and changed above. The checks that follow name the field when something is
    // left over.
    EXPECT_EQ(Saved(u), Saved(fresh)) << "the second user's row holds the built-in defaults";
    EXPECT_EQ(u.ps->Stad, 0);
    EXPECT_EQ(u.ps->Prilog, fresh.ps->Prilog);
    // -1 is the number of a company that was never chosen.
    EXPECT_EQ(u.ps->PodryadComp->ID, -1);
    EXPECT_TRUE(u.ps->PodryadComp->FullName.isEmpty());
    EXPECT_TRUE(u.ps->ZakazComp->FullName.isEmpty());
    EXPECT_EQ(u.ps->KoefVZ->GetCount(), 0);
    EXPECT_EQ(u.ps->DigCount, 0);
    EXPECT_EQ(u.ps->DigCountKoef, 0);
    EXPECT_FALSE(u.ps->IsDigCountKoef);
    EXPECT_EQ(u.ps->LangPrn, 1);
    EXPECT_FALSE(u.ps->get_IsNotNDSObjectArr(2));
    EXPECT_EQ(u.ps->Nalogs->GetCurrentIndex(), fresh.ps->Nalogs->GetCurrentIndex());
}

TEST(RecentProjects, HeadTailAndLimits)
{
    TCollLastProj l;
    const QDateTime t(QDate(2026, 3, 1), QTime(10, 0));
    l.AddLastProj(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("a"), t);
    l.AddLastProj(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("b"), t);
    l.AddLastProj(QStringLiteral("C"), QStringLiteral("3"), QStringLiteral("c"), t);
    // Opening a listed project moves it to the head, unchanged.
    l.AddLastProj(QStringLiteral("A"), QStringLiteral("9"), QStringLiteral("new"), t.addDays(1));
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Item(0)->Guid, QStringLiteral("A"));
    EXPECT_EQ(l.Item(0)->Name, QStringLiteral("a"));
    EXPECT_EQ(l.Item(1)->Guid, QStringLiteral("C"));
    EXPECT_EQ(l.Item(2)->Guid, QStringLiteral("B"));
    EXPECT_EQ(l.GetProjIndexByGuid(QStringLiteral("a")), -1); // exact text

    // Here a listed project behaves the other way round: C keeps position 1 but takes the new
    // number 33. Only the unknown D is appended, giving A, C, B, D.
    l.AddLastProjInTheEnd(QStringLiteral("C"), QStringLiteral("33"), QStringLiteral("cc"), t);
    l.AddLastProjInTheEnd(QStringLiteral("D"), QStringLiteral("4"), QStringLiteral("d"), t);
    EXPECT_EQ(l.Item(1)->Num, QStringLiteral("33"));
    EXPECT_EQ(l.Item(3)->Guid, QStringLiteral("D"));

    // Positions -1 and 4 lie just outside 0..3 and are ignored; position 1 removes C and leaves A,
    // B, D.
    l.DelLastProj(-1);
    l.DelLastProj(4);
    l.DelLastProj(1);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Item(1)->Guid, QStringLiteral("B"));

    TCollLastProj copy;
    copy.Assign(l);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Item(2)->Guid, QStringLiteral("D"));
    // The items are copied too, so a change in one list does not show in the other.
    EXPECT_NE(copy.Item(2), l.Item(2));
}

TEST(RecentProjects, SortAndDayGroups)
{
    const QDate today(2026, 8, 3);
    TCollLastProj l;
    // Ages in days on both sides of each group border, and -1 for a project dated tomorrow. The
    // age serves as the guid too, so the results below can be read directly.
    const int ages[] = {0, 1, 2, 14, 15, 30, 31, 366, 395, 396, 4016, 4017, -1};
    // One minute before midnight: yesterday's entry is then less than 24 hours older than most of
    // today, and it must still count as one day old. Groups go by calendar date.
    for (int age : ages)
        l.AddLastProjInTheEnd(QString::number(age), QString(), QString(),
                              QDateTime(today.addDays(-age), QTime(23, 59)));
    const auto groupOf = [&](int group) {
        QStringList out;
        // The day is passed in rather than taken from the clock, so the result does not depend on
        // when the test runs.
        auto list = l.GetListGroupDays(group, today);
        for (int i = 0; i < list->Count(); ++i)
            out << list->Item(i)->Guid;
        return out;
    };
    // Groups 0 and 1 hold a single day each. The later ones may overlap: 30 is in both 3 and 4,
    // and 366 and 395 are in both 4 and 5.
    EXPECT_EQ(groupOf(0), QStringList{QStringLiteral("0")});
    EXPECT_EQ(groupOf(1), QStringList{QStringLiteral("1")});
    EXPECT_EQ(groupOf(2), (QStringList{QStringLiteral("2"), QStringLiteral("14")}));
    EXPECT_EQ(groupOf(3), (QStringList{QStringLiteral("15"), QStringLiteral("30")}));
    EXPECT_EQ(groupOf(4), (QStringList{QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("366"),
                                       QStringLiteral("395")}));
    EXPECT_EQ(groupOf(5), (QStringList{QStringLiteral("366"), QStringLiteral("395"), QStringLiteral("396"),
                                       QStringLiteral("4016")}));
    // A group number past the last one gives an empty list and no error. Ages -1 and 4017 appear
    // in none of the groups.
    EXPECT_TRUE(groupOf(6).isEmpty());

    // Newest first, so the future date moves from the end of the list to its head; the others were
    // added in that order already.
    l.SortByDateEdit();
    QStringList order;
    for (int i = 0; i < l.Count(); ++i)
        order << l.Item(i)->Guid;
    EXPECT_EQ(order, (QStringList{QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("30"),
                                  QStringLiteral("31"), QStringLiteral("366"), QStringLiteral("395"),
                                  QStringLiteral("396"), QStringLiteral("4016"), QStringLiteral("4017")}));
}

TEST(UserParams, FavouritesSortByFullCode)
{
    TUserParams u;
    // As plain text "П1-10" would come before "П1-2"; sorting by the full code has to put 2 before
    // 10. The extra spaces around the last name test the trimming.
    u.FavoriteSbornki = {QStringLiteral("00П1-10 : Десятий"), QStringLiteral("И1 : Вишукування"),
                         QStringLiteral("00П1-2 :  Другий ")};
    // Sorting also turns the option on and rewrites each entry as short code, " : " and trimmed
    // name, not just its position.
    u.SortFavSborniki();
    EXPECT_TRUE(u.FavSbornikSort);
    // The expected codes are made by the same conversion, full and back to short, so the test is
    // about order and assembly and not about how a code is spelled.
    const QString p2 = TObosnovVEZ::MakeShortObosnov(TObosnovVEZ::MakeFullObosnov(QStringLiteral("00П1-2")));
    const QString p10 = TObosnovVEZ::MakeShortObosnov(TObosnovVEZ::MakeFullObosnov(QStringLiteral("00П1-10")));
    const QString i1 = TObosnovVEZ::MakeShortObosnov(TObosnovVEZ::MakeFullObosnov(QStringLiteral("И1")));
    EXPECT_EQ(u.FavoriteSbornki, (QStringList{i1 + QStringLiteral(" : Вишукування"), p2 + QStringLiteral(" : Другий"),
                                              p10 + QStringLiteral(" : Десятий")}));
}

TEST(UserParams, ApplicationFolders)
{
    QTemporaryDir docs;
    QTemporaryDir program;
    const QString existing = docs.filePath(QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkpath(existing));
    TUserParams u;
    // After the two base folders come export, archive, recycled and templates. The existing export
    // folder is kept, the archive path does not exist and the last two are empty, so those three
    // get defaults, and true reports that something was replaced.
    EXPECT_TRUE(u.SetApplicationPath1(program.path(), docs.path(), existing, docs.filePath(QStringLiteral("gone")),
                                      QString(), QString()));
    EXPECT_EQ(u.FolderExport, existing);
    EXPECT_EQ(u.FolderArhiv, docs.filePath(QStringLiteral("Борвіна/Archiv")));
    EXPECT_EQ(u.FolderRezerv, docs.filePath(QStringLiteral("Борвіна/Recycled")));
    // The templates default to a place under the program folder, the other two to one under the
    // documents.
    EXPECT_EQ(u.FolderShabloniDopZat, program.filePath(QStringLiteral("client/Shablon")));
    // The temporary folders started without them, so the call must have created the defaults and
    // not merely named them.
    for (const QString *f : {&u.FolderArhiv, &u.FolderRezerv, &u.FolderShabloniDopZat})
        EXPECT_TRUE(QDir(*f).exists()) << f->toStdString();
    // Everything in place: nothing replaced.
    EXPECT_FALSE(u.SetApplicationPath1(program.path(), docs.path(), u.FolderExport, u.FolderArhiv, u.FolderRezerv,
                                       u.FolderShabloniDopZat));
}

} // namespace
