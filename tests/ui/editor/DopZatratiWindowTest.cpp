// The additional-costs window on the fixture project: the total and result
// lines a first addition brings, deleting, tax variants, templates of the
// other mode, the menu of standard calculations, applying and the close
// question; the project structure's command that opens it.

#include "UfmDopZatrati.h"

#include "GuiTestSupport.h"
#include "ProjectFrameSupport.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UClassSmeta.h"
#include "UDopzatIzisk.h"
#include "UProjectSeam.h"
#include "UfmDopzatratiEdit.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Returns the variable names in list order, so one comparison checks which lines are there, how
// many there are and how they are ordered. An empty list gives an empty result.
QStringList WindowVars(const TCollDopZatrati &list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetItem(i)->NameVar();
    return out;
}

// Reads the names from column 0 of the grid's top rows, so a test can check what the user sees
// apart from the list behind it.
QStringList GridVars(QTreeWidget *grid)
{
    QStringList out;
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
        out << grid->topLevelItem(i)->text(0);
    return out;
}

// Adds a line of that absolute value through the one-line dialog.
void AddThroughDialog(TfmDopZatrati &window, const QString &value)
{
    // The click opens a modal dialog and returns after it closes, so the dialog has to be driven
    // from the second callback.
    WithModal([&] { window.AddClick(); },
              [&](QWidget *dialog) {
                  // The variable name is left as the dialog proposes it. With no other plain lines
                  // in the list that is ПП1, the name the callers then look for.
                  FindByName<QLineEdit>(dialog, QStringLiteral("edValue"))->setText(value);
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
}

// A plain line "VAR = value".
std::unique_ptr<TDopZatrati> WindowPlain(const QString &var, const QString &formula)
{
    // The formula has to carry the variable on its left side as well: the pair is "А1" with "А1 =
    // 10", not "А1" with "10".
    auto line = std::make_unique<TDopZatrati>();
    line->SetNameVar(var);
    line->SetFormula(formula);
    line->Name[0] = var;
    return line;
}

// Gives each test a filled project whose estimates have no additions, so the lines a test finds
// there come from the test itself or from the window. The project's own list is not emptied here;
// a test that depends on its content clears it first. The constructor changes global state, which
// the destructor puts back.
class DopZatratiWindow : public ::testing::Test {
protected:
    DopZatratiWindow()
    {
        PrepareProjectKinds(1);
        RegisterStandInKinds();
        FillFixtureProject(Proj);
        // Empties the lists but keeps the estimates, since the tests address them by index through
        // Smeta.
        for (int i = 0; i < Proj.GetCount(); ++i)
            Proj.GetItem(i)->Rasch->Clear();
    }
    ~DopZatratiWindow() override
    {
        // The seam, the default type and the estimate kinds are global and would outlive the test.
        // Resetting the seam also drops the commands that the test of the project structure's
        // commands binds.
        ProjectSeam() = TProjectSeam();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }
    TSmetaDocument *Smeta(int i) { return Proj.GetItem(i); }
    // The project's lines: two plain lines, then the active variant's taxes.
    void ProjectWithTaxes()
    {
        // The fixture project may bring lines of its own, and the tests count on А1 and Б2
        // standing first.
        Proj.DopZat->Clear();
        Proj.DopZat->Add(WindowPlain(QStringLiteral("А1"), QStringLiteral("А1 = 10")));
        Proj.DopZat->Add(WindowPlain(QStringLiteral("Б2"), QStringLiteral("Б2 = 20")));
        const TCollNalog &glob = NalogsGlobRef();
        // The tax lines come from the active variant of the global tax list and are added to the
        // two plain lines already there, so the plain lines have to go in first.
        AssignNalogs(Proj.DopZat.get(), glob.GetItem(glob.GetActiveIndex())->CollDZ, glob.dzNameVarText(), false);
    }
    // Members are built before the constructor's body and destroyed after the destructor's. The
    // project is therefore filled and torn down with Russian texts and a decimal comma in force.
    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Comma{QChar(',')};
    TCollSmetaDocument Proj;
};

TEST_F(DopZatratiWindow, FirstLineOfAnEstimateBringsTheTotalLineAndApplyWritesBack)
{
    // Mode 2 edits the additions of one estimate, mode 1 those of the project, which is why the
    // estimate is null there. The window works on a copy that reaches the document through Apply.
    TfmDopZatrati window(nullptr, 2, &Proj, Smeta(0));
    window.show();
    auto *apply = FindByName<QPushButton>(&window, QStringLiteral("btnApply"));
    EXPECT_FALSE(apply->isEnabled());
    // Nothing changed: applying does nothing.
    window.ApplyClick();
    EXPECT_FALSE(window.apply);
    EXPECT_FALSE(Smeta(0)->ParamModify);

    AddThroughDialog(window, QStringLiteral("100"));
    // One addition gives two rows: the new line, and the total line the window puts after it by
    // itself.
    EXPECT_EQ(GridVars(window.Grid()), (QStringList{QStringLiteral("ПП1"), dzTotalLineVar}));
    // The focus goes to the added line and not to the total line that came with it, so the next
    // command acts on what the user has just entered.
    EXPECT_EQ(window.Grid()->currentItem()->text(0), QStringLiteral("ПП1"));
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(Smeta(0)->Rasch->GetCount(), 0) << "the document waits for Apply";

    window.ApplyClick();
    EXPECT_TRUE(window.apply);
    EXPECT_EQ(WindowVars(*Smeta(0)->Rasch), (QStringList{QStringLiteral("ПП1"), dzTotalLineVar}));
    EXPECT_TRUE(Smeta(0)->ParamModify);
    EXPECT_EQ(Smeta(0)->StateDoc, 2);
}

TEST_F(DopZatratiWindow, ProjectAdditionsKeepTheResultLineAndItGoesWithTheLastPlainLine)
{
    Proj.DopZat->Clear();
    // The project starts with tax lines alone. A plain line of its own would keep the result line
    // in place after the deletion below.
    const TCollNalog &glob = NalogsGlobRef();
    AssignNalogs(Proj.DopZat.get(), glob.GetItem(glob.GetActiveIndex())->CollDZ, glob.dzNameVarText(), false);
    // Counted rather than written as a number, because the size of the active tax variant belongs
    // to the tax data and not to this test.
    const int taxes = Proj.DopZat->GetCount();
    ASSERT_GT(taxes, 0);
    TfmDopZatrati window(nullptr, 1, &Proj, nullptr);
    window.show();
    AddThroughDialog(window, QStringLiteral("5"));
    const TCollDopZatrati &list = window.DopZatResult();
    // The two extra lines are ПП1 and the result line. With four tax lines, for example, the list
    // would hold six.
    ASSERT_EQ(list.GetCount(), taxes + 2);
    EXPECT_EQ(list.GetItem(0)->NameVar(), QStringLiteral("ПП1"));
    EXPECT_EQ(list.GetItem(1)->NameVar(), dzResultLineVar);
    // ПП1 is at 0 and the result line at 1, so the first tax line has moved to 2.
    EXPECT_EQ(list.GetNalogIndex(), 2);

    // Deleting the only plain line takes the result line along.
    window.Grid()->setCurrentItem(window.Grid()->topLevelItem(0));
    // The deletion waits for the answer to a question that names the line; IDYES lets it go on.
    WithModal([&] { window.DelClick(); }, [](QWidget *box) {
        EXPECT_TRUE(BoxText(box).contains(QStringLiteral("Удалить \"ПП1\"")));
        Answer(box, IDYES);
    });
    EXPECT_EQ(window.DopZatResult().GetCount(), taxes);
    EXPECT_EQ(window.DopZatResult().GetIndexByNameVar(dzResultLineVar), -1);
}

TEST_F(DopZatratiWindow, TheTotalLineCannotBeDeleted)
{
    Smeta(0)->Rasch->Add(WindowPlain(QStringLiteral("А1"), QStringLiteral("А1 = 1")));
    TfmDopZatrati window(nullptr, 2, &Proj, Smeta(0));
    window.show();
    // The estimate was given А1 alone. The total line in the second row was added by the window on
    // opening.
    ASSERT_EQ(GridVars(window.Grid()), (QStringList{QStringLiteral("А1"), dzTotalLineVar}));
    window.Grid()->setCurrentItem(window.Grid()->topLevelItem(1));
    // This box is a plain notice: it is closed with OK, and the deletion does not take place.
    WithModal([&] { window.DelClick(); }, [](QWidget *box) {
        EXPECT_TRUE(BoxText(box).contains(QStringLiteral("удалить нельзя.")));
        Answer(box, IDOK);
    });
    EXPECT_EQ(window.DopZatResult().GetCount(), 2);
}

TEST_F(DopZatratiWindow, AnotherTaxVariantKeepsThePlainLinesInOrder)
{
    ProjectWithTaxes();
    TfmDopZatrati window(nullptr, 1, &Proj, nullptr);
    const QString names = NalogsGlobRef().dzNameVarText();
    const int current = Proj.Nalogs->GetCurrentIndex();
    // The switches are chained, each starting from the list the previous one left. A plain line
    // lost or moved by one variant would therefore show in the later rounds too.
    for (int variant = 0; variant < Proj.Nalogs->GetCount(); ++variant) {
        if (variant == current)
            continue;
        window.NalogChosen(variant);
        const TCollDopZatrati &list = window.DopZatResult();
        // Tax lines differ from variant to variant, so they are filtered out by name before
        // comparing. The check looks at the first two remaining names, which leaves room for
        // another line that does not count as a tax.
        QStringList plain;
        for (int i = 0; i < list.GetCount(); ++i)
            if (!IsNalogVarName(list.GetItem(i)->NameVar(), names))
                plain << list.GetItem(i)->NameVar();
        EXPECT_EQ(plain.mid(0, 2), (QStringList{QStringLiteral("А1"), QStringLiteral("Б2")})) << variant;
        EXPECT_TRUE(window.Modify());
    }
    // Going back to the starting variant does not cancel the modification: Apply still marks the
    // project's additions as changed, while the current index ends where it began.
    window.NalogChosen(current);
    window.ApplyClick();
    EXPECT_EQ(Proj.Nalogs->GetCurrentIndex(), current);
    EXPECT_TRUE(Proj.ModifyDopZat);
}

TEST_F(DopZatratiWindow, ATemplateOfTheOtherModeIsRefusedAndLeavesTheCopy)
{
    QTemporaryDir dir;
    // The name has no extension. Saving adds ".tmpl", which is why the loads below ask for the
    // longer name.
    const QString file = dir.filePath(QStringLiteral("налоги"));
    ProjectWithTaxes();
    {
        // The inner block closes the saving window before the project's list is cleared and a
        // second project window is opened.
        TfmDopZatrati project(nullptr, 1, &Proj, nullptr);
        // Stands in for the file dialog; the flag tells a save from a load. The callback captures
        // the file name by reference, so that string has to outlive the window.
        project.AskTemplateFile = [&](bool save) {
            EXPECT_TRUE(save);
            return file;
        };
        WithModal([&] { project.SaveTemplateClick(); }, [](QWidget *box) {
            EXPECT_EQ(BoxText(box), QStringLiteral("Шаблон дополнительных затрат успешно сохранен."));
            Answer(box, IDOK);
        });
    }
    Smeta(0)->Rasch->Add(WindowPlain(QStringLiteral("А1"), QStringLiteral("А1 = 1")));
    TfmDopZatrati estimate(nullptr, 2, &Proj, Smeta(0));
    estimate.AskTemplateFile = [&](bool) { return file + QStringLiteral(".tmpl"); };
    // Taken from the open window and not from the document, because opening has already added the
    // total line to the copy.
    const QStringList before = WindowVars(estimate.DopZatResult());
    WithModal([&] { estimate.LoadTemplateClick(); }, [](QWidget *box) {
        EXPECT_EQ(BoxText(box), QStringLiteral("Данный файл является шаблоном начислений в проекте!"));
        Answer(box, IDOK);
    });
    EXPECT_EQ(WindowVars(estimate.DopZatResult()), before);
    // Neither the refused template nor the total line added on opening counts as a change by the
    // user.
    EXPECT_FALSE(estimate.Modify());

    // The project window takes it back whole.
    Proj.DopZat->Clear();
    // The project's list was emptied just before, so the А1 found after loading can come from the
    // template alone.
    TfmDopZatrati project(nullptr, 1, &Proj, nullptr);
    project.AskTemplateFile = [&](bool) { return file + QStringLiteral(".tmpl"); };
    project.LoadTemplateClick();
    EXPECT_EQ(project.DopZatResult().GetItem(0)->NameVar(), QStringLiteral("А1"));
    EXPECT_TRUE(project.Modify());
}

TEST_F(DopZatratiWindow, TheMenuOfStandardCalculationsFollowsTheModeAndTheSurveyKind)
{
    // Collects the object names of the visible items in menu order, leaving out separators. Items
    // that do not suit the mode stay in the menu as hidden actions, so a plain list of actions
    // would report too much.
    auto visible = [](TfmDopZatrati &w) {
        QStringList out;
        for (QAction *a : w.AddRaschetMenu()->actions())
            if (!a->isSeparator() && a->isVisible())
                out << a->objectName();
        return out;
    };
    TfmDopZatrati project(nullptr, 1, &Proj, nullptr);
    EXPECT_EQ(visible(project), (QStringList{QStringLiteral("miKomandir")}));

    // A survey estimate without old-style lines gets the chooser of survey calculations as its
    // last item.
    TfmDopZatrati geology(nullptr, 2, &Proj, Smeta(1));
    EXPECT_EQ(visible(geology), (QStringList{QStringLiteral("miRisk"), QStringLiteral("miKomandir"),
                                             QStringLiteral("miInflation"), QStringLiteral("miDogKoef"),
                                             QStringLiteral("miSelectIzisk")}));

    // An old-style calculation brings the old items of its survey group.
    auto old = std::make_unique<TDopZatrati>();
    InitTransportInRaschetDefault(*old, viEngGeol);
    Smeta(1)->Rasch->Add(std::move(old));
    // A new window is needed here. The one above was opened before the old-style line went into
    // the document and works on its own copy.
    TfmDopZatrati oldStyle(nullptr, 2, &Proj, Smeta(1));
    const QStringList items = visible(oldStyle);
    EXPECT_FALSE(items.contains(QStringLiteral("miSelectIzisk")));
    // Checked by name and not as a full list: the geology items have to be there and the geodesy
    // one has to be missing, whatever else the menu shows.
    for (const char *name : {"miTranspInGeol", "miTranspOutGeol", "miGeolOtchet", "miMetrologGeol"})
        EXPECT_TRUE(items.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(items.contains(QStringLiteral("miTranspInGeod")));

    TfmDopZatrati design(nullptr, 2, &Proj, Smeta(0));
    EXPECT_FALSE(visible(design).contains(QStringLiteral("miSelectIzisk")));
}

TEST_F(DopZatratiWindow, EditingGoesByTheLinesVariable)
{
    TfmDopZatrati window(nullptr, 2, &Proj, Smeta(1));
    window.show();
    // Metrology goes in without a dialog, so the call needs no modal helper while the line is new.
    window.AddMetrolog(viEngGeol);
    // The suffix .ГЛ marks the geology group. It is part of the variable, so the check for a
    // second metrology works within a group.
    ASSERT_EQ(window.CurDz()->NameVar(), QStringLiteral("METROLOG.ГЛ"));
    EXPECT_TRUE(window.Modify());
    // An enabled action does not promise a dialog. For this line the edit command is available and
    // answers with a notice.
    EXPECT_TRUE(FindByName<QAction>(&window, QStringLiteral("actEdit"))->isEnabled());
    WithModal([&] { window.EditClick(); }, [](QWidget *box) {
        EXPECT_EQ(BoxText(box), QStringLiteral("Данный расчет не может редактироваться"));
        Answer(box, IDOK);
    });
    // A second metrology of the group is refused.
    WithModal([&] { window.AddMetrolog(viEngGeol); }, [](QWidget *box) {
        EXPECT_EQ(BoxText(box), QStringLiteral("Расчет по метрологическому обеспечению уже существут в начислениях."));
        Answer(box, IDOK);
    });
    // Ctrl+F3 opens the one-line dialog on any line.
    WithModal([&] { window.EditClick(true); }, [](QWidget *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("fmDopzatratiEdit"));
        FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
    });
}

TEST_F(DopZatratiWindow, TheBusinessTripGoesInFromItsDialog)
{
    TfmDopZatrati window(nullptr, 2, &Proj, Smeta(0));
    window.show();
    WithModal([&] { window.AddKomandir(); },
              [](QWidget *dialog) {
                  // The two arrays run in parallel: edP1 gets 2, edP2 gets 5, and so on to edP7
                  // with 200. A field added to one needs its value in the other.
                  const char *names[] = {"edP1", "edP2", "edP3", "edP4", "edP5", "edP6", "edP7"};
                  const char *values[] = {"2", "5", "1", "30", "100", "1", "200"};
                  for (int i = 0; i < 7; ++i)
                      FindByName<QLineEdit>(dialog, QLatin1String(names[i]))->setText(QLatin1String(values[i]));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    ASSERT_TRUE(window.CurDz());
    // Either variable name is accepted for the trip line, so the test does not depend on which of
    // the two the dialog gives it.
    EXPECT_TRUE((QStringList{QStringLiteral("BUSINESS_TRIP"), QStringLiteral("КОМ")}).contains(window.CurDz()->NameVar()));
    EXPECT_TRUE(FindByName<QAction>(&window, QStringLiteral("actEdit"))->isEnabled());
    // The sum is 300 + 800 + 800, the three partial results the dialog shows for these same
    // inputs. The value is there as soon as the line is added, without Apply.
    EXPECT_DOUBLE_EQ(window.CurDz()->Value, 1900);
    EXPECT_EQ(GridVars(window.Grid()).last(), dzTotalLineVar);
}

TEST_F(DopZatratiWindow, TheContractCoefficientIsAddedThroughTheOneLineDialog)
{
    TfmDopZatrati window(nullptr, 2, &Proj, Smeta(0));
    window.show();
    // Applied as it opens: the dialog's own proposals are enough for a valid line, including the
    // name ДК.
    WithModal([&] { window.AddDogKoef(); }, [](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Договорной коэффициент"));
        FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
    });
    ASSERT_TRUE(window.CurDz());
    EXPECT_EQ(window.CurDz()->NameVar(), QStringLiteral("ДК"));
    // Unlike the metrology line, this one leaves the edit action disabled while it is current.
    EXPECT_FALSE(FindByName<QAction>(&window, QStringLiteral("actEdit"))->isEnabled());
    // Added again: the question, and No keeps the list.
    const QStringList before = WindowVars(window.DopZatResult());
    // A repeated coefficient leads to a question and not to a flat refusal, so the answer decides
    // what happens to the line already there.
    WithModal([&] { window.AddDogKoef(); }, [](QWidget *box) {
        EXPECT_TRUE(BoxText(box).contains(QStringLiteral("уже существут в начислениях.")));
        Answer(box, IDNO);
    });
    EXPECT_EQ(WindowVars(window.DopZatResult()), before);
}

TEST_F(DopZatratiWindow, ClosingAModifiedWindowAsks)
{
    // The button pressed in the question, whether the window is still open afterwards, and whether
    // the changes reached the document.
    struct TCase {
        int Answer;
        bool Open;
        bool Applied;
    };
    // Cancel returns to the window with nothing written, No closes and drops the changes, Yes
    // closes and writes them.
    for (const TCase c : {TCase{IDCANCEL, true, false}, TCase{IDNO, false, false}, TCase{IDYES, false, true}}) {
        // Applying leaves lines and a raised flag in the document. Clearing both keeps the rounds
        // independent, so the cases can be reordered or extended.
        Smeta(0)->Rasch->Clear();
        Smeta(0)->ParamModify = false;
        TfmDopZatrati window(nullptr, 2, &Proj, Smeta(0));
        window.show();
        // The shortest way to a modified window, since this addition opens no dialog of its own.
        window.AddMetrolog(viEngGeol);
        WithModal([&] { FindByName<QPushButton>(&window, QStringLiteral("btnCancel"))->click(); }, [&](QWidget *box) {
            EXPECT_EQ(BoxText(box), QStringLiteral("Сохранить изменения?"));
            Answer(box, c.Answer);
        });
        EXPECT_EQ(window.isVisible(), c.Open) << c.Answer;
        EXPECT_EQ(window.apply, c.Applied) << c.Answer;
        // The window's flag and the document's flag have to agree: closing without a save must
        // leave the estimate unmarked.
        EXPECT_EQ(Smeta(0)->ParamModify, c.Applied) << c.Answer;
    }
}

TEST_F(DopZatratiWindow, TheProjectStructuresCommandsOpenIt)
{
    // Fills the global seam through which the project structure reaches the window. The fixture's
    // destructor empties it again.
    BindDopZatratiSeam();
    ASSERT_TRUE(ProjectSeam().DopZatrati);
    ASSERT_TRUE(ProjectSeam().DopZatLine);
    Smeta(1)->Rasch->Add(WindowPlain(QStringLiteral("А1"), QStringLiteral("А1 = 1")));
    // Starts as true so that the false expected below has to come from the command itself.
    bool applied = true;
    WithModal([&] { applied = ProjectSeam().DopZatrati(nullptr, 2, Proj, Smeta(1), QStringLiteral("А1")); },
              [](QWidget *window) {
                  EXPECT_EQ(window->objectName(), QStringLiteral("fmDopZatrati"));
                  EXPECT_EQ(window->windowTitle(), QStringLiteral("Начисления по смете"));
                  // Nothing was changed, so Cancel closes the window at once. A question here
                  // would leave the modal call waiting.
                  FindByName<QPushButton>(window, QStringLiteral("btnCancel"))->click();
              });
    EXPECT_FALSE(applied);
    // The value button of a transport line opens its dialog.
    auto line = std::make_unique<TDopZatrati>();
    InitTransportInRaschetDefault(*line, viEngGeol);
    Smeta(1)->Rasch->Add(std::move(line));
    // The line is found by its variable, suffix included. The result is still false from the first
    // command, so the true expected below has to come from this one.
    WithModal([&] { applied = ProjectSeam().DopZatLine(nullptr, Proj, *Smeta(1), QStringLiteral("INTERNAL_TRANSPORT.ГЛ")); },
              [](QWidget *dialog) {
                  EXPECT_EQ(dialog->objectName(), QStringLiteral("fmTransportCalc"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    EXPECT_TRUE(applied);
    // This command has no additions window in between: accepting the transport dialog marks the
    // estimate directly.
    EXPECT_TRUE(Smeta(1)->ParamModify);
}

TEST_F(DopZatratiWindow, LineAttributesMovingAndRounding)
{
    Smeta(0)->Rasch->Add(WindowPlain(QStringLiteral("А1"), QStringLiteral("А1 = 1,234")));
    Smeta(0)->Rasch->Add(WindowPlain(QStringLiteral("Б2"), QStringLiteral("Б2 = 2")));
    TfmDopZatrati window(nullptr, 2, &Proj, Smeta(0));
    window.show();
    ASSERT_EQ(GridVars(window.Grid()), (QStringList{QStringLiteral("А1"), QStringLiteral("Б2"), dzTotalLineVar}));

    // Down and back up, the focus following the line.
    window.MoveClick(false);
    EXPECT_EQ(GridVars(window.Grid()).mid(0, 2), (QStringList{QStringLiteral("Б2"), QStringLiteral("А1")}));
    EXPECT_EQ(window.CurDz()->NameVar(), QStringLiteral("А1"));
    window.MoveClick(true);
    EXPECT_EQ(GridVars(window.Grid()).mid(0, 2), (QStringList{QStringLiteral("А1"), QStringLiteral("Б2")}));

    // Excluded: not calculated, shown grey.
    FindByName<QCheckBox>(&window, QStringLiteral("chExclude"))->click();
    EXPECT_FALSE(window.CurDz()->IsCalc);
    EXPECT_NE(window.Grid()->currentItem()->foreground(1), QBrush());

    // Rounding: two decimals, then back to the list's count.
    auto *round = FindByName<QComboBox>(&window, QStringLiteral("cbRound"));
    // Setting the index does not send activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand. Item 3 gives two decimals.
    round->setCurrentIndex(3);
    emit round->activated(3);
    EXPECT_EQ(window.CurDz()->FDigCount, 2);
    // Item 0 is no number of decimals: it gives the line back to the rounding of the whole list.
    round->setCurrentIndex(0);
    emit round->activated(0);
    EXPECT_TRUE(window.CurDz()->GetIsDigCountProj());

    // The name cell writes the name of the print language.
    window.Grid()->currentItem()->setText(1, QStringLiteral("Новое имя"));
    // Print language 1 uses the second name slot, any other value the first.
    EXPECT_EQ(window.CurDz()->Name[Proj.LangPrn == 1 ? 1 : 0], QStringLiteral("Новое имя"));
    EXPECT_TRUE(window.Modify());
}

} // namespace
