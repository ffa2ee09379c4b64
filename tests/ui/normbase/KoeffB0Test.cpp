// The dialog for a rate with parameter B=0 over POPR/POPRLINK/KOEFF rows.

#include "KoefTestSupport.h"
#include "UKoeffB0Lists.h"
#include "UKoeffTables.h"
#include "UtilSaveStream.h"
#include "fmKoeffB0U.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The rate looked up in the tests. Ranges compare against its last digits, so one starting at
// ...0006 just misses it.
const QString Basis = QStringLiteral("00И00001000100010005");

// Upper case and sorting make the comparison independent of row order and of the code that the
// fixture stores in lower case.
QStringList Codes(const std::vector<std::unique_ptr<TKoefficent>> &rows)
{
    QStringList codes;
    for (const auto &k : rows)
        codes << k->Code.toUpper();
    codes.sort();
    return codes;
}

// Keeps the order and the letter case of the list, unlike the overload for loaded rows, so the
// tests of a choice also check the position of each coefficient.
QStringList Codes(const TCollKoefficent &list)
{
    QStringList codes;
    for (int i = 0; i < list.Count(); ++i)
        codes << list.Item(i)->Code;
    return codes;
}

QStringList Codes(const TCollPopravka &list)
{
    QStringList codes;
    for (int i = 0; i < list.GetCount(); ++i)
        codes << list.GetItem(i)->Code;
    return codes;
}

} // namespace

class KoeffB0Test : public KoefDbTest {
protected:
    KoeffB0Test()
    {
        // Of the book, kind 11, two ranges holding the rate: listed once.
        AddPopr("00И0-B01", 11, {{"00И00001000100010001", "00И00001000100010009"},
                                 {"00И00001000100010005", "00И00001000100010006"}});
        // A much wider range also holds the rate, so this is the second correction expected for
        // the book.
        AddPopr("00И0-B02", 11, {{"00И00001000100010000", "00И00001000100099999"}});
        // Not of kind 11, another book, a range without the rate.
        AddPopr("00И0-C01", 3, {{"00И00001000100010001", "00И00001000100010009"}});
        AddPopr("00К0-B01", 11, {{"00И00001000100010001", "00И00001000100010009"}});
        // Starts one above the rate, 0006 against 0005, and tests the lower end of a range.
        AddPopr("00И0-B03", 11, {{"00И00001000100010006", "00И00001000100010009"}});
        for (int i = 0; i < KoeffTypicalProjCount; ++i) {
            const QString code = KoeffTypicalProj[i].toString();
            // One stored in lower case: the codes compare without regard to case.
            Add(qPrintable(i == 1 ? code.toLower() : code), 0, KoeffRootCode, i);
            // Only the entries from index 3 on are added from the second table. The test for
            // variant 5 expects its first six codes, so the first three have to be the same in
            // both tables, apart from letter case.
            if (i >= 3)
                Add(qPrintable(KoeffTypicalProj_Metod[i].toString()), 0, KoeffRootCode, 10 + i);
        }
        // Belongs to none of the expected code lists. It proves that other coefficients are not
        // loaded, and serves as the one already on a line.
        Add("AAAAAAAA-0000-0000-0000-000000000001", 0, KoeffRootCode, 20);
    }

    // Stores a correction the way the loader reads it: the whole object as a stream in PR, with
    // its code beside it, and one POPRLINK row for each range of rates.
    void AddPopr(const QString &code, int typeCalc, std::initializer_list<std::pair<const char *, const char *>> ranges)
    {
        TPopravka p;
        p.Code = code;
        p.Name[0] = QStringLiteral("Поправка ") + code;
        p.TypeCalc = typeCalc;
        p.FValue = p.FDefVal = 1.2;
        TMemoryStream pr;
        p.SaveToStreamBase(pr);
        TIBSQL q(dm.DB);
        q.SetSQL(QStringLiteral("insert into POPR (CODE, PR) values (:CODE, :PR)"));
        q.ParamByName(QStringLiteral("CODE")).SetString(code);
        q.ParamByName(QStringLiteral("PR")).SetBytes(pr.Bytes());
        q.ExecQuery();
        q.Close();
        for (const auto &[low, high] : ranges) {
            q.SetSQL(QStringLiteral("insert into POPRLINK (CODEPOPR, OBOSNOV1, OBOSNOV2) values (:C, :A, :B)"));
            q.ParamByName(QStringLiteral("C")).SetString(code);
            q.ParamByName(QStringLiteral("A")).SetString(QString::fromUtf8(low));
            q.ParamByName(QStringLiteral("B")).SetString(QString::fromUtf8(high));
            q.ExecQuery();
            q.Close();
        }
        // Commits once the correction and all its ranges are written, and keeps the transaction
        // open for further use.
        q.Transaction().CommitRetaining();
    }

    // As a member it takes effect before the constructor body runs and lasts for the whole test.
    // The dialog text "1,20" depends on the decimal comma.
    ScopedRegionalSettings FRegional{QChar(','), QChar(' ')};

    static QTreeWidget *Tree(QWidget *w, const char *name)
    {
        return w->findChild<QTreeWidget *>(QString::fromLatin1(name));
    }
};

TEST_F(KoeffB0Test, OnlyTheB0CorrectionsOfTheBookHoldingTheRateAreListedOnce)
{
    TIBSQL q(dm.DB);
    const auto rows = LoadPopravkiB0(q, Basis);
    QStringList codes;
    for (const auto &p : rows)
        codes << p->Code;
    // B01 has two ranges that hold the rate, so a plain join would list it twice.
    EXPECT_EQ(codes, QStringList({QStringLiteral("00И0-B01"), QStringLiteral("00И0-B02")}));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]->Name[0], QStringLiteral("Поправка 00И0-B01"));
    // A rate of a book without B0 corrections lists none.
    EXPECT_TRUE(LoadPopravkiB0(q, QStringLiteral("00Ж00001000100010005")).empty());
}

TEST_F(KoeffB0Test, TheCoefficientCodesFollowTheNormativeVariant)
{
    TIBSQL q(dm.DB);
    struct TCase {
        int TypeDSTU;
        const QStringView *Table;
        int Count;
    };
    // Variant 0 takes the first three codes of the common table, variants 1 and 3 take six, and
    // variant 5 takes six from its own table.
    for (const TCase &c : {TCase{0, KoeffTypicalProj, 3}, TCase{5, KoeffTypicalProj_Metod, 6},
                           TCase{1, KoeffTypicalProj, 6}, TCase{3, KoeffTypicalProj, 6}}) {
        QStringList expected;
        for (int i = 0; i < c.Count; ++i)
            expected << c.Table[i].toString().toUpper();
        expected.sort();
        EXPECT_EQ(Codes(LoadKoeffB0(q, c.TypeDSTU)), expected) << c.TypeDSTU;
    }
}

TEST_F(KoeffB0Test, AtMostOneTypicalProjectCoefficientStays)
{
    TIBSQL q(dm.DB);
    const auto koefs = LoadKoeffB0(q, 1);
    ASSERT_EQ(koefs.size(), 6u);
    TCollKoefficent line(QStringLiteral("К"));
    line.AddCopy(*Read(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001")));
    // The choice starts from the line's coefficients and has no corrections. Choosing koefs[2]
    // replaces koefs[0], and choosing koefs[2] again removes it, while the coefficient outside the
    // table stays throughout.
    TKoeffB0Choice choice(&line, nullptr);
    choice.ChooseKoef(*koefs[0]);
    choice.ChooseKoef(*koefs[2]);
    EXPECT_EQ(Codes(choice.Koef()),
              QStringList({QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"), koefs[2]->Code}));
    choice.ChooseKoef(*koefs[2]);
    EXPECT_EQ(Codes(choice.Koef()), QStringList({QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001")}));
    // The line's own list is never touched.
    EXPECT_EQ(line.Count(), 1);
}

TEST_F(KoeffB0Test, TheDialogTogglesTheSwitchRemovesCheckedItemsAndCancelReturnsTheOpeningLists)
{
    TCollPopravka linePopr;
    {
        TIBSQL q(dm.DB);
        auto rows = LoadPopravkiB0(q, Basis);
        // The list takes over the second row, B02, so the dialog has to open with its item 1
        // checked.
        linePopr.Add(std::move(rows[1])); // 00И0-B02 is on the line already
    }
    // Both passes use the same linePopr. The second can open with B02 checked only if applying the
    // first left the line's list alone.
    for (bool apply : {true, false}) {
        TfmKoeffB0 dlg(nullptr, Basis, 0, nullptr, &linePopr, 1);
        QTreeWidget *popr = Tree(&dlg, "vtPopravki");
        QTreeWidget *koef = Tree(&dlg, "vtKoeff");
        ASSERT_EQ(popr->topLevelItemCount(), 2);
        ASSERT_EQ(koef->topLevelItemCount(), 6);
        EXPECT_EQ(popr->topLevelItem(1)->checkState(TfmKoeffB0::vtPopr_Check), Qt::Checked);
        EXPECT_EQ(popr->topLevelItem(0)->text(TfmKoeffB0::vtPopr_Name), QStringLiteral("Поправка 00И0-B01"));
        EXPECT_EQ(popr->topLevelItem(0)->text(TfmKoeffB0::vtPopr_Value), QStringLiteral("1,20"));

        popr->topLevelItem(0)->setCheckState(TfmKoeffB0::vtPopr_Check, Qt::Checked);
        koef->topLevelItem(0)->setCheckState(TfmKoeffB0::vtKoeff_Name, Qt::Checked);
        // Checking item 3 must clear item 0 in the tree as well, because at most one typical
        // coefficient may stay chosen.
        koef->topLevelItem(3)->setCheckState(TfmKoeffB0::vtKoeff_Name, Qt::Checked);
        EXPECT_EQ(koef->topLevelItem(0)->checkState(TfmKoeffB0::vtKoeff_Name), Qt::Unchecked);
        EXPECT_EQ(koef->topLevelItem(3)->checkState(TfmKoeffB0::vtKoeff_Name), Qt::Checked);
        EXPECT_EQ(Codes(dlg.Choice().Popr()).size(), 2);

        auto *sw = dlg.findChild<QCheckBox *>(QStringLiteral("cbKoeffOut"));
        // Turning the switch on empties both lists and clears the check marks. Turning it off
        // again does not bring the former choices back.
        sw->setChecked(true);
        EXPECT_EQ(dlg.Choice().Popr().GetCount(), 0);
        EXPECT_EQ(dlg.Choice().Koef().Count(), 0);
        sw->setChecked(false);
        EXPECT_EQ(dlg.Choice().Popr().GetCount(), 0);
        EXPECT_EQ(koef->topLevelItem(3)->checkState(TfmKoeffB0::vtKoeff_Name), Qt::Unchecked);
        // Chosen after the lists were emptied, B01 alone is now the edited result. It differs from
        // the opening B02, so the two buttons can be told apart.
        popr->topLevelItem(0)->setCheckState(TfmKoeffB0::vtPopr_Check, Qt::Checked);

        dlg.findChild<QPushButton *>(QString::fromLatin1(apply ? "btApply" : "btCancel"))->click();
        EXPECT_EQ(dlg.result(), apply ? 1 : 2);
        // With true the choice hands over the edited list, with false the one it was opened with.
        // The coefficients are empty either way: none were passed in, and the switch removed the
        // one checked.
        const auto resultPopr = dlg.Choice().TakePopr(apply);
        const auto resultKoef = dlg.Choice().TakeKoef(apply);
        EXPECT_EQ(Codes(*resultPopr),
                  apply ? QStringList({QStringLiteral("00И0-B01")}) : QStringList({QStringLiteral("00И0-B02")}));
        EXPECT_EQ(resultKoef->Count(), 0);
    }
}
