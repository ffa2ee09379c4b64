// The kinds-of-design-works window around its frame: loading each kind of
// object, the section "Сметная документация", "Коэффициенты" on selected
// kinds, the coefficient grid, the frame's coefficient column, variants and
// closing.

#include "CellEditTestSupport.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassPopravka.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaManual.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "URatesContext.h"
#include "UVidProektRabotRules.h"
#include "UfmVidPrRabotList.h"
#include "UfmVidProektRabot.h"
#include "Util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolBar>

#include <stdexcept>

namespace {

// Gives the codes of one kind in list order, or "-" when the kind has no list, so a removed list
// and an emptied one look different.
QString WindowCodesOf(const TCollKoefProc &lists, int id)
{
    const int i = lists.IndexOfProc(id);
    if (i < 0)
        return QStringLiteral("-");
    QStringList codes;
    for (int j = 0; j < lists.Item(i)->Koef.Count(); ++j)
        codes << lists.Item(i)->Koef.Item(j)->Code;
    return codes.join(QLatin1Char(' '));
}

// The value goes in twice, as the number and as the formula text, so that a coefficient starts out
// consistent, as one typed by the user would be.
std::unique_ptr<TKoefficent> K(const QString &code, double value = 1.0)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = code;
    k->Name[0] = QStringLiteral("Коэффициент ") + code;
    k->set_FaktI(value);
    k->Formula = FormatFloat(QStringLiteral("#0.#####"), value);
    return k;
}

// Takes the coefficients by value and moves them into the new list, which owns them from then on.
// A null list or id is not checked for, and a second call for the same id would add a second list.
void AddList(TCollKoefProc &lists, int id, std::vector<std::unique_ptr<TKoefficent>> koefs)
{
    auto item = std::make_unique<TKoefProc>();
    item->ProcID = id;
    for (auto &k : koefs)
        item->Koef.Add(std::move(k));
    lists.Add(std::move(item));
}

// Elements of an initializer list are const, so unique pointers cannot be moved out of one.
// Building the vector from plain codes gets round that.
std::vector<std::unique_ptr<TKoefficent>> Ks(std::initializer_list<const char *> codes)
{
    std::vector<std::unique_ptr<TKoefficent>> list;
    for (const char *c : codes)
        list.push_back(K(QString::fromLatin1(c)));
    return list;
}

} // namespace

// Each test gets its own instance of this fixture. It fills the shared rates context with three
// kind names and replaces the static hook that reads the section coefficient; the destructor
// undoes both, so tests do not influence one another.
class VidProektRabotWindowTest : public ::testing::Test {
protected:
    VidProektRabotWindowTest()
    {
        // The context is shared by the whole process, so it is emptied before names are added
        // under ids an earlier test may have used.
        ResetRatesContext();
        AddName(1, QStringLiteral("Чертежи"), QStringLiteral("Креслення"));
        // Kind 2 is the one whose name holds the word the window looks for when no section is set
        // yet.
        AddName(2, QStringLiteral("Сметная документация"), QStringLiteral("Кошторисна документація"));
        AddName(3, QStringLiteral("Пояснительная записка"), QStringLiteral("Пояснювальна записка"));
        // The hooks are static members, shared by every window, so the values found here must be
        // put back afterwards.
        FSavedSelect = TfmVidProektRabot::SelectKoef;
        FSavedRead = TfmVidProektRabot::ReadSectionKoef;
        // Each call makes a new coefficient, because the caller becomes its owner.
        TfmVidProektRabot::ReadSectionKoef = [] {
            auto k = K(KoefIdSmetaCode);
            k->Name[0] = QStringLiteral("Сметная документация");
            return k;
        };
    }
    ~VidProektRabotWindowTest() override
    {
        // A test may leave a lambda here that refers to its own local variables. Restoring the
        // hook in the destructor also covers a test that ends early on a failed ASSERT.
        TfmVidProektRabot::SelectKoef = FSavedSelect;
        TfmVidProektRabot::ReadSectionKoef = FSavedRead;
        ResetRatesContext();
    }

    static void AddName(int id, const QString &ru, const QString &ua)
    {
        auto name = std::make_unique<TProcentName>();
        name->NameRU = ru;
        name->NameUa = ua;
        RatesContext().VidRabName.Add(QString::number(id), std::move(name));
    }

    // The share goes into FValue[0]. With the default 0 the percentages add up to nothing, which
    // makes the window show the whole sum.
    static void AddKinds(TCollProcentRasc &list, std::initializer_list<int> ids, double share = 0)
    {
        for (const int id : ids) {
            auto kind = std::make_unique<TProcentRasc>();
            kind->ID = id;
            kind->FValue[0] = share;
            list.Add(std::move(kind));
        }
    }

    // A rate line of the kind with kinds 1, 2 and 3.
    static std::unique_ptr<TRascenkaParent> Line(TRascenkaClassType kind)
    {
        std::unique_ptr<TRascenkaParent> line;
        // A section line has a class of its own; the other kinds used here share TRascenkaBase and
        // differ only in the kind passed in.
        if (kind == tpRazdel)
            line = std::make_unique<TRascenkaRazdel>(nullptr);
        else
            line = std::make_unique<TRascenkaBase>(kind);
        AddKinds(*line->Proc, {1, 2, 3});
        return line;
    }

    static QTreeWidgetItem *RowOf(TfmVidProektRabot &w, int id)
    {
        return w.Frame()->GetNodeById(id);
    }

    // Selects rows as a user would, with the first id as the current row. Each id must have a row,
    // since the result of the lookup is used unchecked.
    static void Select(TfmVidProektRabot &w, std::initializer_list<int> ids)
    {
        QTreeWidget *grid = w.Frame()->Grid();
        grid->clearSelection();
        bool first = true;
        for (const int id : ids) {
            // Only the first row is made current. Depending on the selection mode, setting the
            // current item can also change the selection, which would drop rows selected before
            // it.
            if (first)
                grid->setCurrentItem(RowOf(w, id));
            first = false;
            RowOf(w, id)->setSelected(true);
        }
    }

    // Holds the regional settings for the whole test. As a member it is built before the
    // constructor body runs, and the expected texts with a decimal comma depend on it.
    ScopedRegionalSettings FRegional;
    decltype(TfmVidProektRabot::SelectKoef) FSavedSelect;
    decltype(TfmVidProektRabot::ReadSectionKoef) FSavedRead;
};

TEST_F(VidProektRabotWindowTest, OwnerKindSectionCommandAndTopRowByObject)
{
    struct TCase {
        TRascenkaClassType Kind;
        int Owner;
        bool Section;
    };
    // The five kinds with owner 30 offer the section command. A section line belongs to 20 and
    // tpBaseAx to 0, and neither offers it.
    for (const TCase &c : {TCase{tpBase, 30, true}, TCase{tpTextPos, 30, true}, TCase{tpCalc, 30, true},
                           TCase{tpObserveNew, 30, true}, TCase{tpCalcObserveNew, 30, true},
                           TCase{tpRazdel, 20, false}, TCase{tpBaseAx, 0, false}}) {
        SCOPED_TRACE(int(c.Kind));
        auto line = Line(c.Kind);
        // The two sums differ, so the text "1 234,57" below proves which one was taken. All shares
        // are 0 here, so it has to be the whole sum.
        line->FSumma = 1234.567;
        line->FSummaWOProcents = 1000;
        TfmVidProektRabot w(nullptr, c.Kind == tpRazdel ? vrmEditRazdel : vrmEditRasc, 0);
        w.LoadProcent(0, QStringLiteral("3"), QStringLiteral("1-2-3"), QStringLiteral("Проект"), 0, 2,
                      line.get(), 4);
        EXPECT_EQ(w.OwnerKind(), c.Owner);
        EXPECT_EQ(w.TypeProject(), 4);
        EXPECT_EQ(FindByName<QAction>(&w, QStringLiteral("actIdSmeta"))->isVisible(), c.Section);
        // Percentages adding up to 0: the whole sum.
        auto *top = FindByName<QTreeWidget>(&w, QStringLiteral("dxRasc"));
        EXPECT_EQ(top->topLevelItem(0)->text(TfmVidProektRabot::rascSumma), QStringLiteral("1 234,57"));
        EXPECT_FALSE(top->isColumnHidden(TfmVidProektRabot::rascSumma));
        EXPECT_FALSE(top->isColumnHidden(TfmVidProektRabot::rascNum));
    }

    // Percentages that add up to more than 0: the sum without them; a section
    // line always shows its whole sum.
    for (const bool section : {false, true}) {
        auto line = Line(section ? tpRazdel : tpBase);
        // One kind at 40 and two at 0 add up to 40. The base line therefore shows 200, the sum
        // without percentages, while the section line keeps 500.
        line->Proc->GetItem(0)->FValue[0] = 40;
        line->FSumma = 500;
        line->FSummaWOProcents = 200;
        TfmVidProektRabot w(nullptr, vrmEditRasc, 0);
        w.LoadProcent(0, QString(), QString(), QStringLiteral("Проект"), 0, 0, line.get(), 0);
        EXPECT_DOUBLE_EQ(w.SummaOrig(), section ? 500 : 200);
    }

    // A manual line, an estimate, the project: no sum column; a blank number
    // or basis hides its column.
    TCollSmetaDocument project;
    // The estimate is built on this project, and the value 3 set here comes back as TypeProject
    // for both of them, although LoadProcent is given -1.
    project.FTypeSmeta = 3;
    auto smeta = std::make_unique<TSmetaDocumentBase>(&project);
    smeta->SetSmetaKind(2);
    TRascenkaManual manual(0);
    struct TDoc {
        TVidRabObject Object;
        int Owner, TypeProject, TypeSmeta, SmetaKind;
    };
    // The manual line has no owner kind and reports -1 throughout. Only the estimate has an
    // estimate type and a kind of its own, 0 and 2.
    for (const TDoc &d : {TDoc{&manual, -1, -1, -1, 0}, TDoc{smeta.get(), 10, 3, 0, 2},
                          TDoc{&project, 0, 3, -1, 0}}) {
        SCOPED_TRACE(d.Owner);
        TfmVidProektRabot w(nullptr, vrmEditDoc, 0);
        // The number is a single space, not an empty string: text made only of blanks must hide
        // the column too.
        w.LoadProcent(0, QStringLiteral(" "), QString(), QStringLiteral("Смета"), 0, 2, d.Object, -1);
        EXPECT_EQ(w.OwnerKind(), d.Owner);
        EXPECT_EQ(w.TypeProject(), d.TypeProject);
        EXPECT_EQ(w.TypeSmeta(), d.TypeSmeta);
        EXPECT_EQ(w.SmetaKind(), d.SmetaKind);
        auto *top = FindByName<QTreeWidget>(&w, QStringLiteral("dxRasc"));
        EXPECT_TRUE(top->isColumnHidden(TfmVidProektRabot::rascSumma));
        EXPECT_TRUE(top->isColumnHidden(TfmVidProektRabot::rascNum));
        EXPECT_TRUE(top->isColumnHidden(TfmVidProektRabot::rascObosnov));
    }

    // Anything else is refused with the window's message.
    TfmVidProektRabot w(nullptr, vrmEditDoc, 0);
    try {
        // A default-constructed TVidRabObject carries none of the objects used above, so
        // LoadProcent has to throw.
        w.LoadProcent(0, QString(), QString(), QString(), 0, 2, TVidRabObject{}, -1);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  Tr(QStringLiteral("Ошибка при передаче данных в окно видов проектных работ")));
    }
}

TEST_F(VidProektRabotWindowTest, ModesShowTheCoefficientGridAndTheButtons)
{
    struct TCase {
        TVidRabotMode Mode;
        bool Grid, AddVid, SelectAll;
    };
    // Only the view mode hides the coefficient grid. Adding kinds and switching all on are
    // independent of each other: vrmEditRascL has just the first, vrmEditRazdel just the second.
    for (const TCase &c : {TCase{vrmEditRasc, true, true, true}, TCase{vrmEditDoc, true, false, false},
                           TCase{vrmEditRascL, true, true, false}, TCase{vrmEditRazdel, true, false, true},
                           TCase{vrmRascView, false, false, false}}) {
        SCOPED_TRACE(int(c.Mode));
        TfmVidProektRabot w(nullptr, c.Mode, 0);
        // The window is never shown here, so isVisible would be false for each child widget.
        // isVisibleTo tells whether the widget would appear together with the window. An action
        // has no such dependence on its parent.
        EXPECT_EQ(FindByName(&w, QStringLiteral("dxKoef"))->isVisibleTo(&w), c.Grid);
        EXPECT_EQ(FindByName<QAction>(&w, QStringLiteral("actAddVid"))->isVisible(), c.AddVid);
        EXPECT_EQ(FindByName(&w, QStringLiteral("rzBtnSelectAll"))->isVisibleTo(&w), c.SelectAll);
    }
}

TEST_F(VidProektRabotWindowTest, TheSectionCoefficientCheckedUncheckedAndCheckedAgain)
{
    auto line = Line(tpBase);
    TfmVidProektRabot w(nullptr, vrmEditRasc, 0);
    w.LoadProcent(0, QString(), QString(), QStringLiteral("Проект"), 0, 2, line.get(), 0);
    // No section yet: the kind whose name holds "СМЕТ".
    EXPECT_EQ(w.IdSmeta(), 2);
    auto *box = FindByName<QCheckBox>(&w, QStringLiteral("cbIdSmeta"));
    EXPECT_EQ(box->text(), Tr(QStringLiteral("Расчет раздела")) + QStringLiteral(" \"Сметная документация\""));
    EXPECT_FALSE(box->isChecked());

    // The click goes through the check box itself, so the connection to the window's handler is
    // tested as well as the rule behind it.
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(w.Proc()->IdSmeta, 2);
    ASSERT_EQ(WindowCodesOf(w.KoefProc(), 2), KoefIdSmetaCode);
    // The pointer is kept across the clicks that follow. That works because unchecking marks the
    // coefficient instead of destroying it.
    const TKoefficent *koef = w.KoefProc().Item(w.KoefProc().IndexOfProc(2))->Koef.Item(0);
    EXPECT_EQ(koef->FormulaInit, QStringLiteral("=ВР_ПРОЦ_СУМ / ВР_ПРОЦ_100"));

    box->click();
    EXPECT_FALSE(box->isChecked());
    // The section id is reset at once, while the coefficient stays in the list with state 1 until
    // the changes are applied.
    EXPECT_EQ(w.Proc()->IdSmeta, -2);
    EXPECT_EQ(koef->StateVid, 1);
    // Applying collects the marked coefficients into the deletion list, as pairs of code and kind.
    w.ApplyClick();
    ASSERT_EQ(w.KoefDelList().size(), 1u);
    EXPECT_EQ(w.KoefDelList()[0], std::make_pair(KoefIdSmetaCode, 2));

    // Checked again before applying: the mark goes, nothing to delete.
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(koef->StateVid, 0);
    // The second apply builds the deletion list anew. If it only added to the old one, the pair
    // from the first apply would still be there.
    w.ApplyClick();
    EXPECT_TRUE(w.KoefDelList().empty());
    EXPECT_TRUE(w.Apply);

    // A line whose section is on opens checked, with its own kind.
    line->Proc->IdSmeta = 3;
    // The box opens checked because kind 3 holds the section coefficient, which is recognised by
    // this code.
    AddList(*line->KoefsProc, 3, Ks({"C0600BB2-B084-4D38-91FB-DA5E002A860F"}));
    TfmVidProektRabot again(nullptr, vrmEditRasc, 0);
    again.LoadProcent(0, QString(), QString(), QString(), 0, 2, line.get(), 0);
    EXPECT_EQ(again.IdSmeta(), 3);
    EXPECT_TRUE(FindByName<QCheckBox>(&again, QStringLiteral("cbIdSmeta"))->isChecked());
}

TEST_F(VidProektRabotWindowTest, TheSectionCoefficientThatCannotBeReadAddsNothing)
{
    // An empty pointer stands for a coefficient that could not be read.
    TfmVidProektRabot::ReadSectionKoef = [] { return std::unique_ptr<TKoefficent>(); };
    auto line = Line(tpBase);
    TfmVidProektRabot w(nullptr, vrmEditRasc, 0);
    w.LoadProcent(0, QString(), QString(), QString(), 0, 2, line.get(), 0);
    try {
        // The handler is called directly, so its exception reaches the catch below without having
        // to pass through Qt's signal delivery.
        w.IdSmetaClick();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка добавления коэффициента к виду проектных работ"));
    }
    // The failure must leave no trace: no empty list for kind 2, and the box back to unchecked.
    EXPECT_EQ(w.KoefProc().Count(), 0);
    EXPECT_FALSE(FindByName<QCheckBox>(&w, QStringLiteral("cbIdSmeta"))->isChecked());
}

TEST_F(VidProektRabotWindowTest, CoefficientsOnSelectedKinds)
{
    auto line = Line(tpBase);
    AddList(*line->KoefsProc, 1, Ks({"A", "B", "C"}));
    AddList(*line->KoefsProc, 2, Ks({"B", "C", "D"}));
    // C stands for a correction.
    for (int id : {1, 2}) {
        TCollKoefficent &list = line->KoefsProc->Item(line->KoefsProc->IndexOfProc(id))->Koef;
        // TypeKoef 1 sets C apart from the ordinary coefficients A, B and D. Both kinds hold it,
        // so it belongs to what they have in common.
        list.GetKoefByGuid(QStringLiteral("C"))->TypeKoef = 1;
    }
    TfmVidProektRabot w(nullptr, vrmEditRasc, 0);
    w.LoadProcent(0, QString(), QStringLiteral("1-2-3"), QString(), 0, 2, line.get(), 4);

    TVidRabKoefRequest seen;
    QStringList seenKoef, seenPopr;
    std::vector<const char *> answer;
    std::vector<const char *> answerPopr;
    bool apply = true;
    // This stands in for the selection window. It captures the variables above by reference, so a
    // test step only changes answer, answerPopr or apply before its click. The codes of the
    // request are copied out during the call, because the request only points to its collections.
    TfmVidProektRabot::SelectKoef = [&](QWidget *, const TVidRabKoefRequest &r, TCollKoefficent &koef,
                                        TCollPopravka &popr) {
        seen = r;
        seenKoef.clear();
        seenPopr.clear();
        for (int i = 0; i < r.koef->Count(); ++i)
            seenKoef << r.koef->Item(i)->Code;
        for (int i = 0; i < r.popr->GetCount(); ++i)
            seenPopr << r.popr->GetItem(i)->Code;
        // The answers are filled in even when the function is about to return false, so the
        // cancelled case also proves that the window ignores them.
        for (const char *c : answer)
            koef.Add(K(QString::fromLatin1(c)));
        for (const char *c : answerPopr) {
            auto p = std::make_unique<TPopravka>();
            p->Code = QString::fromLatin1(c);
            p->FValue = p->FDefVal = 1;
            popr.Add(std::move(p));
        }
        return apply;
    };

    // Two kinds, the window applied empty: only their common ordinary
    // coefficients go.
    Select(w, {1, 2});
    // The request offers B and C as common, with C among the corrections too. The empty answer
    // removes B from both kinds. C stays in both, although it is common, because it is a
    // correction.
    answer = {};
    w.KoefSelClick();
    EXPECT_EQ(seen.ownerKind, 30);
    EXPECT_EQ(seen.basis, line->GetBasisKey());
    EXPECT_EQ(seen.typeProject, 4);
    EXPECT_EQ(seenKoef.join(QLatin1Char(' ')), QStringLiteral("B C"));
    EXPECT_EQ(seenPopr.join(QLatin1Char(' ')), QStringLiteral("C"));
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 1), QStringLiteral("A C"));
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 2), QStringLiteral("C D"));

    // Several kinds, a result: each gains what it lacks; a kind without a
    // list gets the result; the corrections come back as coefficients.
    Select(w, {1, 3});
    answer = {"E"};
    answerPopr = {"P"};
    w.KoefSelClick();
    // Kind 3 has no list, so kinds 1 and 3 have nothing in common and the request comes empty.
    // Kind 1 goes from A C to A C E P, and kind 3 starts with E P.
    EXPECT_TRUE(seenKoef.isEmpty());
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 1), QStringLiteral("A C E P"));
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 3), QStringLiteral("E P"));
    const TCollKoefficent &kind3 = w.KoefProc().Item(w.KoefProc().IndexOfProc(3))->Koef;
    // P was returned as a correction and is stored as a coefficient. TypeKoef 1 keeps the
    // difference, so the next request can sort it out again.
    EXPECT_EQ(kind3.GetKoefByGuid(QStringLiteral("P"))->TypeKoef, 1);

    // One kind takes the result; an empty one drops its list.
    Select(w, {2});
    answer = {"F"};
    answerPopr = {};
    w.KoefSelClick();
    // With a single kind the result replaces the whole list. C D becomes F, and here even the
    // correction C goes.
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 2), QStringLiteral("F"));
    answer = {};
    w.KoefSelClick();
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 2), QStringLiteral("-"));

    // Cancelled: nothing changes.
    apply = false;
    answer = {"G"};
    Select(w, {1});
    w.KoefSelClick();
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 1), QStringLiteral("A C E P"));
    // The kind's coefficient follows its list.
    apply = true;
    answer = {};
    answerPopr = {};
    // The value is changed behind the window's back, so UpdateProcent is needed to carry it into
    // the kind. E is now 2 and P still 1, which gives 2.
    w.KoefProc().Item(w.KoefProc().IndexOfProc(3))->Koef.Item(0)->set_FaktI(2);
    Select(w, {3});
    w.UpdateProcent();
    EXPECT_DOUBLE_EQ(w.Proc()->GetItem(w.Proc()->IndexOfID(3))->GetKoefVal(), 2);
}

TEST_F(VidProektRabotWindowTest, TheCoefficientGridShowsEditsAndDeletes)
{
    auto line = Line(tpBase);
    AddList(*line->KoefsProc, 1, Ks({"A", "B"}));
    TCollKoefficent &source = line->KoefsProc->Item(0)->Koef;
    source.Item(0)->set_FaktI(1.5);
    // The flag marks B as inherited. Its value cell stays blank, and it can be neither renamed nor
    // removed from this grid.
    source.Item(1)->flKoefIsPar = true;
    // Only index 1 is filled while the window runs in language 0, so the grid has to fall back to
    // the other language.
    source.Item(1)->PrnName[1] = QStringLiteral("Друк");
    TfmVidProektRabot w(nullptr, vrmEditRasc, 0);
    w.LoadProcent(0, QString(), QString(), QString(), 0, 2, line.get(), 0);
    w.show();
    Select(w, {1});
    auto *grid = FindByName<QTreeWidget>(&w, QStringLiteral("dxKoef"));
    auto *footer = FindByName<QTreeWidget>(&w, QStringLiteral("dxKoefFooter"));
    ASSERT_EQ(grid->topLevelItemCount(), 2);
    QTreeWidgetItem *own = grid->topLevelItem(0);
    QTreeWidgetItem *inherited = grid->topLevelItem(1);
    // The default and the actual value are separate columns: setting the value to 1.5 leaves the
    // default at 1.
    EXPECT_EQ(own->text(TfmVidProektRabot::koefDefault), QStringLiteral("1,00"));
    EXPECT_EQ(own->text(TfmVidProektRabot::koefValue), QStringLiteral("1,50"));
    EXPECT_EQ(inherited->text(TfmVidProektRabot::koefValue), QString());
    // The print name only in Ukrainian: shown in grey.
    EXPECT_EQ(inherited->text(TfmVidProektRabot::koefPrn), QStringLiteral("Друк"));
    EXPECT_EQ(inherited->foreground(TfmVidProektRabot::koefPrn).color(), QColor(Qt::gray));
    // The footer shows the combined coefficient of the kind. The inherited one is at 1 and does
    // not change it.
    EXPECT_EQ(footer->topLevelItem(0)->text(TfmVidProektRabot::koefValue), QStringLiteral("1,50"));
    EXPECT_EQ(own->background(TfmVidProektRabot::koefName).color(), QColor(220, 255, 216));

    // The value: a formula, then an empty text (the default value), then a
    // text that does not evaluate (the old formula stays).
    TypeIntoCell(grid, own, TfmVidProektRabot::koefValue, QStringLiteral("2*1,5"));
    TKoefficent *a = w.KoefOf(grid->topLevelItem(0));
    EXPECT_DOUBLE_EQ(a->get_Value(), 3);
    EXPECT_EQ(a->Formula, QStringLiteral("2*1,5"));
    // An edit in the grid reaches the kind and the footer right away, without a separate call to
    // UpdateProcent.
    EXPECT_DOUBLE_EQ(w.Proc()->GetItem(0)->GetKoefVal(), 3);
    EXPECT_EQ(footer->topLevelItem(0)->text(TfmVidProektRabot::koefValue), QStringLiteral("3,00"));
    TypeIntoCell(grid, grid->topLevelItem(0), TfmVidProektRabot::koefValue, QString());
    // Clearing the cell does not leave an empty formula; the default value is written in as text
    // and as number.
    EXPECT_EQ(a->Formula, QStringLiteral("1,00"));
    EXPECT_DOUBLE_EQ(a->get_Value(), 1);
    // The unfinished expression brings up a message box. WithModal runs the first function and
    // lets the second answer the box, without which the call would wait for a user.
    WithModal([&] { w.SetKoefCell(*a, TfmVidProektRabot::koefValue, QStringLiteral("2*(")); },
              [](QWidget *box) { Answer(box, IDOK); });
    EXPECT_EQ(a->Formula, QStringLiteral("1,00"));

    // Names: own ones are edited in the window's language; inherited ones not.
    TypeIntoCell(grid, grid->topLevelItem(0), TfmVidProektRabot::koefName, QStringLiteral("Новое"));
    EXPECT_EQ(a->Name[0], QStringLiteral("Новое"));
    QString text;
    // False means the cell may not be edited. The default column refuses it even for an own
    // coefficient.
    EXPECT_FALSE(w.KoefEditText(*w.KoefOf(inherited), TfmVidProektRabot::koefName, text));
    EXPECT_FALSE(w.KoefEditText(*a, TfmVidProektRabot::koefDefault, text));

    // The check column: an inherited coefficient is not removed; an own one
    // after "Yes"; the last one takes the kind's list with it.
    w.KoefCheckClick(grid->topLevelItem(1));
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 1), QStringLiteral("A B"));
    WithModal([&] { w.KoefCheckClick(grid->topLevelItem(0)); }, [](QWidget *box) { Answer(box, IDNO); });
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 1), QStringLiteral("A B"));
    WithModal([&] { w.KoefCheckClick(grid->topLevelItem(0)); }, [](QWidget *box) {
        EXPECT_TRUE(BoxText(box).contains(Tr(QStringLiteral("Удалить коэффициент ?"))));
        Answer(box, IDYES);
    });
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 1), QStringLiteral("B"));
    // Clearing the flag turns B into an own coefficient, and UpdateProcent brings the grid up to
    // date. After that the last coefficient can be removed.
    w.KoefProc().Item(0)->Koef.Item(0)->flKoefIsPar = false;
    w.UpdateProcent();
    WithModal([&] { w.KoefCheckClick(grid->topLevelItem(0)); }, [](QWidget *box) { Answer(box, IDYES); });
    // Removing the last coefficient takes the list with it. An empty list left behind would give
    // an empty string instead of "-".
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 1), QStringLiteral("-"));
    EXPECT_EQ(grid->topLevelItemCount(), 0);
}

TEST_F(VidProektRabotWindowTest, TheFramesCoefficientColumn)
{
    auto line = Line(tpBase);
    // The three kinds cover the three cases of the column: kind 1 has no coefficient, kind 2 has
    // one and kind 3 has two.
    AddList(*line->KoefsProc, 2, Ks({"A"}));
    AddList(*line->KoefsProc, 3, Ks({"B", "C"}));
    line->KoefsProc->Item(0)->Koef.Item(0)->set_FaktI(1.25);
    TfmVidProektRabot w(nullptr, vrmEditRasc, 0);
    w.LoadProcent(0, QString(), QString(), QString(), 0, 2, line.get(), 0);
    TfrVidProektRabot *frame = w.Frame();
    // Opens the cell editor, checks the text it starts with, then types and confirms with Return.
    // A failed ASSERT leaves only this lambda, so the rest of the test still runs.
    auto type = [&](int id, const QString &typed, const QString &expectStart) {
        ASSERT_TRUE(frame->OpenEditor(RowOf(w, id), TfrVidProektRabot::colKoef, QString(), true));
        EXPECT_EQ(frame->Editor()->text(), expectStart);
        frame->Editor()->setText(typed);
        QTest::keyClick(frame->Editor(), Qt::Key_Return);
    };

    // A kind without coefficients: "1" to start; 1,5 or 1.5 gives one
    // nameless coefficient of 1.5 with the typed text as its formula.
    type(1, QStringLiteral("1.5"), QStringLiteral("1"));
    // Checked first, since the next line uses the index to reach into the collection.
    ASSERT_GE(w.KoefProc().IndexOfProc(1), 0);
    const TKoefficent *made = w.KoefProc().Item(w.KoefProc().IndexOfProc(1))->Koef.Item(0);
    EXPECT_DOUBLE_EQ(made->get_Value(), 1.5);
    EXPECT_EQ(made->Formula, QStringLiteral("1.5"));
    EXPECT_TRUE(made->Name[0].isEmpty());
    EXPECT_DOUBLE_EQ(w.Proc()->GetItem(w.Proc()->IndexOfID(1))->GetKoefVal(), 1.5);

    // One coefficient: its value to start, and the typed value replaces it.
    type(2, QStringLiteral("2,5"), QStringLiteral("1,25"));
    const TKoefficent *one = w.KoefProc().Item(w.KoefProc().IndexOfProc(2))->Koef.Item(0);
    EXPECT_DOUBLE_EQ(one->get_Value(), 2.5);
    EXPECT_EQ(one->Formula, QStringLiteral("2,5"));

    // A word: the error and nothing changes.
    WithModal([&] { type(2, QStringLiteral("слово"), QStringLiteral("2,5")); },
              [](QWidget *box) {
                  EXPECT_EQ(BoxText(box).trimmed(), Tr(QStringLiteral("Ошибка при вводе зачения")));
                  Answer(box, IDOK);
              });
    EXPECT_DOUBLE_EQ(one->get_Value(), 2.5);

    // Several coefficients: refused with the two-line message.
    WithModal([&] { EXPECT_FALSE(frame->OpenEditor(RowOf(w, 3), TfrVidProektRabot::colKoef, QString(), true)); },
              [](QWidget *box) {
                  EXPECT_TRUE(BoxText(box).contains(
                      Tr(QStringLiteral("На выбранный вид работ назначено более одного коэффициента."))));
                  Answer(box, IDOK);
              });
    EXPECT_FALSE(frame->IsEditorOpen());
}

TEST_F(VidProektRabotWindowTest, AWordInTheCoefficientColumnLeavesTheKindWithoutCoefficients)
{
    auto line = Line(tpBase);
    TfmVidProektRabot w(nullptr, vrmEditRasc, 0);
    w.LoadProcent(0, QString(), QString(), QString(), 0, 2, line.get(), 0);
    // The handler is called directly with a kind that has no list. After the message no list may
    // remain, not even an empty one.
    WithModal([&] { w.KoefColumnEdited(*w.Proc()->GetItem(0), QStringLiteral("слово")); },
              [](QWidget *box) { Answer(box, IDOK); });
    EXPECT_EQ(w.KoefProc().Count(), 0);
}

TEST_F(VidProektRabotWindowTest, VariantsPanel)
{
    auto line = Line(tpBase);
    // The name links the line's own list to a variant; the window preselects the variant with the
    // same name.
    line->Proc->Name = QStringLiteral("Второй");
    TfmVidProektRabot one(nullptr, vrmEditRasc, 0);
    TCollProcentRasc first;
    first.Name = QStringLiteral("Первый");
    AddKinds(first, {1});
    line->CollProc->Add(first);
    one.LoadProcent(0, QString(), QString(), QString(), 0, 2, line.get(), 0);
    // With one variant there is nothing to choose from, so the panel stays hidden. It appears once
    // there are two.
    EXPECT_FALSE(FindByName(&one, QStringLiteral("pan_Variant"))->isVisibleTo(&one));

    TCollProcentRasc second;
    second.Name = QStringLiteral("Второй");
    AddKinds(second, {2, 3});
    line->CollProc->Add(second);
    TfmVidProektRabot two(nullptr, vrmEditRasc, 0);
    two.LoadProcent(0, QString(), QString(), QString(), 0, 2, line.get(), 0);
    EXPECT_TRUE(FindByName(&two, QStringLiteral("pan_Variant"))->isVisibleTo(&two));
    auto *box = FindByName<QComboBox>(&two, QStringLiteral("cbox_VidPrVariant"));
    EXPECT_EQ(box->count(), 2);
    // The second variant matches by name. Only the selection is set: the working list still has
    // three kinds, while the variant itself has two.
    EXPECT_EQ(box->currentIndex(), 1);
    // The working list is still the line's own (three kinds).
    EXPECT_EQ(two.Proc()->Count(), 3);
    // Changing the selection does load the variant, so the working list shrinks to its single kind
    // and takes over its name.
    box->setCurrentIndex(0);
    EXPECT_EQ(two.Proc()->Count(), 1);
    EXPECT_EQ(two.Proc()->Name, QStringLiteral("Первый"));

    // A name that matches no variant leaves the box without a selection instead of falling back to
    // the first entry.
    line->Proc->Name = QStringLiteral("Другой");
    TfmVidProektRabot none(nullptr, vrmEditRasc, 0);
    none.LoadProcent(0, QString(), QString(), QString(), 0, 2, line.get(), 0);
    EXPECT_EQ(FindByName<QComboBox>(&none, QStringLiteral("cbox_VidPrVariant"))->currentIndex(), -1);
}

TEST_F(VidProektRabotWindowTest, ApplyAndCancelDrivenOffscreenAndTheCallersSide)
{
    TCollSmetaDocument project;
    // The project owns the estimate; the pointer returned by Add is used for the rest of the test
    // and must not outlive the project.
    auto *smeta = project.Add(std::make_unique<TSmetaDocumentBase>(&project));
    AddKinds(*smeta->Proc, {1, 2, 3}, 10);
    // Kind 2 holds the section coefficient and is set as the section, so the dialog opens with the
    // box checked and the clicks below uncheck it.
    AddList(*smeta->KoefProc, 2, Ks({"C0600BB2-B084-4D38-91FB-DA5E002A860F", "A"}));
    smeta->Proc->IdSmeta = 2;

    // Cancel: the estimate keeps everything.
    bool applied = true;
    const auto open = [&] { applied = VidProektRabotDocDlg(nullptr, smeta, project, 0); };
    // The dialog function returns only once the dialog is closed. The second function works on the
    // open dialog and has to close it, or the test would hang.
    WithModal(
        open,
        [](QWidget *dialog) {
            auto *w = static_cast<TfmVidProektRabot *>(dialog);
            // This unchecks the section in the window only. After the exit button the estimate
            // still has section id 2.
            w->findChild<QCheckBox *>(QStringLiteral("cbIdSmeta"))->click();
            FindByName<QPushButton>(dialog, QStringLiteral("btExit"))->click();
        });
    EXPECT_FALSE(applied);
    EXPECT_EQ(smeta->Proc->IdSmeta, 2);

    // Apply: the unchecked section coefficient leaves the estimate; the
    // switched-off kind stays off.
    WithModal(
        open,
        [](QWidget *dialog) {
            auto *w = static_cast<TfmVidProektRabot *>(dialog);
            EXPECT_FALSE(w->Apply);
            EXPECT_FALSE(FindByName<QAction>(dialog, QStringLiteral("actAddVid"))->isVisible());
            w->IdSmetaClick();
            // Switches off the first kind in the window's own list. That the estimate shows it
            // afterwards proves that applying carries the switch over.
            w->Proc()->GetItem(0)->set_IsEnable(false);
            // F2 is the keyboard way to apply, and it closes the dialog with a true result.
            TypeKey(dialog, Qt::Key_F2);
        });
    EXPECT_TRUE(applied);
    EXPECT_EQ(smeta->Proc->IdSmeta, -2);
    EXPECT_FALSE(smeta->Proc->GetItem(0)->FIsEnable);
    // The mark has become a real removal: the section coefficient is gone from the estimate, and A
    // in the same list is untouched.
    EXPECT_EQ(WindowCodesOf(*smeta->KoefProc, 2), QStringLiteral("A"));
}

TEST_F(VidProektRabotWindowTest, EditingTheKindsDropsTheCoefficientsOfKindsThatWentAndSelectAllSwitchesOn)
{
    auto line = Line(tpBase);
    AddList(*line->KoefsProc, 2, Ks({"A"}));
    AddList(*line->KoefsProc, 3, Ks({"B"}));
    // Kind 1 starts switched off, to show that rebuilding the kinds keeps that state and that the
    // button changes it.
    line->Proc->GetItem(0)->FIsEnable = false;
    TfmVidProektRabot w(nullptr, vrmEditRasc, 0);
    w.LoadProcent(0, QString(), QString(), QString(), 0, 2, line.get(), 0);
    w.Frame()->Grid()->setCurrentItem(w.Frame()->GetNodeById(2));

    // The kinds are built anew; the focus stays on the kind it was on.
    WithModal([&] { w.AddVidClick(); },
              [](QWidget *d) {
                  auto *list = static_cast<TfmVidPrRabotList *>(d);
                  // The row is looked up by its id, so the test does not depend on the order of
                  // the list. Kind 3 is in use, and toggling it takes it out.
                  for (int i = 0; i < list->Grid()->topLevelItemCount(); ++i)
                      if (TfmVidPrRabotList::IdOf(list->Grid()->topLevelItem(i)) == 3)
                          list->ToggleRow(list->Grid()->topLevelItem(i));
                  FindByName<QPushButton>(d, QStringLiteral("btApply"))->click();
              });
    // The window and its frame must go on working with the same list after the rebuild. Otherwise
    // edits in the frame would miss what the window applies.
    EXPECT_EQ(w.Proc(), w.Frame()->Proc());
    EXPECT_EQ(w.Proc()->IndexOfID(3), -1);
    // The coefficients of a kind go together with it, while those of kind 2, which stays, are
    // kept.
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 3), QStringLiteral("-"));
    EXPECT_EQ(WindowCodesOf(w.KoefProc(), 2), QStringLiteral("A"));
    ASSERT_NE(w.Frame()->CurProcItem(), nullptr);
    EXPECT_EQ(w.Frame()->CurProcItem()->ID, 2);

    // Kind 1 is still off after the rebuild, so the change seen next is the work of the button
    // alone.
    EXPECT_FALSE(w.Proc()->GetItem(w.Proc()->IndexOfID(1))->FIsEnable);
    FindByName<QPushButton>(&w, QStringLiteral("rzBtnSelectAll"))->click();
    EXPECT_TRUE(w.Proc()->GetItem(w.Proc()->IndexOfID(1))->FIsEnable);
}
