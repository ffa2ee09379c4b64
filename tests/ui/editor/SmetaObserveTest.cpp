// The inspection estimate frame on page 4 of the project window, on a
// project in memory: cells refused for a rate computed from its composition
// and its composition volumes edited instead, volumes typed as expressions,
// composition lines ticked, coefficient values, pasting from the program's
// clipboard, moving through the command table, and the refresh from the
// normative base on the embedded test database.

#include "CellEditTestSupport.h"
#include "NormativeDbTest.h"
#include "ProjectStorageSupport.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassRascenkaObserve.h"
#include "UClassSmeta.h"
#include "UClassSmetaObserve.h"
#include "UCopyRasc.h"
#include "UIBRascenkaDB.h"
#include "UQVClipboard.h"
#include "URatesContext.h"
#include "USmetaObserveRules.h"
#include "UdmData.h"
#include "UfmProject.h"
#include "UfrSmetaObserve.h"
#include "IBSQL.h"
#include "Streams.h"
#include "Util.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A composition line: norm `value` per `size` units, applied to `volume`.
std::unique_ptr<TResObserve> Res(int id, double value, int32_t size, double volume, bool counts = true)
{
    auto res = std::make_unique<TResObserve>();
    res->id = id;
    // Both language slots get the same text, so a check does not depend on the language shown.
    // Size and volume may be 0 when the owning rate has a size of its own; the line then gives
    // only its norm.
    res->Name[0] = res->Name[1] = QStringLiteral("Работа %1").arg(id);
    res->Size[0] = res->Size[1] = QStringLiteral("м2");
    res->Value = value;
    res->SizeVal = size;
    res->ObemVal = volume;
    res->IsCalc = counts;
    return res;
}

// Makes a rate with an empty composition, and callers add its lines afterwards. With a size above
// 0 the sum of the norms is scaled by the rate's own volume. With size 0 the labour comes from the
// volumes of the composition lines.
std::unique_ptr<TRascenkaObserve> Rate(const QString &code, int32_t size, double volume)
{
    auto rate = std::make_unique<TRascenkaObserve>();
    rate->SetShortObosnov(code);
    rate->Name[0] = rate->Name[1] = QStringLiteral("Обследование ") + code;
    rate->Size[0] = rate->Size[1] = QStringLiteral("100 м2");
    rate->SizeVal = size;
    rate->ObemVal = volume;
    return rate;
}

// Runs the command and answers every message box it shows, the first
// with `first` and the others with OK, collecting the texts.
QStringList Messages(const std::function<void()> &command, int first = IDOK)
{
    QStringList texts;
    QTimer timer;
    // A message box runs its own event loop inside command(), which does not return until the box
    // is closed. The timer still fires in that loop, and so the box can be answered from here. A
    // tick that finds no visible box does nothing and waits for the next.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        // The text is read before the answer closes the box. It also makes the size 1 for the
        // first box, which the next line uses to choose between `first` and OK.
        texts << BoxText(box);
        Answer(box, texts.size() == 1 ? first : IDOK);
    });
    timer.start(20);
    command();
    // Lets events the command left queued run while the timer is still active, before the
    // collected texts are returned.
    for (int i = 0; i < 10; ++i)
        ProcessEvents();
    timer.stop();
    return texts;
}

// A question answered with Yes, then the messages that follow.
QStringList AnsweringYes(const std::function<void()> &command) { return Messages(command, IDYES); }

// Project windows opened on inspection estimates in memory.
class TObserveWindows {
protected:
    TObserveWindows() { PrepareProjectKinds(1); }
    ~TObserveWindows()
    {
        // The windows own the projects and go first, while the project kinds they were opened with
        // are still set up. The clipboard is emptied too, because its content would otherwise be
        // there for the next test.
        Windows.clear();
        ClipBoardSP().Clear();
        ResetSmetaKinds();
        DefaultProjectType = nullptr;
    }

    // A project with one inspection estimate of the rates, opened on it.
    TfrSmetaObserve &Open(std::vector<std::unique_ptr<TRascenkaObserve>> rates)
    {
        auto proj = std::make_unique<TCollSmetaDocument>();
        proj->Guid = GetNewId();
        proj->Name = QStringLiteral("Проект");
        // Makes index 1 of the two-language names and units the one the frame edits, as the name
        // and unit checks below expect.
        proj->LangPrn = 1;
        std::unique_ptr<TSmetaDocument> smeta = proj->CreateSmeta(tdObserve);
        auto *observe = dynamic_cast<TSmetaDocumentObserve *>(smeta.get());
        EXPECT_NE(observe, nullptr);
        smeta->CodeSelf = GetNewId();
        smeta->NameStrojka = QStringLiteral("Обследование");
        for (auto &rate : rates)
            observe->Rasc->Add(std::move(rate));
        // The code is copied now because the estimate is moved into the project on the next line,
        // and the window needs the code to open on the right estimate.
        const QString guid = smeta->CodeSelf;
        proj->Add(std::move(smeta));
        proj->CalcDocument(nullptr, nullptr, false);
        // Building and calculating may mark documents as changed, so the marks are cleared after
        // the calculation and before the window opens. A StateDoc of 2 in a test then comes from
        // the command it ran.
        for (int i = 0; i < proj->GetCount(); ++i)
            proj->GetItem(i)->StateDoc = 0;
        proj->StateDoc = 0;
        auto window = std::make_unique<TfmProject>(std::move(proj), guid);
        window->resize(1000, 700);
        window->show();
        ProcessEvents();
        Windows.push_back(std::move(window));
        EXPECT_EQ(Window().ActivePage(), pgObserve);
        return Frame();
    }
    // The helpers below work on the window opened last. Earlier windows stay alive until the
    // fixture ends, so a reference taken from one remains valid after another Open but no longer
    // belongs to the frame the helpers use.
    TfmProject &Window() { return *Windows.back(); }
    TfrSmetaObserve &Frame() { return *Window().ObserveFrame(); }
    TCollRascenkaObserve &Rates() { return *Frame().Smeta()->Rasc; }
    // Selects a rate as a user would, by making its row current. The events are processed so that
    // the composition and the fields of the frame belong to this rate before a test reads them.
    void Focus(int index)
    {
        QTreeWidget *tree = Frame().RascTree();
        tree->setCurrentItem(tree->topLevelItem(index));
        ProcessEvents();
    }
    QStringList Codes()
    {
        QStringList codes;
        for (int i = 0; i < Rates().GetCount(); ++i)
            codes << Rates().GetRasc(i)->GetObosnov();
        return codes;
    }

    // A rate of size 100 for 100 units (norms 4 and 6: labour 10) and a
    // rate computed from its composition (base size 0): one counting line
    // of norm 3 per 10 units for 10 units, one line that does not count.
    static std::vector<std::unique_ptr<TRascenkaObserve>> TwoRates()
    {
        std::vector<std::unique_ptr<TRascenkaObserve>> rates;
        rates.push_back(Rate(QStringLiteral("ПБ1-2-3"), 100, 100));
        rates.back()->Res->Add(Res(1, 4, 0, 0));
        rates.back()->Res->Add(Res(2, 6, 0, 0));
        rates.push_back(Rate(QStringLiteral("ПБ1-2-5"), 0, 0));
        // Ten units at norm 3 per 10 give labour 3. The next line would give 5 + (20 - 10) / 10 *
        // 5 = 10, but is left out of the sum until a test ticks it.
        rates.back()->Res->Add(Res(1, 3, 10, 10));
        rates.back()->Res->Add(Res(2, 5, 10, 20, false));
        return rates;
    }

    // The system's own texts, as the messages are compared.
    ScopedLanguage FRussian{QStringLiteral("ru")};
    ScopedRegionalSettings FRegional{QChar(','), QChar(' ')};
    std::vector<std::unique_ptr<TfmProject>> Windows;
};

// The window helpers are a separate base so that the tests with the normative database can combine
// them with another fixture.
class ObserveFrame : public ::testing::Test, protected TObserveWindows {};

TEST_F(ObserveFrame, ShowsTheRatesWithTheirLabourAndTheFocusedRatesComposition)
{
    TfrSmetaObserve &frame = Open(TwoRates());
    QTreeWidget *rasc = frame.RascTree();
    ASSERT_EQ(rasc->topLevelItemCount(), 2);
    EXPECT_EQ(rasc->topLevelItem(0)->text(TfrSmetaObserve::dxRasc_Num), QStringLiteral("1"));
    EXPECT_EQ(rasc->topLevelItem(0)->text(TfrSmetaObserve::dxRasc_Obosnov), QStringLiteral("ПБ1-2-3"));
    EXPECT_EQ(rasc->topLevelItem(0)->text(TfrSmetaObserve::dxRasc_Val), QStringLiteral("10,00"));
    EXPECT_EQ(rasc->topLevelItem(1)->text(TfrSmetaObserve::dxRasc_Val), QStringLiteral("3,00"));
    // The total adds both rates, 10 + 3. The composition sum below it covers the focused rate
    // only, which right after opening is the first one with norms 4 + 6.
    EXPECT_EQ(frame.ft_RascTrud, QStringLiteral("13"));
    EXPECT_EQ(frame.ft_ResSum, QStringLiteral("10"));
    EXPECT_EQ(FindByName<QLineEdit>(&frame, QStringLiteral("e_K1"))->text(), QStringLiteral("1"));
    EXPECT_EQ(frame.ResTree()->topLevelItemCount(), 2);
    EXPECT_TRUE(FindByName<QAction>(&frame, QStringLiteral("actKoeff"))->isEnabled());
    EXPECT_TRUE(Window().FrameActions().ObserveKoeff);
}

TEST_F(ObserveFrame, ACompositionComputedRateRefusesItsCellsAndTakesVolumesInItsComposition)
{
    TfrSmetaObserve &frame = Open(TwoRates());
    QTreeWidget *rasc = frame.RascTree();
    QTreeWidget *res = frame.ResTree();
    struct Case {
        int rate;
        bool cellsEditable;
        bool compositionVolumes;
    };
    // The first rate has a size, so its own cells take the volume and the composition shows no
    // volume columns. The second has size 0, and it is the other way round.
    for (const Case c : {Case{0, true, false}, Case{1, false, true}}) {
        SCOPED_TRACE(c.rate);
        Focus(c.rate);
        EXPECT_EQ(!res->isColumnHidden(TfrSmetaObserve::dxRes_Obem), c.compositionVolumes);
        EXPECT_EQ(!res->isColumnHidden(TfrSmetaObserve::dxRes_TrudItog), c.compositionVolumes);
        for (int column : {TfrSmetaObserve::dxRasc_Obem, TfrSmetaObserve::dxRasc_Name, TfrSmetaObserve::dxRasc_EdIzm}) {
            // Run through Messages because a refused cell opens a message box, which would
            // otherwise block the test. For an editable cell the list of texts stays empty.
            const QStringList shown = Messages([&] { rasc->editItem(rasc->topLevelItem(c.rate), column); });
            QLineEdit *editor = OpenEditor(rasc);
            EXPECT_EQ(editor != nullptr, c.cellsEditable) << column;
            if (editor) {
                // Escape closes the editor without storing anything, so the next column starts
                // from an unchanged rate and OpenEditor cannot find this editor again.
                QTest::keyClick(editor, Qt::Key_Escape);
                ProcessEvents();
            }
            EXPECT_EQ(shown, c.cellsEditable ? QStringList()
                                             : QStringList{QStringLiteral("Для расчета данной расценки объем необходимо "
                                                                          "вводить в состав работ расценки")})
                << column;
        }
    }

    // The composition volume of the second rate: 3 + (25 - 10) / 10 * 3.
    Focus(1);
    TRascenkaObserve &rate = *Rates().GetRasc(1);
    // The expression is evaluated to 25, and the typed text is kept beside the value. Only this
    // line counts, so the rate's labour is the line's own 7,5.
    TypeIntoCell(res, res->topLevelItem(0), TfrSmetaObserve::dxRes_Obem, QStringLiteral("2*12,5"));
    EXPECT_EQ(rate.Res->GetItem(0)->ObemVal, 25);
    EXPECT_EQ(rate.Res->GetItem(0)->Obem, QStringLiteral("2*12,5"));
    EXPECT_DOUBLE_EQ(rate.Summa(), 7.5);
    EXPECT_EQ(res->topLevelItem(0)->text(TfrSmetaObserve::dxRes_TrudItog), QStringLiteral("7,50"));
    EXPECT_EQ(frame.Smeta()->StateDoc, 2);
    EXPECT_TRUE(frame.Smeta()->RascModify);
    EXPECT_TRUE(Window().Modified());

    // A text the evaluator refuses keeps the old volume and its text.
    const QStringList shown = Messages(
        [&] { TypeIntoCell(res, res->topLevelItem(0), TfrSmetaObserve::dxRes_Obem, QStringLiteral("2*(12")); });
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(rate.Res->GetItem(0)->ObemVal, 25);
    EXPECT_EQ(rate.Res->GetItem(0)->Obem, QStringLiteral("2*12,5"));
    // The refused text must not leave the editor open: the cell goes back to the old volume after
    // the one message.
    EXPECT_EQ(OpenEditor(res), nullptr);
    // Other cells of the composition do not open an editor.
    res->editItem(res->topLevelItem(0), TfrSmetaObserve::dxRes_Name);
    EXPECT_EQ(OpenEditor(res), nullptr);
}

TEST_F(ObserveFrame, AVolumeTypedAsAnExpressionIsStoredWithItsText)
{
    TfrSmetaObserve &frame = Open(TwoRates());
    QTreeWidget *rasc = frame.RascTree();
    TRascenkaObserve &rate = *Rates().GetRasc(0);
    struct Case {
        const char *typed;
        double volume;
        const char *text;
        int messages;
        int state;
    };
    // The rows run one after another on the same rate, so each starts from the volume the row
    // before it left. The third keeps 25 from the first two, and the fourth replaces both the
    // value and the text.
    const Case cases[] = {
        {"2*12,5", 25, "2*12,5", 0, 2},
        {"2*12,5", 25, "2*12,5", 0, 0}, // the same text changes nothing
        {"12,5+", 25, "2*12,5", 1, 0},  // refused: the old volume stays
        {"150", 150, "150", 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset for each row, so that the expected state tells whether this input alone changed
        // the estimate.
        frame.Smeta()->StateDoc = 0;
        const QStringList shown =
            Messages([&] { TypeIntoCell(rasc, rasc->topLevelItem(0), TfrSmetaObserve::dxRasc_Obem, QString::fromUtf8(c.typed)); });
        EXPECT_EQ(shown.size(), c.messages);
        EXPECT_EQ(rate.ObemVal, c.volume);
        EXPECT_EQ(rate.Obem, QString::fromUtf8(c.text));
        EXPECT_EQ(frame.Smeta()->StateDoc, c.state);
    }
    // 150 units of size 100: 10 + 50 / 100 * 10.
    EXPECT_DOUBLE_EQ(rate.Summa(), 15);
    // The cell shows the calculated volume in the number format; the typed text is kept only in
    // the rate.
    EXPECT_EQ(rasc->topLevelItem(0)->text(TfrSmetaObserve::dxRasc_Obem), QStringLiteral("150,00"));

    // Name and unit in the project's print language.
    TypeIntoCell(rasc, rasc->topLevelItem(0), TfrSmetaObserve::dxRasc_Name, QStringLiteral("Нова назва"));
    TypeIntoCell(rasc, rasc->topLevelItem(0), TfrSmetaObserve::dxRasc_EdIzm, QStringLiteral("м3"));
    EXPECT_EQ(rate.Name[1], QStringLiteral("Нова назва"));
    // Only the text at the print language's index is replaced. The other language keeps the name
    // the rate was built with.
    EXPECT_EQ(rate.Name[0], QStringLiteral("Обследование ПБ1-2-3"));
    EXPECT_EQ(rate.Size[1], QStringLiteral("м3"));
    // Compared by its beginning, because the cell continues on a new line after the name.
    EXPECT_TRUE(rasc->topLevelItem(0)->text(TfrSmetaObserve::dxRasc_Name).startsWith(QStringLiteral("Нова назва\n")));
}

TEST_F(ObserveFrame, UntickingTheOnlyCountingCompositionLineGivesLabourZero)
{
    TfrSmetaObserve &frame = Open(TwoRates());
    Focus(1);
    TRascenkaObserve &rate = *Rates().GetRasc(1);
    ASSERT_DOUBLE_EQ(rate.Summa(), 3);
    QTreeWidget *res = frame.ResTree();
    // Changing the check state of the row goes through the tree's item change, the same way as a
    // click on the box. It must both clear IsCalc and recalculate the rate.
    res->topLevelItem(0)->setCheckState(TfrSmetaObserve::dxRes_Check, Qt::Unchecked);
    ProcessEvents();
    EXPECT_FALSE(rate.Res->GetItem(0)->IsCalc);
    // With no counting line left the labour is exactly 0, not the earlier 3, and the estimate's
    // total falls from 13 to the 10 of the first rate.
    EXPECT_EQ(rate.Summa(), 0);
    EXPECT_EQ(frame.RascTree()->topLevelItem(1)->text(TfrSmetaObserve::dxRasc_Val), QStringLiteral("0,00"));
    EXPECT_EQ(frame.ft_RascTrud, QStringLiteral("10"));
    EXPECT_EQ(frame.Smeta()->StateDoc, 2);
    // Ticking the other line counts it: 5 + (20 - 10) / 10 * 5.
    res->topLevelItem(1)->setCheckState(TfrSmetaObserve::dxRes_Check, Qt::Checked);
    ProcessEvents();
    EXPECT_EQ(rate.Summa(), 10);
}

TEST_F(ObserveFrame, ACoefficientValueShowsOnlyWhenItDiffersFromItsDefault)
{
    std::vector<std::unique_ptr<TRascenkaObserve>> rates = TwoRates();
    auto popr = std::make_unique<TPopravka>();
    popr->Code = QStringLiteral("0ПБ10001");
    popr->Name[0] = popr->Name[1] = QStringLiteral("Поправка");
    // Value and default are equal here, while the coefficient below has 1.5 against a default of
    // 1.1. The grid must therefore leave the first value blank and show the second.
    popr->FValue = popr->FDefVal = 1.2;
    popr->Formula = QStringLiteral("1,2");
    rates[0]->Popr->Add(std::move(popr));
    auto koef = std::make_unique<TKoefficent>();
    koef->Code = GetNewId();
    koef->Name[0] = koef->Name[1] = QStringLiteral("Коэффициент");
    koef->FDefVal = 1.1;
    koef->FValue = 1.5;
    koef->Formula = QStringLiteral("1,5");
    rates[0]->Koef->Add(std::move(koef));
    TfrSmetaObserve &frame = Open(std::move(rates));
    // The page with the coefficients is brought to the front first, because cells are edited in it
    // further down and an editor needs a visible grid.
    FindByName<QTabWidget>(&frame, QStringLiteral("pc_Params"))->setCurrentIndex(TfrSmetaObserve::pgKoef);
    QTreeWidget *grid = frame.KoefTree();
    ASSERT_EQ(grid->topLevelItemCount(), 2);
    // The correction first, then the coefficient.
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaObserve::dxKoefName), QStringLiteral("Поправка"));
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaObserve::dxKoefDefVal), QStringLiteral("1,20"));
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaObserve::dxKoefFormula), QString());
    EXPECT_EQ(grid->topLevelItem(1)->text(TfrSmetaObserve::dxKoefFormula), QStringLiteral("1,50"));

    // Typed values: a changed value shows, back at the default it is blank
    // again, an empty text takes the default, a refused text changes nothing.
    TPopravka &p = *Rates().GetRasc(0)->Popr->GetItem(0);
    struct Case {
        const char *typed;
        double value;
        const char *cell;
        int messages;
    };
    // The rows build on each other. 2*0,7 gives 1.4 and shows; 1,2 equals the default and blanks
    // the cell. 2*0,8 gives 1.6, which the empty text takes back to 1.2. The broken text then
    // shows one message and leaves that 1.2.
    const Case cases[] = {
        {"2*0,7", 1.4, "1,40", 0},
        {"1,2", 1.2, "", 0},
        {"2*0,8", 1.6, "1,60", 0},
        {"", 1.2, "", 0},
        {"2*(", 1.2, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList shown = Messages(
            [&] { TypeIntoCell(grid, grid->topLevelItem(0), TfrSmetaObserve::dxKoefFormula, QString::fromUtf8(c.typed)); });
        EXPECT_EQ(shown.size(), c.messages);
        EXPECT_DOUBLE_EQ(p.FValue, c.value);
        EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaObserve::dxKoefFormula), QString::fromUtf8(c.cell));
    }
    // The formula holds the value in the number format, "1,20", and not the last text that was
    // typed.
    EXPECT_EQ(p.Formula, QStringLiteral("1,20"));

    // Switching the coefficient off keeps its row.
    grid->topLevelItem(1)->setCheckState(TfrSmetaObserve::dxKoefCheckImage, Qt::Unchecked);
    ProcessEvents();
    // Switching off changes only the flag: the coefficient stays in the rate and its row stays in
    // the grid, so it can be switched on again.
    EXPECT_FALSE(Rates().GetRasc(0)->Koef->GetItem(0)->IsCalculate);
    EXPECT_EQ(grid->topLevelItemCount(), 2);
    EXPECT_EQ(grid->topLevelItem(1)->checkState(TfrSmetaObserve::dxKoefCheckImage), Qt::Unchecked);
}

TEST_F(ObserveFrame, PastedRatesFollowTheFocusedRateOrAreAppendedInClipboardOrder)
{
    // Copy both rates of one estimate.
    Open(TwoRates());
    Frame().RascTree()->selectAll();
    Window().CopySMT(false);
    ASSERT_TRUE(ClipBoardSP().HasFormat(cbRascProjObs));
    // The bytes are kept aside because a paste removes the format from the clipboard. Each case
    // puts a fresh copy back and so starts with the same two rates.
    const QByteArray copied = ClipBoardSP().GetAsHandle(cbRascProjObs)->Bytes();

    struct Case {
        const char *name;
        int focus; // -1: no rate focused
        QStringList codes;
    };
    // Without a focused rate the pasted ones go to the end. With the first focused they go
    // directly after it, before ПБ3-1-2. In both cases they keep the order they were copied in.
    const Case cases[] = {
        {"no focus", -1, {"ПБ3-1-1", "ПБ3-1-2", "ПБ1-2-3", "ПБ1-2-5"}},
        {"first focused", 0, {"ПБ3-1-1", "ПБ1-2-3", "ПБ1-2-5", "ПБ3-1-2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<TRascenkaObserve>> rates;
        rates.push_back(Rate(QStringLiteral("ПБ3-1-1"), 100, 100));
        rates.push_back(Rate(QStringLiteral("ПБ3-1-2"), 100, 100));
        TMemoryStream copy;
        copy.WriteBytes(copied);
        Open(std::move(rates));
        ClipBoardSP().SetAsHandle(cbRascProjObs, copy, nullptr, nullptr);
        // A newly opened window already has its first rate focused, so the case without focus has
        // to clear the current row explicitly.
        if (c.focus < 0)
            Frame().RascTree()->setCurrentItem(nullptr);
        else
            Focus(c.focus);
        Window().PasteSMT(false);
        EXPECT_EQ(Codes(), c.codes);
        // The last pasted rate is focused, with its composition.
        EXPECT_EQ(Frame().FocusedRasc()->GetObosnov(), QStringLiteral("ПБ1-2-5"));
        EXPECT_EQ(Frame().FocusedRasc()->Res->GetCount(), 2);
        EXPECT_EQ(Frame().Smeta()->StateDoc, 2);
        // The two rates already there have no composition and add nothing, so the sum is that of
        // the pasted ones, 10 + 3.
        EXPECT_DOUBLE_EQ(Frame().Smeta()->Rasc->Summa(), 13);
        EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascProjObs));
        // Nothing left to paste: the type message.
        const QStringList shown = Messages([&] { Window().PasteSMT(false); });
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Тип выбранных расценок не соответствует типу сметы.")));
    }
}

TEST_F(ObserveFrame, NormativeInspectionRecordsArePastedInClipboardOrder)
{
    Open(TwoRates());
    // Two records copied one after the other in the normative base window.
    for (const char *code : {"ПБ5-1-1", "ПБ5-1-2"}) {
        TIBRascenkaObserve record;
        record.setObosnov(QString::fromUtf8(code));
        record.SetName(0, QStringLiteral("Запись ") + QString::fromUtf8(code));
        record.SetName(1, QStringLiteral("Запис ") + QString::fromUtf8(code));
        record.SizeVal = 10;
        record.Res->Add(Res(1, 2, 0, 0));
        // The second call must add its record to the one already on the clipboard and not replace
        // it; otherwise the paste below would bring only ПБ5-1-2.
        ASSERT_TRUE(CopyPlusRascToClipboard(ClipBoardSP(), record, QString(), 1));
    }
    Frame().RascTree()->setCurrentItem(nullptr);
    Window().PasteSMT(false);
    EXPECT_EQ(Codes(), (QStringList{"ПБ1-2-3", "ПБ1-2-5", "ПБ5-1-1", "ПБ5-1-2"}));
    // Records from the normative base use a clipboard format of their own, so the paste has to
    // turn them into rates of the estimate. The name in both languages, the size and the
    // composition were set above to show what comes across.
    EXPECT_EQ(Rates().GetRasc(3)->Name[1], QStringLiteral("Запис ПБ5-1-2"));
    EXPECT_EQ(Rates().GetRasc(3)->SizeVal, 10);
    EXPECT_EQ(Frame().FocusedRasc(), Rates().GetRasc(3));
    EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascObsBase));
}

TEST_F(ObserveFrame, CommandsOfTheWindowMoveExcludeAndCutRates)
{
    Open(TwoRates());
    Focus(0);
    Window().SmetaRasc_Down();
    EXPECT_EQ(Codes(), (QStringList{"ПБ1-2-5", "ПБ1-2-3"}));
    // The focus follows the moved rate, so repeated moves act on the same one. The next move down
    // finds it already last and changes nothing, and the move up restores the first order.
    EXPECT_EQ(Frame().FocusedRasc()->GetObosnov(), QStringLiteral("ПБ1-2-3"));
    EXPECT_EQ(Frame().Smeta()->StateDoc, 2);
    Window().SmetaRasc_Down(); // the last rate stays
    Window().SmetaRasc_Up();
    EXPECT_EQ(Codes(), (QStringList{"ПБ1-2-3", "ПБ1-2-5"}));

    // Excluding the focused rate: it loses its number and its labour.
    Focus(0);
    Frame().Action(QStringLiteral("actRascExclude"))->trigger();
    EXPECT_FALSE(Rates().GetRasc(0)->GetIsCalculate());
    EXPECT_EQ(Frame().RascTree()->topLevelItem(0)->text(TfrSmetaObserve::dxRasc_Num), QString());
    // The excluded rate keeps its row but no longer takes a number, so the second rate becomes 1.
    // The total is then the 3 of that rate alone.
    EXPECT_EQ(Frame().RascTree()->topLevelItem(1)->text(TfrSmetaObserve::dxRasc_Num), QStringLiteral("1"));
    EXPECT_EQ(Frame().ft_RascTrud, QStringLiteral("3"));
    EXPECT_TRUE(Frame().Action(QStringLiteral("actRascExclude"))->isChecked());
    Frame().Action(QStringLiteral("actRascExclude"))->trigger();
    EXPECT_TRUE(Rates().GetRasc(0)->GetIsCalculate());

    // Cutting the focused rate: copied, then deleted once confirmed.
    Focus(1);
    // The copy is checked together with the deletion: after the confirmed cut the rate is on the
    // clipboard and only the first one, with labour 10, is left.
    const QStringList asked = AnsweringYes([&] { Window().CutSMT(); });
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы действительно хотите вырезать выбранную расценку?")});
    EXPECT_EQ(Codes(), QStringList{QStringLiteral("ПБ1-2-3")});
    EXPECT_TRUE(ClipBoardSP().HasFormat(cbRascProjObs));
    EXPECT_DOUBLE_EQ(Rates().Summa(), 10);
}

TEST_F(ObserveFrame, FactorChoicesAndTheCoefficientDialogRecalculateTheRate)
{
    TfrSmetaObserve &frame = Open(TwoRates());
    Focus(0);
    TRascenkaObserve &rate = *Rates().GetRasc(0);
    // One row of the factor table serves as the choice. The expected results are computed from its
    // value, so the test holds whatever number the table has there.
    const TFactorObserveRow &row = FactorsObserveRows(1)[1];
    int lang = -1;
    // Replaces the choice dialog: it notes the language passed in, writes the row's Num into the
    // output argument and returns true for a confirmed choice. The frame must look up the factor's
    // value from that number.
    RatesContext().ChooseFactorObserve = [&](QObject *, const TFactorsObserve &, int l, int32_t &fact) {
        lang = l;
        fact = row.Num;
        return true;
    };
    FindByName<QToolButton>(&frame, QStringLiteral("e_K1Btn"))->click();
    EXPECT_EQ(lang, 1);
    EXPECT_EQ(rate.k1->Value, row.Value);
    EXPECT_DOUBLE_EQ(rate.Summa(), row.Value * 10);
    EXPECT_EQ(FindByName<QLineEdit>(&frame, QStringLiteral("e_K1"))->text(), FormatFloat(QStringLiteral("#0.##"), row.Value));
    EXPECT_EQ(frame.Smeta()->StateDoc, 2);
    // A cancelled choice changes nothing.
    frame.Smeta()->StateDoc = 0;
    // Returning false stands for a cancelled dialog. This replacement captures nothing, so the
    // context no longer holds the earlier function with its references to locals of this test.
    RatesContext().ChooseFactorObserve = [](QObject *, const TFactorsObserve &, int, int32_t &) { return false; };
    FindByName<QToolButton>(&frame, QStringLiteral("e_k2Btn"))->click();
    EXPECT_EQ(frame.Smeta()->StateDoc, 0);

    // The coefficient dialog through the window's command on page 4.
    const auto saved = TfrSmetaObserve::EditRascKoef;
    int docType = -1;
    // The editor is a static member shared by all frames, so it is replaced only for the one
    // command and put back right after it. The replacement adds a coefficient of 2 and returns
    // true, which makes the frame recalculate.
    TfrSmetaObserve::EditRascKoef = [&](QWidget *, TRascenkaObserve &r, int type, int, int) {
        docType = type;
        auto koef = std::make_unique<TKoefficent>();
        koef->Code = GetNewId();
        koef->FDefVal = koef->FValue = 2;
        r.Koef->Add(std::move(koef));
        return true;
    };
    Window().KoefficentSel();
    TfrSmetaObserve::EditRascKoef = saved;
    EXPECT_EQ(docType, tdObserve);
    // The labour of 10 is multiplied by the chosen factor and by the new coefficient of 2, hence
    // the factor's value times 20.
    EXPECT_DOUBLE_EQ(rate.Summa(), row.Value * 20);
    EXPECT_EQ(frame.KoefTree()->topLevelItemCount(), 1);
}

// The refresh reads table RASC of the embedded normative test database.
class ObserveRefresh : public NormativeDb, protected TObserveWindows {};

TEST_F(ObserveRefresh, ARateTakesItsRecordAndAMissingOneIsReportedAndKept)
{
    {
        TIBRascenkaObserve record;
        record.setObosnov(QStringLiteral("ПБ1-2-3"));
        record.SetName(0, QStringLiteral("Из базы"));
        record.SetName(1, QStringLiteral("З бази"));
        record.Size[0] = record.Size[1] = QStringLiteral("м2");
        record.SizeVal = 50;
        record.Res->Add(Res(7, 8, 0, 0));
        // The query lives only inside this block, so it is finished with the database before the
        // refresh reads the record back.
        TIBSQL query(Dm->DB);
        WriteIBRascRow(query, record);
    }
    std::vector<std::unique_ptr<TRascenkaObserve>> rates = TwoRates();
    // Only the code changes; the name still ends in ПБ1-2-5. The check after the failed refresh
    // uses this to show that nothing was taken from elsewhere.
    rates[1]->SetShortObosnov(QStringLiteral("ПБ1-2-9"));
    Open(std::move(rates));

    // A code the base does not hold: the message, the rate as it was.
    Focus(1);
    TRascenkaObserve &missing = *Rates().GetRasc(1);
    // Two boxes are expected in order: the question, answered with Yes, and then the error,
    // answered with OK. The estimate must stay unmarked because nothing was changed.
    QStringList shown = AnsweringYes([&] { Window().Smetaobs_RascUpdateFromDB(); });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Вы действительно хотите обновить параметры расценки из нормативной базы?"),
                                  QStringLiteral("Ошибка. Расценка не найдена в базе!")}));
    EXPECT_EQ(missing.Name[1], QStringLiteral("Обследование ПБ1-2-5"));
    EXPECT_EQ(missing.SizeVal, 0);
    EXPECT_EQ(missing.Res->GetCount(), 2);
    EXPECT_EQ(Frame().Smeta()->StateDoc, 0);

    // A code it holds: names, size and composition from the record, the
    // volume stays; 8 + (100 - 50) / 50 * 8.
    Focus(0);
    TRascenkaObserve &found = *Rates().GetRasc(0);
    shown = AnsweringYes([&] { Window().Smetaobs_RascUpdateFromDB(); });
    // One text means that the question was asked and no error followed.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(found.Name[1], QStringLiteral("З бази"));
    EXPECT_EQ(found.SizeVal, 50);
    ASSERT_EQ(found.Res->GetCount(), 1);
    // The two old composition lines are replaced by the one line of the record, not joined with
    // it. The volume belongs to the estimate and stays 100, which against the new size of 50 gives
    // 8 + 8 = 16.
    EXPECT_EQ(found.Res->GetItem(0)->id, 7);
    EXPECT_EQ(found.ObemVal, 100);
    EXPECT_DOUBLE_EQ(found.Summa(), 16);
    EXPECT_EQ(Frame().Smeta()->StateDoc, 2);
}

// The rules without widgets.
TEST(SmetaObserveRules, ClipboardLinesRoundTripAndADamagedStreamGivesNothing)
{
    auto a = Rate(QStringLiteral("ПБ1-1-1"), 100, 120);
    a->Obem = QStringLiteral("100+20");
    a->Res->Add(Res(3, 4, 0, 0));
    auto b = Rate(QStringLiteral("ПБ1-1-2"), 0, 0);
    TMemoryStream stream;
    // The null entry must be skipped without leaving a gap or being counted, since two rates are
    // read back from a list of three pointers.
    WriteObserveLines(stream, {a.get(), nullptr, b.get()});
    stream.SetPosition(0);
    const std::vector<std::unique_ptr<TRascenkaObserve>> read = ReadObserveLines(stream);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->GetObosnov(), QStringLiteral("ПБ1-1-1"));
    EXPECT_EQ(read[0]->Obem, QStringLiteral("100+20"));
    EXPECT_EQ(read[0]->ObemVal, 120);
    EXPECT_EQ(read[0]->Res->GetCount(), 1);
    EXPECT_EQ(read[1]->GetObosnov(), QStringLiteral("ПБ1-1-2"));

    // A count beyond the records, a length beyond the stream.
    for (int cut : {8, 20}) {
        SCOPED_TRACE(cut);
        TMemoryStream damaged;
        // Only the end is cut off, so the reader starts on good data and meets the damage later.
        // It must then throw and not return the rates it has already read.
        damaged.WriteBytes(stream.Bytes().left(int(stream.Size()) - cut));
        damaged.SetPosition(0);
        EXPECT_THROW(ReadObserveLines(damaged), EClipboardRecord);
    }
}

} // namespace
