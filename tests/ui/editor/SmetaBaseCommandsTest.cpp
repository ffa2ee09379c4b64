// The line commands of a form-2-П estimate over a view that records what
// the frame would show: where new, pasted and deleted lines go, the
// questions asked, the refresh report and the basis-code edit.

#include "ProjectStorageSupport.h"
#include "Translation.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascenkaBase.h"
#include "UClassSmetaDocumentBase.h"
#include "URascClipboard.h"
#include "USmetaBaseCommands.h"
#include "USmetaBaseView.h"
#include "fmQVMessageBoxU.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Runs the line commands directly on an estimate held in memory, with no window. TFakeView hands a
// command the document, focus and selection that the test assigned, and keeps the focus and the
// reload and recalculation counts that come back. TEstimateFixture builds the estimate, points the
// view at it and supplies Answer, which stands for the message box and logs text and flags. A
// typical test sets the focus, calls one command, then compares list order, log and change marks.
// Table tests build a new fixture for each row, so insertions do not add up.
class TFakeView : public ISmetaBaseView {
public:
    TSmetaDocument *Smeta() const override { return Doc; }
    TRascenkaParent *FocusedLine() const override { return Focus; }
    QList<TRascenkaParent *> SelectedLines() const override { return Selected; }
    // Overwrites the focus the test had set with the one the command asks for. Tests read that
    // line back from Focus, and must set Focus again before the next command if they need another
    // one.
    void ReloadLines(TRascenkaParent *focus) override
    {
        ++Reloads;
        Focus = focus;
    }
    void RecalcRasc(bool) override { ++Recalcs; }

    // Plain pointers the view does not own. The fixture keeps the estimate alive, and a test that
    // deletes lines assigns Focus and Selected anew before the next command.
    TSmetaDocument *Doc = nullptr;
    TRascenkaParent *Focus = nullptr;
    QList<TRascenkaParent *> Selected;
    int Reloads = 0;
    int Recalcs = 0;
};

// An estimate of L1, S (s1, s2, s3), L2 shown by the fake view.
struct TEstimateFixture {
    TEstimateFixture()
    {
        Project = MakeProject(GetNewId(), 1, 0);
        Smeta = static_cast<TSmetaDocumentBase *>(Project->GetItem(0));
        // Both change marks start cleared, so a later StateDoc of 2 or a set RascModify comes from
        // the command under test. Adding the lines below must leave StateDoc alone, as the
        // cancelled formula test expects it to be still 0.
        Smeta->StateDoc = 0;
        Smeta->RascModify = false;
        View.Doc = Smeta;
        // Top level: L1, S (s1, s2, s3), L2.
        L1 = Add(*Smeta->Rasc, QStringLiteral("L1"), QStringLiteral("П1-1-1"));
        S = Add(*Smeta->Rasc, QStringLiteral("S"), QString(), tpRazdel);
        s1 = Add(*S->GetCollRasc(), QStringLiteral("s1"), QStringLiteral("П1-1-2"));
        s2 = Add(*S->GetCollRasc(), QStringLiteral("s2"), QStringLiteral("П1-1-3"));
        s3 = Add(*S->GetCollRasc(), QStringLiteral("s3"), QStringLiteral("П1-1-4"));
        L2 = Add(*Smeta->Rasc, QStringLiteral("L2"), QStringLiteral("П1-1-5"));
    }

    // Puts a line at the end of the list, past the commands, so no question, reload or
    // recalculation is recorded.
    static TRascenkaParent *Add(TCollRascenkaParent &list, const QString &name, const QString &code,
                                TRascenkaClassType kind = tpBase)
    {
        std::unique_ptr<TRascenkaParent> line = CreateRascenka(kind, nullptr);
        line->NameUser = name;
        line->SetObosnov(code);
        // Taken before the move empties `line`. From then on the list owns the object, and the
        // returned pointer is good only while the line exists there.
        TRascenkaParent *p = line.get();
        list.Add(std::move(line));
        return p;
    }
    // Reads one list only and does not go down into sections, which is why tests compare the
    // estimate's list and the section's list separately.
    static QStringList Names(TCollRascenkaParent &list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.GetItem(i)->NameUser;
        return names;
    }
    // Answers every question with `answer`, recording the texts.
    TSmetaAsk Answer(int answer)
    {
        // The lambda holds the fixture's `this`, so it must not be used after the fixture is gone.
        return [this, answer](const QString &text, int flags) {
            Asked << text;
            Flags << flags;
            // The low four bits hold the button set and the mask drops the icon bits. MB_OK |
            // MB_ICONERROR therefore counts as a plain message and gets IDOK, even when the
            // fixture answers IDNO to questions.
            return (flags & 0xF) == MB_YESNO ? answer : IDOK;
        };
    }
    // The bytes do not depend on the fixture's lines, so what is copied from one estimate can be
    // pasted into another.
    QByteArray Copied(const std::vector<TRascenkaParent *> &lines)
    {
        TMemoryStream out;
        WriteProjLines(out, lines);
        return out.Bytes();
    }

    // Owns the estimate and its lines. Smeta, View.Doc and the line pointers below all point into
    // it.
    std::unique_ptr<TCollSmetaDocument> Project;
    TSmetaDocumentBase *Smeta = nullptr;
    TFakeView View;
    TRascenkaParent *L1, *S, *s1, *s2, *s3, *L2;
    QStringList Asked;
    QList<int> Flags;
};

class SmetaBaseCommandsTest : public ::testing::Test {
protected:
    SmetaBaseCommandsTest() { PrepareProjectKinds(1); }
    ~SmetaBaseCommandsTest() override { ResetSmetaKinds(); }
};

// The order of the bases matters: PrepareProjectKinds runs before the fixture makes its project,
// and on destruction the project goes before ResetSmetaKinds is called.
class SmetaBaseCommandsOnEstimate : public SmetaBaseCommandsTest, public TEstimateFixture {};

TEST_F(SmetaBaseCommandsOnEstimate, EmptyLinesFollowTheFocusedLineInItsOwnList)
{
    View.Focus = s2;
    TRascenkaParent *rate = InsertEmptyLine(View, tpBase);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->ClassType, tpBase);
    // The empty name at index 2 is the new line, directly after the focused s2.
    EXPECT_EQ(Names(*S->GetCollRasc()), (QStringList{"s1", "s2", "", "s3"}));
    EXPECT_TRUE(Smeta->RascModify);
    EXPECT_EQ(View.Focus, rate);
    // An empty line changes no sums, so no recalculation is expected, unlike AddTextLine below,
    // which costs one.
    EXPECT_EQ(View.Recalcs, 0);

    // The insertion left the focus on the new line. Clearing it tests the other path, where the
    // line goes to the end of the estimate's list.
    View.Focus = nullptr;
    TRascenkaParent *note = InsertEmptyLine(View, tpNote);
    EXPECT_EQ(Smeta->Rasc->GetItem(Smeta->Rasc->HighIndex()), note);
    EXPECT_EQ(note->ClassType, tpNote);
}

TEST_F(SmetaBaseCommandsOnEstimate, TextLinesOnASectionAskWhereAndACancelledFormulaAddsNothing)
{
    struct Case {
        const char *what;
        // A pointer to member lets a row name a line before its fixture exists. It is resolved
        // later with fresh.*(c.focus).
        TRascenkaParent *TEstimateFixture::*focus;
        int kind;
        int answer;
        QStringList top, section;
    } cases[] = {
        {"section, Yes: its own list", &TEstimateFixture::S, tpTextPos, IDYES,
         {"L1", "S", "L2"}, {"s1", "s2", "s3", "new"}},
        {"section, No: after it", &TEstimateFixture::S, tpNote, IDNO,
         {"L1", "S", "new", "L2"}, {"s1", "s2", "s3"}},
        {"line in a section: after it", &TEstimateFixture::s1, tpCalc, IDYES,
         {"L1", "S", "L2"}, {"s1", "new", "s2", "s3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TEstimateFixture fresh;
        fresh.View.Focus = fresh.*(c.focus);
        // Stands for the formula editor: true accepts the line, false cancels it, as in the last
        // call of this test.
        TRascenkaParent *line = AddTextLine(fresh.View, c.kind, fresh.Answer(c.answer), [](TRascenkaParent &l) {
            l.SetFormulaCalc(QStringLiteral("Р=1"));
            return true;
        });
        ASSERT_NE(line, nullptr);
        line->NameUser = QStringLiteral("new");
        EXPECT_EQ(line->ClassType, c.kind);
        EXPECT_EQ(Names(*fresh.Smeta->Rasc), c.top);
        EXPECT_EQ(Names(*fresh.S->GetCollRasc()), c.section);
        // Only a focused section raises the question. The s1 row carries IDYES too, but that
        // answer is never used.
        EXPECT_EQ(fresh.Asked.size(), c.focus == &TEstimateFixture::S ? 1 : 0);
        EXPECT_EQ(fresh.View.Recalcs, 1);
        EXPECT_EQ(fresh.Smeta->StateDoc, 2);
    }

    View.Focus = L1;
    EXPECT_EQ(AddTextLine(View, tpCalc, Answer(IDYES), [](TRascenkaParent &) { return false; }), nullptr);
    EXPECT_EQ(Names(*Smeta->Rasc), (QStringList{"L1", "S", "L2"}));
    EXPECT_EQ(Smeta->StateDoc, 0);
    // Without a reload the view never shows the cancelled line, not even for a moment.
    EXPECT_EQ(View.Reloads, 0);
}

TEST_F(SmetaBaseCommandsOnEstimate, ASectionNeverGoesIntoASection)
{
    View.Focus = s2;
    TRascenkaParent *section = AddRazdel(View);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->ClassType, tpRazdel);
    // The focus is inside S, which has index 1, so the new section takes index 2 and pushes L2 to
    // 3.
    EXPECT_EQ(Smeta->Rasc->GetIndexByItem(section), 2);
    EXPECT_EQ(S->GetCollRasc()->Count(), 3);
    View.Focus = nullptr;
    TRascenkaParent *last = AddRazdel(View);
    EXPECT_EQ(Smeta->Rasc->GetIndexByItem(last), Smeta->Rasc->HighIndex());
}

TEST_F(SmetaBaseCommandsOnEstimate, PastedLinesGoWhereTheFocusSays)
{
    // Copied once from the test's own estimate; the rows keep pointers to these arrays, so both
    // must outlive the loop.
    const QByteArray two = Copied({L1, L2});
    const QByteArray section = Copied({S});
    struct Case {
        const char *what;
        TRascenkaParent *TEstimateFixture::*focus; // none: nothing focused
        const QByteArray *bytes;
        int answer;
        QStringList top, inSection;
    } cases[] = {
        {"nothing focused: appended", nullptr, &two, IDYES, {"L1", "S", "L2", "L1", "L2"}, {"s1", "s2", "s3"}},
        {"a line in the middle of a section: right after it, in order", &TEstimateFixture::s2, &two, IDYES,
         {"L1", "S", "L2"}, {"s1", "s2", "L1", "L2", "s3"}},
        {"a section, Yes: at the end of its list", &TEstimateFixture::S, &two, IDYES, {"L1", "S", "L2"},
         {"s1", "s2", "s3", "L1", "L2"}},
        {"a section, No: right after it", &TEstimateFixture::S, &two, IDNO, {"L1", "S", "L1", "L2", "L2"},
         {"s1", "s2", "s3"}},
        {"a section while a line of a section is focused: the estimate's list", &TEstimateFixture::s1,
         &section, IDYES, {"L1", "S", "L2", "S"}, {"s1", "s2", "s3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TEstimateFixture fresh;
        // The null member pointer of the first row must be caught here, as applying .* to it is
        // undefined behaviour.
        fresh.View.Focus = c.focus ? fresh.*(c.focus) : nullptr;
        TMemoryStream in(*c.bytes);
        TRascenkaParent *last = PasteProjLines(fresh.View, in, fresh.Answer(c.answer));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(Names(*fresh.Smeta->Rasc), c.top);
        EXPECT_EQ(Names(*fresh.S->GetCollRasc()), c.inSection);
        // The command returns the last pasted line, and that same line gets the focus.
        EXPECT_EQ(fresh.View.Focus, last);
        EXPECT_EQ(fresh.Smeta->StateDoc, 2);
        EXPECT_TRUE(fresh.Smeta->RascModify);
        if (c.focus == &TEstimateFixture::S) {
            EXPECT_EQ(fresh.Asked, QStringList{Tr(QStringLiteral("Добавить расценки в текущий раздел - да,")) +
                                               u'\n' + Tr(QStringLiteral(" или вставить их после раздела - нет ?"))});
        }
    }
}

TEST_F(SmetaBaseCommandsOnEstimate, ABadCopiedRecordPastesNothingAndAsksNothing)
{
    QByteArray bytes = Copied({L1, L2});
    // The damage is at the very end, in the tail of the second record. L1 must not appear either,
    // so the whole copy has to be read before the question is asked or a line is inserted.
    bytes.chop(3);
    TMemoryStream in(bytes);
    View.Focus = S;
    EXPECT_THROW(PasteProjLines(View, in, Answer(IDYES)), EClipboardRecord);
    EXPECT_EQ(Names(*Smeta->Rasc), (QStringList{"L1", "S", "L2"}));
    EXPECT_EQ(S->GetCollRasc()->Count(), 3);
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Smeta->StateDoc, 0);
}

TEST_F(SmetaBaseCommandsOnEstimate, DeleteAsksByWhatIsSelectedAndTakesOnlyTheFocusedList)
{
    EXPECT_EQ(DeleteQuestion(*S, 1),
              Tr(QStringLiteral("Вы действительно хотите удалить текущий раздел и все входящие в него позиции? ")));
    EXPECT_EQ(DeleteQuestion(*L1, 1), Tr(QStringLiteral("Вы действительно хотите удалить выбранную расценку?")));
    // Two lines or more take the plural text with their number added, here " (2)"; a single one
    // takes the singular text without a number.
    EXPECT_EQ(DeleteQuestion(*L1, 2),
              Tr(QStringLiteral("Вы действительно хотите удалить выбранные расценки?")) + QStringLiteral(" (2)"));

    // No keeps everything.
    View.Focus = L1;
    View.Selected = {L1, L2};
    EXPECT_EQ(DeleteLines(View, Answer(IDNO)), 0);
    EXPECT_EQ(Smeta->Rasc->Count(), 3);

    // A line of a section among the selection stays: it is not in the
    // focused line's list.
    View.Selected = {L1, s2, L2};
    // Three lines are selected but two are deleted: s2 lives in the list of S, while the focused
    // L1 is in the estimate's list. The question still counts the selection and says (3).
    EXPECT_EQ(DeleteLines(View, Answer(IDYES)), 2);
    EXPECT_EQ(Names(*Smeta->Rasc), QStringList{"S"});
    EXPECT_EQ(S->GetCollRasc()->Count(), 3);
    EXPECT_EQ(Asked.last(), Tr(QStringLiteral("Вы действительно хотите удалить выбранные расценки?")) + " (3)");
    EXPECT_EQ(Smeta->StateDoc, 2);

    // A section goes with its lines.
    View.Focus = S;
    View.Selected = {S, s1};
    // The result is 1 although s1 is selected too: s1 is not in the focused list and goes as part
    // of S.
    EXPECT_EQ(DeleteLines(View, Answer(IDYES)), 1);
    EXPECT_EQ(Smeta->Rasc->Count(), 0);
}

TEST_F(SmetaBaseCommandsOnEstimate, RefreshReportsMissingCodesAndAlwaysMarksTheEstimate)
{
    // Keyed by the full form of the code, since that is what the lookup is given. The code of s1
    // is left out on purpose to make it the missing one.
    std::map<QString, QString> names{{TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1-1")), QStringLiteral("Один")},
                                     {TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1-5")), QStringLiteral("Пять")}};
    TRascLookup lookup = [&](const QString &full) -> std::unique_ptr<TIBRascenkaParent> {
        auto it = names.find(full);
        if (it == names.end())
            return nullptr;
        auto r = std::make_unique<TIBRascenkaUa>();
        r->setObosnov(full);
        r->SetName(0, it->second);
        r->SetName(1, it->second);
        return r;
    };
    // Three selected lines, one unknown, and a non-standard line that the
    // parameters variant does not cover in the middle.
    TRascenkaParent *n2 = Add(*Smeta->Rasc, QStringLiteral("N2"), QStringLiteral("П1-1-9"), tpN2);
    View.Focus = L1;
    // The code of n2 is not in the map either, yet only s1 is expected in the report. That shows
    // n2 is skipped and not looked up in vain.
    View.Selected = {L1, n2, s1, L2};
    ASSERT_TRUE(RefreshFromBase(View, rvParams, lookup, Answer(IDYES)));
    // The confirmation comes first and the report of missing codes second. One missing code does
    // not stop the others, and the command still returns true.
    ASSERT_EQ(Asked.size(), 2);
    EXPECT_EQ(Asked[0], Tr(QStringLiteral("Вы действительно хотите обновить выбранные расценки из нормативной базы?")));
    EXPECT_EQ(Asked[1], RefreshMissingText({QStringLiteral("П1-1-2")}));
    EXPECT_EQ(Flags[1], MB_OK | MB_ICONERROR);
    EXPECT_EQ(Smeta->StateDoc, 2);
    EXPECT_TRUE(Smeta->RascModify);
    EXPECT_EQ(View.Reloads, 1);
    // The user names stay.
    EXPECT_EQ(L1->NameUser, QStringLiteral("L1"));

    // No ends it; a code that cannot be in the base is refused first.
    Asked.clear();
    // Answering No leaves the confirmation as the only message.
    EXPECT_FALSE(RefreshFromBase(View, rvCurrent, lookup, Answer(IDNO)));
    EXPECT_EQ(Asked.size(), 1);
    Asked.clear();
    L1->SetObosnov(QStringLiteral("не код"));
    // The single logged text is the refusal, so the code is checked before the confirmation is
    // asked, even though the answer would have been Yes.
    EXPECT_FALSE(RefreshFromBase(View, rvCurrent, lookup, Answer(IDYES)));
    EXPECT_EQ(Asked, QStringList{BadObosnovText(QStringLiteral("не код"))});
}

TEST_F(SmetaBaseCommandsOnEstimate, BasisCodeEditByKind)
{
    // Compares the full code exactly. The lower-case row can succeed only if the typed text is
    // brought to upper case before it gets here, while a Latin P stays a different character from
    // the Cyrillic П and is not found.
    TRascLookup lookup = [](const QString &full) -> std::unique_ptr<TIBRascenkaParent> {
        if (full != TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-2-3")))
            return nullptr;
        auto r = std::make_unique<TIBRascenkaUa>();
        r->setObosnov(full);
        r->SetName(0, QStringLiteral("Из базы"));
        r->SetName(1, QStringLiteral("З бази"));
        r->Size[0] = r->Size[1] = QStringLiteral("га");
        r->A = 7;
        return r;
    };
    struct Case {
        const char *what;
        TRascenkaClassType kind;
        const char *typed;
        TObosnovEdit changed;
        const char *name, *code;
    } cases[] = {
        {"standard rate, found", tpBase, "П1-2-3", oeChanged, "З бази", "П1-2-3"},
        {"standard rate, found in lower case", tpBase, "п1-2-3", oeChanged, "З бази", "П1-2-3"},
        {"standard rate, unknown code", tpBase, "П1-2-4", oeNotFound, "свое", "П1-1-1"},
        {"standard rate, a Latin letter", tpBase, "P1-2-3", oeNotFound, "свое", "П1-1-1"},
        {"standard rate, the same code", tpBase, "П1-1-1", oeNone, "свое", "П1-1-1"},
        {"standard rate, nothing typed", tpBase, "  ", oeNone, "свое", "П1-1-1"},
        {"Ax rate, found", tpBaseAx, "П1-2-3", oeChanged, "З бази", "П1-2-3"},
        {"text position takes the text", tpTextPos, "любой текст", oeChanged, "свое", "любой текст"},
        {"calculation line takes the text", tpCalc, "Расчет 1", oeChanged, "свое", "Расчет 1"},
        {"section refuses", tpRazdel, "П1-2-3", oeNone, "свое", "П1-1-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TRascenkaParent> line = CreateRascenka(c.kind, nullptr);
        // Language 1 makes a found record give its name from SetName(1), "З бази", and not the one
        // under index 0.
        line->setLang(1);
        line->NameUser = QStringLiteral("свое");
        line->SetObosnov(QStringLiteral("П1-1-1"));
        // oeNotFound and oeNone both leave the line as it was; they differ in whether a code was
        // looked for and missed, or there was nothing to do.
        EXPECT_EQ(EditObosnov(*line, QString::fromUtf8(c.typed), lookup), c.changed);
        EXPECT_EQ(line->NameUser, QString::fromUtf8(c.name));
        if (c.kind != tpRazdel) {
            // A rate may hold its code in the full form, while text and calculation lines keep the
            // typed text, so either the shortened or the stored form may match.
            EXPECT_EQ(TObosnovVEZ::MakeShortObosnov(line->GetObosnov()) == QString::fromUtf8(c.code) ||
                          line->GetObosnov() == QString::fromUtf8(c.code),
                      true)
                << line->GetObosnov().toStdString();
        }
    }
}

} // namespace
