// What the coefficients window changes in KOEFF: one level deleted, one row
// restored, the purge, the move, the name filter, the index sets and the
// templates of user coefficients, checked whole before any write.

#include "KoefTestSupport.h"
#include "UKoefUserCommands.h"
#include "Util.h"
#include "UTemplateFile.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Adds a temporary directory to the database fixture. It belongs to one test and is removed with
// the fixture, so template files of different tests cannot meet.
class KoefUserCommandsTest : public KoefDbTest {
protected:
    QString File(const char *name) const { return Dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir Dir;
};

TEST_F(KoefUserCommandsTest, DeleteMarksOneLevelRestoreOneRowPurgeKeepsProtectedKinds)
{
    // F1 holds A, F2 and K100, and C lies one level deeper in F2. Deleting F1 therefore has a
    // direct child to mark, a grandchild to leave alone and a direct child of a protected kind to
    // skip.
    Add("F1", 1, KoeffRootCode, 0);
    Add("A", 0, "F1", 0);
    Add("F2", 1, "F1", 1);
    Add("C", 0, "F2", 0);
    Add("K100", 100, "F1", 2);
    Add("K101", 101, KoeffRootCode, 3, "", 1); // deleted, but never purged by the window
    TIBSQL q(dm.DB);

    EXPECT_TRUE(KoefDeleteRow(q, QStringLiteral("F1")));
    // The first element names the pair type, and the braced ones after it are converted to it. C
    // keeps STATE 0 although its folder F2 is marked, because the deletion does not descend
    // further.
    for (const auto &[code, state] : {std::pair{"F1", 1}, {"A", 1}, {"F2", 1}, {"C", 0}, {"K100", 0}})
        EXPECT_EQ(StateOf(QString::fromUtf8(code)), state) << code;
    // The result tells whether a deletion took place: it is false for a row already marked, for
    // the protected K100 and for a code without a row.
    EXPECT_FALSE(KoefDeleteRow(q, QStringLiteral("F1"))) << "already deleted";
    EXPECT_FALSE(KoefDeleteRow(q, QStringLiteral("K100")));
    EXPECT_EQ(StateOf(QStringLiteral("K100")), 0);
    EXPECT_FALSE(KoefDeleteRow(q, QStringLiteral("NONE")));

    KoefRestoreRow(q, QStringLiteral("F1"));
    EXPECT_EQ(StateOf(QStringLiteral("F1")), 0);
    EXPECT_EQ(StateOf(QStringLiteral("A")), 1) << "only the folder comes back";

    // A and F2 still carry STATE 1, since restoring F1 did not touch them, and now their rows go
    // for good. C survives, but its CODEPAR names the removed F2 until the move below puts it
    // under F1.
    KoefPurgeDeleted(q);
    EXPECT_EQ(StateOf(QStringLiteral("A")), -1);
    EXPECT_EQ(StateOf(QStringLiteral("F2")), -1);
    EXPECT_EQ(StateOf(QStringLiteral("C")), 0);
    EXPECT_EQ(StateOf(QStringLiteral("K101")), 1) << "rows of KIND 100/101 are never deleted";

    KoefMoveRows(q, {QStringLiteral("C")}, QStringLiteral("F1"));
    EXPECT_EQ(ParentOf(QStringLiteral("C")), QStringLiteral("F1"));
    EXPECT_EQ(StateOf(QStringLiteral("C")), 0) << "a moved coefficient keeps its code";
}

// A folder moved into itself or below itself would hang from nothing: it is
// refused and nothing of the selection moves.
TEST_F(KoefUserCommandsTest, AFolderIsNeverMovedIntoItselfOrBelowItself)
{
    // The folders form the chain F1, F2, F3, with A beside F2 inside F1 and G apart at the top.
    // This gives targets at depth zero, one and two below the folder being moved.
    Add("F1", 1, KoeffRootCode, 0);
    Add("F2", 1, "F1", 1);
    Add("F3", 1, "F2", 2);
    Add("A", 0, "F1", 3);
    Add("G", 1, KoeffRootCode, 4);
    TIBSQL q(dm.DB);
    // The cases share one tree and run in order. The refused ones come first and leave it as it
    // was; then F2 goes to G and returns to F1, which is allowed because F1 does not lie below F2.
    // A by itself may go to F3, yet together with F2 the same target is refused for both.
    const struct {
        QStringList Codes;
        const char *Target;
        bool Refused;
    } cases[] = {
        {{"F1"}, "F1", true},
        {{"F1"}, "F2", true},
        {{"F1"}, "F3", true},
        {{"A", "F2"}, "F3", true},
        {{"F2"}, "G", false},
        {{"F2"}, "F1", false},
        {{"A"}, "F3", false},
    };
    for (const auto &c : cases) {
        const QString target = QString::fromUtf8(c.Target);
        SCOPED_TRACE((c.Codes.join(QLatin1Char(',')) + QStringLiteral(" -> ") + target).toStdString());
        // The parents of all five rows are compared, not just those of the selection, so a partial
        // move of A before F2 is rejected would show.
        QStringList before;
        for (const char *code : {"F1", "F2", "F3", "A", "G"})
            before << ParentOf(QString::fromUtf8(code));
        if (c.Refused) {
            EXPECT_THROW(KoefMoveRows(q, c.Codes, target), EInvalid);
            QStringList after;
            for (const char *code : {"F1", "F2", "F3", "A", "G"})
                after << ParentOf(QString::fromUtf8(code));
            EXPECT_EQ(after, before) << "nothing moved";
        } else {
            KoefMoveRows(q, c.Codes, target);
            for (const QString &code : c.Codes)
                EXPECT_EQ(ParentOf(code), target);
        }
    }
}

TEST_F(KoefUserCommandsTest, FolderChoicesAndIndexSets)
{
    // F1 lies inside F2 but is expected as an entry of its own, so the choice list is flat. FD is
    // left out because it is deleted, and the rows of KIND 201 because they are not user folders.
    Add("F2", 1, KoeffRootCode, 2);
    Add("F1", 1, "F2", 1);
    Add("FD", 1, KoeffRootCode, 0, "", 1);
    Add("S2", 201, KoeffRootCode, 2);
    Add("S1", 201, KoeffRootCode, 1);
    Add("SUB", 201, "S1", 0);
    TIBSQL q(dm.DB);
    const auto folders = KoefUserFolderChoices(q);
    QStringList codes;
    for (const auto &f : folders)
        codes << f.Code;
    EXPECT_EQ(codes, (QStringList{KoeffRootCode, "F1", "F2"}));
    EXPECT_EQ(folders[0].Name, QStringLiteral("[Верхний уровень]"));

    // The default must be set before the sets are loaded, because Current is read from the loaded
    // result. SUB does not appear: only sets directly under the root count, and S1 with NUM 1
    // comes before S2.
    SetDefaultIndexGroup(QStringLiteral("S2"), q);
    const auto sets = LoadKoefIndexSets(q);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].Set->Code, QStringLiteral("S1"));
    EXPECT_FALSE(sets[0].Current);
    EXPECT_EQ(sets[1].Set->Code, QStringLiteral("S2"));
    EXPECT_TRUE(sets[1].Current);
}

TEST_F(KoefUserCommandsTest, FilterKeepsNamesAndEqualNumbersAndPrunesEmptyFolders)
{
    // Builds a node in memory, without a KOEFF row. The second name gets the ending " укр", so a
    // filter can match a coefficient through that name alone.
    const auto node = [](const char *code, int kind, const char *name, const char *formula) {
        TKoefTabNode n{std::make_unique<TKoefficent>(), {}, {}};
        n.Koef->Code = QString::fromUtf8(code);
        n.Koef->BaseKind = kind;
        n.Koef->Name[0] = QString::fromUtf8(name);
        n.Koef->Name[1] = QString::fromUtf8(name) + QStringLiteral(" укр");
        n.Koef->set_FormulaI(QString::fromUtf8(formula));
        return n;
    };
    // Filtering changes the tree in place and the nodes own their coefficients, so every case
    // builds a new tree.
    const auto tree = [&] {
        std::vector<TKoefTabNode> t;
        t.push_back(node("F1", 1, "Папка", ""));
        t[0].Children.push_back(node("A", 0, "Горные условия", "1,15"));
        t[0].Children.push_back(node("B", 0, "Стесненность", "1,2"));
        t.push_back(node("F2", 1, "Папка 2", ""));
        t[1].Children.push_back(node("F3", 1, "Вложенная", ""));
        t[1].Children[0].Children.push_back(node("C", 0, "Реконструкция", "1,15"));
        t.push_back(node("I", 200, "Индекс", "2"));
        t.push_back(node("E", 1, "Пустая", ""));
        return t;
    };
    const auto codes = [](const std::vector<TKoefTabNode> &t) {
        QStringList out;
        // A lambda cannot call itself by name through auto, so the recursive walk goes through a
        // std::function captured by reference. It lists a folder before its contents.
        std::function<void(const std::vector<TKoefTabNode> &)> walk = [&](const auto &level) {
            for (const auto &n : level) {
                out << n.Koef->Code;
                walk(n.Children);
            }
        };
        walk(t);
        return out;
    };
    const struct {
        const char *Filter;
        QStringList Codes;
    } cases[] = {
        {"", {"F1", "A", "B", "F2", "F3", "C", "I", "E"}},
        {"горн", {"F1", "A", "I"}},
        {"НОСТЬ УКР", {"F1", "B", "I"}},
        {"1.15", {"F1", "A", "F2", "F3", "C", "I"}},
        {"1,2", {"F1", "B", "I"}},
        {"нет такого", {"I"}},
    };
    for (const auto &c : cases) {
        auto t = tree();
        FilterKoefTree(t, QString::fromUtf8(c.Filter));
        EXPECT_EQ(codes(t), c.Codes) << c.Filter;
    }
}

TEST_F(KoefUserCommandsTest, TemplateGoldenBytesAndRoundTrip)
{
    Add("F1", 1, KoeffRootCode, 0, "", 0, 0, "Папка");
    Add("A", 0, "F1", 0, "", 0, 0, "Коэф", 1.15);
    TCollKoefficent list{QString()};
    for (const auto &row : Rows)
        list.AddCopy(*row);
    // The name is given without an extension. Saving adds ".tmpl", and loading takes the full
    // name.
    const QString file = File("users");
    SaveKoeffListToTemplate(file, list);
    QFile f(file + QStringLiteral(".tmpl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QByteArray title = ToWin1251(QStringLiteral("архив пользовательских коэффициентов"));
    QByteArray head("\x01\x04", 2);
    // The title length takes two bytes, low byte first, and counts Windows-1251 bytes. The 36
    // characters of this title take one byte each, so the length is written as 36, 0.
    head.append(char(title.size() & 0xFF)).append(char(title.size() >> 8)).append(title);
    TMemoryStream body;
    list.SaveToStream(body);
    // The header is pinned byte by byte, while the body has to equal what the list itself streams.
    EXPECT_EQ(bytes, head + body.Bytes());

    // The same database: rewritten in place; the row changed in between comes back.
    TIBSQL q(dm.DB);
    const int before = Count();
    // Moves A to the root after the template was saved. Loading then has to bring back F1 as its
    // parent without adding a row, which shows that rows are matched by code.
    KoefMoveRows(q, {QStringLiteral("A")}, KoeffRootCode);
    EXPECT_EQ(LoadKoefTemplateToBase(q, f.fileName()), 2);
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(ParentOf(QStringLiteral("A")), QStringLiteral("F1"));
    // Another database: inserted.
    ExecCommit(dm.DB, QStringLiteral("delete from KOEFF"));
    // KOEFF is empty here, so the parent F1 of A can only be found among the rows of the template
    // itself.
    EXPECT_EQ(LoadKoefTemplateToBase(q, f.fileName()), 2);
    EXPECT_EQ(Read(QStringLiteral("A"))->get_NameI(0), QStringLiteral("Коэф"));
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("A"))->get_FaktI(), 1.15);
}

TEST_F(KoefUserCommandsTest, BadTemplatesAreRefusedBeforeAnyWrite)
{
    // N1 is a normative row and UF a user folder. The cases below need one code that a template
    // may not overwrite or use as a parent, and one that it may use as a parent.
    Add("N1", 300, KoefDbn2000Root, 0);
    Add("UF", 1, KoeffRootCode, 0);
    const int before = Count();
    const auto koef = [](const char *code, int kind, const QString &parent) {
        auto k = std::make_unique<TKoefficent>();
        k->Code = QString::fromUtf8(code);
        k->BaseKind = kind;
        k->CodeParent = parent;
        return k;
    };
    struct Case {
        const char *Name;
        std::vector<std::unique_ptr<TKoefficent>> Rows;
    };
    // Case holds unique pointers and cannot be copied, so the rows are pushed one by one instead
    // of coming from an initializer list.
    std::vector<Case> cases;
    cases.push_back({"normative row", {}});
    // The acceptable OK1 comes before the bad row. A loader that wrote rows while checking them
    // would leave OK1 behind, and the count would differ.
    cases.back().Rows.push_back(koef("OK1", 0, KoeffRootCode));
    cases.back().Rows.push_back(koef("X", 300, KoefDbn2000Root));
    cases.push_back({"code of another kind", {}});
    cases.back().Rows.push_back(koef("OK1", 0, KoeffRootCode));
    cases.back().Rows.push_back(koef("N1", 0, KoeffRootCode));
    cases.push_back({"unknown parent", {}});
    // N1 does exist in KOEFF, but it is not a user folder, so it does not count as a parent.
    cases.back().Rows.push_back(koef("OK1", 0, QStringLiteral("N1")));
    cases.push_back({"empty code", {}});
    cases.back().Rows.push_back(koef("", 0, KoeffRootCode));
    TIBSQL q(dm.DB);
    for (Case &c : cases) {
        TCollKoefficent list{QString()};
        // Ownership passes to the list, which leaves null pointers in the case, so each case can
        // be used once.
        for (auto &k : c.Rows)
            list.Add(std::move(k));
        SaveKoeffListToTemplate(File(c.Name), list);
        EXPECT_THROW(LoadKoefTemplateToBase(q, File(c.Name) + QStringLiteral(".tmpl")), EKoefTemplate) << c.Name;
        EXPECT_EQ(Count(), before) << c.Name;
    }
    // A row under a user folder of the database is accepted.
    TCollKoefficent good{QString()};
    good.Add(koef("OK2", 0, QStringLiteral("UF")));
    SaveKoeffListToTemplate(File("good"), good);
    EXPECT_EQ(LoadKoefTemplateToBase(q, File("good.tmpl")), 1);

    // Another mask, and a count beyond the bound.
    const auto refused = [&](uint16_t mask, int32_t count) {
        // The body is nothing but the four bytes of the row count, so the header and the count can
        // be varied without building coefficients. The lambda returns the text of the refusal, or
        // an empty string when the file is accepted.
        TMemoryStream body;
        body.WriteValue<int32_t>(count);
        SaveTemplateFile(File("raw.tmpl"), mask, QStringLiteral("t"), body.Bytes());
        try {
            LoadKoefTemplateToBase(q, File("raw.tmpl"));
        } catch (const EKoefTemplate &e) {
            return e.Message;
        }
        return QString();
    };
    EXPECT_EQ(refused(0x0400, 0), QStringLiteral("Данный файл не является архивом пользовательских коэффициентов!"));
    EXPECT_FALSE(refused(tmplKoeffUsers, MaxKoefTemplateRows + 1).isEmpty());
    EXPECT_FALSE(refused(tmplKoeffUsers, 5).isEmpty()) << "a count the body does not hold";
    // OK2 is the one row added; none of the refused files has changed the table.
    EXPECT_EQ(Count(), before + 1);
}

} // namespace
