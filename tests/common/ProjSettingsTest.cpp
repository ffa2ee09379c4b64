/*
 * Checks how project settings and project data are copied from one object to another. The settings
 * are tested through a small holder that implements the IProjSettings interface and reads its
 * source through getters alone, so the source may be a different implementer. A constructor flag
 * decides whether the exemption flags travel with the rest. Further tests cover flag indexes
 * outside the range and the fields that CDataProject::Assign leaves untouched.
 */
#include "UClassTypeAndConst.h"
#include "UInterfaceProjSettings.h"

#include <gtest/gtest.h>

namespace {

// A settings holder with the plain settings only: it keeps no collections or
// organisations (as an estimate keeps no taxes), and copies the VAT-exemption
// flags only when it is the user's defaults.
class TTestSettings : public IProjSettings {
public:
    explicit TTestSettings(bool copiesFlags) : FCopiesFlags(copiesFlags) {}

    void set_DigCount(uint8_t v) override { FDigCount = v; }
    uint8_t get_DigCount() override { return FDigCount; }
    void set_DigCountKoef(uint8_t v) override { FDigCountKoef = v; }
    uint8_t get_DigCountKoef() override { return FDigCountKoef; }
    void set_IsDigCountKoef(bool v) override { FIsDigCountKoef = v; }
    bool get_IsDigCountKoef() override { return FIsDigCountKoef; }
    void set_LangPrn(int v) override { FLangPrn = v; }
    int get_LangPrn() override { return FLangPrn; }
    // The setters for collections and companies discard their argument and the getters give null,
    // so code working through the interface has to be ready for a null from them.
    void set_PrnOpt(const TCollPrintDoc *) override {}
    TCollPrintDoc *get_PrnOpt() override { return nullptr; }
    void set_Nalog(const TCollNalog *) override {}
    TCollNalog *get_Nalog() override { return nullptr; }
    void set_DopZat(const TCollDopZatrati *) override {}
    TCollDopZatrati *get_DopZat() override { return nullptr; }
    void set_KoefVZ(const TCollKoefficent *) override {}
    TCollKoefficent *get_KoefVZ() override { return nullptr; }
    void set_FSS(const TCollPayPF *) override {}
    TCollPayPF *get_FSS() override { return nullptr; }
    void set_KoefIndexDiscr(const QString &v) override { FKoefIndexDiscr = v; }
    QString get_KoefIndexDiscr() override { return FKoefIndexDiscr; }
    void set_PodryadComp(const TCompany *) override {}
    TCompany *get_PodryadComp() override { return nullptr; }
    void set_ZakazComp(const TCompany *) override {}
    TCompany *get_ZakazComp() override { return nullptr; }
    void set_NumZak(const QString &v) override { FNumZak = v; }
    QString get_NumZak() override { return FNumZak; }
    void set_AdresObj(const QString &v) override { FAdresObj = v; }
    QString get_AdresObj() override { return FAdresObj; }
    // The stage is stored as a number. The setter ignores its language argument and finds the
    // number from the name; the getter turns the number into a name in the requested language.
    void set_StadSmeta(int, const QString &name) override { FStad = GetStadiyaVal(name); }
    QString get_StadSmeta(int lang) override { return GetStadiyaName(FStad, lang); }
    int get_StadSmetaID() override { return FStad; }
    void set_Prilog(const QString &v) override { FPrilog = v; }
    QString get_Prilog() override { return FPrilog; }
    // Indexes are passed on unchecked, as TNotNDSObjectFlags itself ignores those outside its
    // range.
    bool get_IsNotNDSObjectArr(int i) override { return FFlags.Get(i); }
    void set_IsNotNDSObjectArr(int i, bool v) override { FFlags.Set(i, v); }

    // Copies the annex text, the stage, the print language and the digit count. The order number,
    // the address and the coefficient settings keep the target's values. The source is used
    // without a null check, so it must not be null.
    void AssignFromIps(IProjSettings *source) override
    {
        set_Prilog(source->get_Prilog());
        // The interface has no setter for the stage number, so the stage travels as its name in
        // language 1 and is looked up again on arrival.
        set_StadSmeta(1, source->get_StadSmeta(1));
        set_LangPrn(source->get_LangPrn());
        set_DigCount(source->get_DigCount());
        if (FCopiesFlags)
            for (int i = 0; i < NotNDSObjectCount; ++i)
                set_IsNotNDSObjectArr(i, source->get_IsNotNDSObjectArr(i));
    }
    // Resets the language, the digit count and the flags; the stage and the texts stay as they
    // are.
    void DefaultReset() override
    {
        FLangPrn = 1;
        FDigCount = 0;
        FFlags.Clear();
    }
    void DefaultKoefVZ() override {}

private:
    bool FCopiesFlags;
    uint8_t FDigCount = 0, FDigCountKoef = 0;
    bool FIsDigCountKoef = false;
    int FLangPrn = 0;
    // Until a name is set the stage is the "not defined" value, not stage 0.
    int FStad = StadiyaNotDefined;
    QString FKoefIndexDiscr, FNumZak, FAdresObj, FPrilog;
    TNotNDSObjectFlags FFlags;
};

} // namespace

TEST(ProjSettings, AssignFromAnotherImplementer)
{
    TTestSettings defaults(true);
    // The reset comes first, because it would wipe the digit count and the flags set below.
    defaults.DefaultReset();
    defaults.set_DigCount(2);
    defaults.set_Prilog(QStringLiteral("Приложение 1"));
    defaults.set_StadSmeta(0, QStringLiteral("Рабочий проект"));
    defaults.set_NumZak(QStringLiteral("З-17"));
    defaults.set_IsNotNDSObjectArr(3, true);

    // The project is made without flag copying and gets its own order number, so the test can tell
    // what was kept from what was overwritten.
    TTestSettings project(false);
    project.set_NumZak(QStringLiteral("своё"));
    IProjSettings &ps = project;
    ps.AssignFromIps(&defaults);
    EXPECT_EQ(ps.get_DigCount(), 2);
    EXPECT_EQ(ps.get_LangPrn(), 1);
    EXPECT_EQ(ps.get_Prilog(), QStringLiteral("Приложение 1"));
    EXPECT_EQ(ps.get_StadSmetaID(), 1);
    // The stage was given by its Russian name and comes back by its Ukrainian one: what is kept is
    // the number 1, not the text.
    EXPECT_EQ(ps.get_StadSmeta(1), QStringLiteral("Робочий проєкт"));
    EXPECT_EQ(ps.get_NumZak(), QStringLiteral("своё"));
    // Flag 3 is set in the source, but this holder was built not to take it.
    EXPECT_FALSE(ps.get_IsNotNDSObjectArr(3));
    EXPECT_EQ(ps.get_Nalog(), nullptr);

    // The same source with flag copying on, so flag 3 arrives.
    TTestSettings copy(true);
    copy.AssignFromIps(&defaults);
    EXPECT_TRUE(copy.get_IsNotNDSObjectArr(3));
}

TEST(ProjSettings, NotNDSFlagsOutsideTheRange)
{
    TNotNDSObjectFlags flags;
    // Valid indexes run from 0 to 7. Writes at -1 and 8 must change nothing, which the comparison
    // with a fresh object shows, and reads there give false.
    flags.Set(-1, true);
    flags.Set(8, true);
    EXPECT_EQ(flags, TNotNDSObjectFlags());
    EXPECT_FALSE(flags.Get(8));
    EXPECT_FALSE(flags.Get(-1));
    flags.Set(7, true);
    EXPECT_TRUE(flags.Get(7));
    flags.Clear();
    EXPECT_FALSE(flags.Get(7));
}

TEST(DataProject, AssignLeavesSumsAndKeys)
{
    // Fills fields of both kinds: those Assign copies, and the sums, price level, organisation key
    // and calculation settings it leaves alone.
    CDataProject source;
    source.Guid = QStringLiteral("0C2EB306-7701-452A-91DA-7A3F0FD604D7");
    source.Name = QStringLiteral("Школа");
    source.Num = 12;
    source.CodePar = 3;
    source.EditDate = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    source.PodrjadchikIzysk = QStringLiteral("Изыскатель");
    source.SummaAll = 100;
    source.SUM_DC = 200;
    source.Cenalevel = 4;
    source.ZakazchikIDOrg = 7;
    source.RaschOSS = 1;
    source.RaschOssChange = true;

    // Both values differ from the source's and from zero, so a kept field can be told from a
    // copied or cleared one.
    CDataProject target;
    target.SummaAll = 1.5;
    target.Cenalevel = -1;
    target.Assign(source);
    EXPECT_EQ(target.Guid, source.Guid);
    EXPECT_EQ(target.Name, source.Name);
    EXPECT_EQ(target.Num, 12);
    EXPECT_EQ(target.CodePar, 3);
    EXPECT_EQ(target.EditDate, source.EditDate);
    EXPECT_EQ(target.PodrjadchikIzysk, source.PodrjadchikIzysk);
    EXPECT_EQ(target.SummaAll, 1.5);
    // Fields not set in the target keep their initial zero or false, although the source holds
    // 200, 7, 1 and true.
    EXPECT_EQ(target.SUM_DC, 0);
    EXPECT_EQ(target.Cenalevel, -1);
    EXPECT_EQ(target.ZakazchikIDOrg, 0);
    EXPECT_EQ(target.RaschOSS, 0);
    EXPECT_FALSE(target.RaschOssChange);
}
