// Copy and paste of the project window on the form-2-П page, over a fake
// frame: where sent records and copied lines go (no focus, a section with
// Yes and No, a line, a section into a section), the normative window's
// send format end to end with the default coefficients, the clipboard
// bytes of copied lines, a bad record pasting nothing, and the kinds of
// design works of a line.

#include "ProjectFrameSupport.h"
#include "SmetaBaseViewFake.h"
#include "Streams.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassProcent.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaParent.h"
#include "Calculator.h"
#include "Util.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UCopyRasc.h"
#include "UQVClipboard.h"
#include "UtilSaveStream.h"
#include "USmetaBasePaste.h"
#include "USmetaBaseView.h"
#include "fmQVMessageBoxU.h"

namespace {

class SmetaBasePaste : public ::testing::Test {
protected:
    SmetaBasePaste()
    {
        PrepareProjectKinds(1);
        Proj.Guid = GetNewId();
        std::unique_ptr<TSmetaDocument> smeta = Proj.CreateSmeta(tdBase);
        smeta->CodeSelf = GetNewId();
        View.Estimate = static_cast<TSmetaDocumentBase *>(Proj.Add(std::move(smeta)));
        ClipBoardSP().Clear();
    }
    ~SmetaBasePaste() override
    {
        ClipBoardSP().Clear();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }
    TCollRascenkaParent &Top() { return *View.Estimate->Rasc; }

    // L1, section S (s1, s2), L2.
    void FillEstimate()
    {
        Top().Add(Line(QStringLiteral("L1")));
        auto section = CreateRascenka(tpRazdel, nullptr);
        section->NameUser = QStringLiteral("S");
        section->GetCollRasc()->Add(Line(QStringLiteral("s1")));
        section->GetCollRasc()->Add(Line(QStringLiteral("s2")));
        Top().Add(std::move(section));
        Top().Add(Line(QStringLiteral("L2")));
    }
    static std::unique_ptr<TRascenkaParent> Line(const QString &name, TRascenkaClassType kind = tpBase)
    {
        std::unique_ptr<TRascenkaParent> line = CreateRascenka(kind, nullptr);
        line->NameUser = name;
        return line;
    }
    // Lines by their basis codes, else their user names; sections with
    // their lines in brackets.
    static QString Describe(TCollRascenkaParent &list)
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i) {
            TRascenkaParent *line = list.GetItem(i);
            const QString name = line->GetObosnov().isEmpty() ? line->NameUser : line->GetObosnov();
            if (TCollRascenkaParent *own = line->GetCollRasc())
                out << name + QStringLiteral("[") + Describe(*own) + QStringLiteral("]");
            else
                out << name;
        }
        return out.join(QLatin1Char(' '));
    }
    // Finds a line by its user name anywhere in the estimate.
    TRascenkaParent *Find(const QString &name) { return Find(Top(), name); }
    static TRascenkaParent *Find(TCollRascenkaParent &list, const QString &name)
    {
        for (int i = 0; i < list.Count(); ++i) {
            TRascenkaParent *line = list.GetItem(i);
            if (line->NameUser == name)
                return line;
            if (TCollRascenkaParent *own = line->GetCollRasc())
                if (TRascenkaParent *found = Find(*own, name))
                    return found;
        }
        return nullptr;
    }
    // A normative record as the normative base window copies it.
    static void CopyRecord(const QString &code, bool send, int kind = 1, TIziskType survey = tpIzskNone)
    {
        TIBRascenkaUa r;
        r.setObosnov(code);
        r.SetName(0, QStringLiteral("Имя ") + code);
        r.IziskType = survey;
        r.CT = kind;
        ASSERT_TRUE(CopyRascToClipboard(ClipBoardSP(), r, QString(), send, 0));
    }
    // Several records of one format (the accumulating copy).
    static void CopyRecords(const QStringList &codes)
    {
        ClipBoardSP().Clear(cbRascBase);
        for (const QString &code : codes) {
            TIBRascenkaUa r;
            r.setObosnov(code);
            r.SetName(0, QStringLiteral("Имя ") + code);
            ASSERT_TRUE(CopyPlusRascToClipboard(ClipBoardSP(), r, QString(), 0));
        }
    }
    // Lines copied in a project window.
    static void CopyLines(std::vector<std::unique_ptr<TRascenkaParent>> lines)
    {
        std::vector<TRascenkaParent *> raw;
        for (auto &l : lines)
            raw.push_back(l.get());
        TMemoryStream stream;
        WriteProjLines(stream, raw);
        ClipBoardSP().SetAsHandle(cbRascProjBase, stream, nullptr, nullptr);
    }
    bool Paste(bool send, std::vector<int> answers = {})
    {
        bool pasted = false;
        AnswerEach(answers, [&] {
            pasted = PasteSmetaBase(View, ClipBoardSP(), send, [this](TRascenkaParent &l) { KoeffDef << &l; });
        });
        return pasted;
    }

    TCollSmetaDocument Proj;
    TFakeSmetaView View;
    QList<TRascenkaParent *> KoeffDef;
};

TEST_F(SmetaBasePaste, SentRecordsGoWhereTheFocusSays)
{
    const struct {
        const char *focus;
        const char *result;
    } cases[] = {
        {nullptr, "L1 S[s1 s2] L2 П2-1-1 П2-2-1"},
        {"L1", "L1 П2-1-1 П2-2-1 S[s1 s2] L2"},
        {"s1", "L1 S[s1 П2-1-1 П2-2-1 s2] L2"},
        {"S", "L1 S[s1 s2 П2-1-1 П2-2-1] L2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.focus ? c.focus : "no focus");
        Top().Clear();
        FillEstimate();
        View.Focus = c.focus ? Find(QString::fromUtf8(c.focus)) : nullptr;
        CopyRecords({QStringLiteral("П2-1-1"), QStringLiteral("П2-2-1")});
        EXPECT_TRUE(Paste(false));
        EXPECT_EQ(Describe(Top()), QString::fromUtf8(c.result));
        // Shown again at the last line, recalculated, marked.
        ASSERT_NE(View.Focus, nullptr);
        EXPECT_EQ(View.Focus->GetObosnov(), QStringLiteral("П2-2-1"));
        EXPECT_EQ(View.Estimate->StateDoc, 2);
        EXPECT_TRUE(View.Estimate->RascModify);
        EXPECT_FALSE(View.Recalcs.isEmpty());
        // Pasting empties the clipboard: the second paste has nothing.
        EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascBase));
    }
    EXPECT_FALSE(Paste(false, {IDOK}));

    // An empty estimate takes them in order at the top, whatever was focused.
    Top().Clear();
    View.Focus = nullptr;
    CopyRecords({QStringLiteral("П2-1-1"), QStringLiteral("П2-2-1")});
    EXPECT_TRUE(Paste(false));
    EXPECT_EQ(Describe(Top()), QStringLiteral("П2-1-1 П2-2-1"));
}

TEST_F(SmetaBasePaste, CopiedLinesAskAboutASectionAndASectionNeverGoesIntoOne)
{
    auto copied = [] {
        std::vector<std::unique_ptr<TRascenkaParent>> lines;
        lines.push_back(Line(QStringLiteral("C1")));
        lines.push_back(Line(QStringLiteral("C2")));
        return lines;
    };
    auto section = [] {
        std::vector<std::unique_ptr<TRascenkaParent>> lines;
        auto s = CreateRascenka(tpRazdel, nullptr);
        s->NameUser = QStringLiteral("CS");
        s->GetCollRasc()->Add(Line(QStringLiteral("cs1")));
        lines.push_back(std::move(s));
        return lines;
    };
    const struct {
        const char *name;
        const char *focus;
        bool copySection;
        std::vector<int> answers;
        const char *result;
    } cases[] = {
        {"no focus", nullptr, false, {}, "L1 S[s1 s2] L2 C1 C2"},
        {"section, Yes", "S", false, {IDYES}, "L1 S[s1 s2 C1 C2] L2"},
        {"section, No", "S", false, {IDNO}, "L1 S[s1 s2] C1 C2 L2"},
        {"line in a section", "s1", false, {}, "L1 S[s1 C1 C2 s2] L2"},
        {"line", "L1", false, {}, "L1 C1 C2 S[s1 s2] L2"},
        {"section into a section's line", "s1", true, {}, "L1 S[s1 s2] L2 CS[cs1]"},
        {"section into a section, Yes", "S", true, {IDYES}, "L1 S[s1 s2] CS[cs1] L2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Top().Clear();
        FillEstimate();
        View.Focus = c.focus ? Find(QString::fromUtf8(c.focus)) : nullptr;
        CopyLines(c.copySection ? section() : copied());
        EXPECT_TRUE(Paste(false, c.answers));
        EXPECT_EQ(Describe(Top()), QString::fromUtf8(c.result));
        EXPECT_EQ(View.Focus, Find(c.copySection ? QStringLiteral("CS") : QStringLiteral("C2")));
        EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascProjBase));
        // Copied lines take no default coefficients.
        EXPECT_TRUE(KoeffDef.isEmpty());
    }
}

TEST_F(SmetaBasePaste, SentFormatsEndToEndWithSurveySectionsAndDefaultCoefficients)
{
    FillEstimate();
    auto field = CreateRascenka(tpRazdel, nullptr);
    field->NameUser = QStringLiteral("F");
    field->IziskType = tpIzskPolev;
    Top().Add(std::move(field));
    View.Focus = Find(QStringLiteral("L1"));

    // Sent: the send formats only; copied lines are not taken with them.
    CopyLines([] {
        std::vector<std::unique_ptr<TRascenkaParent>> l;
        l.push_back(Line(QStringLiteral("C1")));
        return l;
    }());
    CopyRecord(QStringLiteral("И1-9-1"), true, 1, tpIzskPolev);
    EXPECT_TRUE(Paste(true));
    EXPECT_EQ(Describe(Top()), QStringLiteral("L1 S[s1 s2] L2 F[И1-9-1]"));
    ASSERT_EQ(KoeffDef.size(), 1);
    EXPECT_EQ(KoeffDef[0]->GetObosnov(), QStringLiteral("И1-9-1"));
    // Every format was emptied, the copied lines too.
    EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascProjBase));

    // A plain copy is not what a send pastes.
    KoeffDef.clear();
    CopyRecord(QStringLiteral("П2-1-1"), false);
    EXPECT_FALSE(Paste(true, {IDOK}));
    EXPECT_TRUE(KoeffDef.isEmpty());

    // Inspection records (book 9) take no default coefficients, standard
    // and Ax rates do; a book of type 5 is skipped.
    Top().Clear();
    View.Focus = nullptr;
    CopyRecords({QStringLiteral("П2-1-1"), QStringLiteral("ГНЧ1-1-1"), QStringLiteral("ПБ1-1-1")});
    EXPECT_TRUE(Paste(false));
    EXPECT_EQ(Describe(Top()), QStringLiteral("П2-1-1 ГНЧ1-1-1"));
    ASSERT_EQ(KoeffDef.size(), 1);
    EXPECT_EQ(KoeffDef[0]->ClassType, tpBase);
    KoeffDef.clear();
    CopyRecord(QStringLiteral("П3-1-1"), false, 7);
    EXPECT_TRUE(Paste(false));
    ASSERT_EQ(KoeffDef.size(), 1);
    EXPECT_EQ(KoeffDef[0]->ClassType, tpBaseAx);

    // Non-standard equipment follows the anchor and takes them too.
    KoeffDef.clear();
    TIBRascenkaKonstMetal metal;
    metal.ClearRasc();
    metal.setObosnov(QStringLiteral("Н2-1-2"));
    metal.SetName(0, QStringLiteral("Металлоконструкции"));
    ASSERT_TRUE(CopyRascToClipboard(ClipBoardSP(), metal, QString(), false, 0));
    View.Focus = Top().GetItem(0);
    EXPECT_TRUE(Paste(false));
    ASSERT_EQ(KoeffDef.size(), 1);
    EXPECT_EQ(KoeffDef[0]->ClassType, tpN2);
    EXPECT_EQ(Top().GetItem(1), KoeffDef[0]);
}

TEST_F(SmetaBasePaste, ABadRecordPastesNothingAndSaysSo)
{
    FillEstimate();
    const QString before = Describe(Top());
    // A good record and a damaged one; copied lines cut short.
    auto damaged = [](int format, QByteArray bytes) {
        TMemoryStream s(bytes);
        ClipBoardSP().SetAsHandle(format, s, nullptr, nullptr);
    };
    const struct {
        const char *name;
        std::function<void()> fill;
    } cases[] = {
        {"record body", [&] {
             // A good record, then one whose body is no record.
             TIBRascenkaUa r;
             r.setObosnov(QStringLiteral("П2-1-1"));
             r.SetName(0, QStringLiteral("Имя"));
             TMemoryStream s;
             s.WriteInt32(2);
             WriteRascRecord(s, r, QString());
             s.WriteInt32(0);
             StrToStream(s, QString());
             s.WriteInt32(1);
             StrToStream(s, QStringLiteral("П2-2-1"));
             s.WriteInt32(7);
             s.WriteBytes(QByteArray(7, '\x11'));
             damaged(cbRascBase, s.Bytes());
         }},
        {"record count", [&] {
             CopyRecords({QStringLiteral("П2-1-1")});
             QByteArray b = ClipBoardSP().GetAsHandle(cbRascBase)->Bytes();
             b[0] = 9;
             damaged(cbRascBase, b);
         }},
        {"good records, copied lines cut short", [&] {
             CopyRecords({QStringLiteral("П2-1-1")});
             std::vector<std::unique_ptr<TRascenkaParent>> l;
             l.push_back(Line(QStringLiteral("C1")));
             CopyLines(std::move(l));
             QByteArray b = ClipBoardSP().GetAsHandle(cbRascProjBase)->Bytes();
             damaged(cbRascProjBase, b.left(b.size() - 4));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClipBoardSP().Clear();
        c.fill();
        QString shown;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (QWidget *box = QApplication::activeModalWidget(); box && box->isVisible()) {
                shown = BoxText(box);
                Answer(box, IDOK);
            }
        });
        timer.start(20);
        EXPECT_FALSE(PasteSmetaBase(View, ClipBoardSP(), false, {}));
        timer.stop();
        EXPECT_EQ(shown, PasteLineKindErrorText());
        EXPECT_EQ(Describe(Top()), before);
        EXPECT_EQ(View.Reloads, 0);
    }
}

TEST_F(SmetaBasePaste, CopiedLinesRoundTripThroughTheClipboard)
{
    FillEstimate();
    Find(QStringLiteral("L1"))->SetObosnov(QStringLiteral("П1-1-1"));
    // Amounts of their own, so that the paste is seen to keep them.
    double a = 100;
    for (const char *name : {"L1", "s1", "s2", "L2"}) {
        auto *line = dynamic_cast<TRascenkaBase *>(Find(QString::fromUtf8(name)));
        ASSERT_NE(line, nullptr) << name;
        line->FA = a += 11.11;
        line->FB = 3;
        line->FObem = 2;
        line->SetVidZatrat(vzProj);
        line->FIsCalculate = true;
    }
    Parametr prm;
    Top().CalcRascColl(prm, nullptr, 0);
    const double copiedTotal = Top().FSummaBezNds;
    ASSERT_GT(copiedTotal, 0);
    View.Selected = {Find(QStringLiteral("L1")), Find(QStringLiteral("S")), Find(QStringLiteral("L2"))};
    CopySmetaBaseLines(View, ClipBoardSP());
    TMemoryStream *held = ClipBoardSP().GetAsHandle(cbRascProjBase);
    ASSERT_NE(held, nullptr);
    TMemoryStream bytes(held->Bytes());
    EXPECT_EQ(bytes.ReadInt32(), 3);
    EXPECT_EQ(bytes.ReadByte(), tpBase);
    TMemoryStream in(held->Bytes());
    std::vector<std::unique_ptr<TRascenkaParent>> lines = ReadProjLines(in);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->GetObosnov(), QStringLiteral("П1-1-1"));
    EXPECT_EQ(lines[1]->ClassType, tpRazdel);
    EXPECT_EQ(lines[1]->GetCollRasc()->Count(), 2);
    EXPECT_EQ(lines[2]->NameUser, QStringLiteral("L2"));

    // Pasting them back after L2 converts the coefficients for the
    // project's method and recalculates.
    View.Focus = Find(QStringLiteral("L2"));
    EXPECT_TRUE(Paste(false));
    EXPECT_EQ(Describe(Top()), QStringLiteral("П1-1-1 S[s1 s2] L2 П1-1-1 S[s1 s2] L2"));
    // Each pasted line costs what its original costs; the estimate holds
    // both.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(Top().GetItem(i + 3)->get_SummaDbl(), Top().GetItem(i)->get_SummaDbl()) << i;
    Top().CalcRascColl(prm, nullptr, 0);
    EXPECT_DOUBLE_EQ(Top().FSummaBezNds, RoundF(2, 2 * copiedTotal));

    // An empty estimate copies nothing.
    ClipBoardSP().Clear();
    Top().Clear();
    View.Selected.clear();
    CopySmetaBaseLines(View, ClipBoardSP());
    EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascProjBase));
}

TEST_F(SmetaBasePaste, KindsOfWorksOfALine)
{
    FillEstimate();
    TRascenkaParent *l1 = Find(QStringLiteral("L1"));
    TRascenkaParent *l2 = Find(QStringLiteral("L2"));
    auto addKind = [](TRascenkaParent &line, int id) {
        auto item = std::make_unique<TProcentRasc>();
        item->ID = id;
        line.Proc->Add(std::move(item));
    };
    addKind(*l1, 5);
    addKind(*l1, 6);
    l2->Proc->set_StadProekt(2);

    // A section copies nothing; a line without kinds warns.
    View.Focus = Find(QStringLiteral("S"));
    EXPECT_FALSE(CopyLineVidRabot(View, ClipBoardSP()));
    View.Focus = l2;
    AnswerEach({IDOK}, [&] { EXPECT_FALSE(CopyLineVidRabot(View, ClipBoardSP())); });
    EXPECT_FALSE(ClipBoardSP().HasFormat(cbCollProc));
    View.Focus = l1;
    EXPECT_TRUE(CopyLineVidRabot(View, ClipBoardSP()));
    ASSERT_TRUE(ClipBoardSP().HasFormat(cbCollProc));

    // Into a line without kinds: no question; its stage stays.
    View.Focus = l2;
    EXPECT_TRUE(PasteLineVidRabot(View, ClipBoardSP()));
    ASSERT_EQ(l2->Proc->GetCount(), 2);
    EXPECT_EQ(l2->Proc->GetItem(1)->ID, 6);
    EXPECT_EQ(l2->Proc->StadProekt(), 2);
    EXPECT_EQ(View.Estimate->StateDoc, 2);
    EXPECT_TRUE(View.Estimate->RascModify);
    EXPECT_EQ(View.Recalcs.size(), 1);

    // A line with kinds asks: No keeps them, Yes replaces them.
    TRascenkaParent *s1 = Find(QStringLiteral("s1"));
    addKind(*s1, 9);
    View.Focus = s1;
    AnswerEach({IDNO}, [&] { EXPECT_FALSE(PasteLineVidRabot(View, ClipBoardSP())); });
    EXPECT_EQ(s1->Proc->GetCount(), 1);
    AnswerEach({IDYES}, [&] { EXPECT_TRUE(PasteLineVidRabot(View, ClipBoardSP())); });
    EXPECT_EQ(s1->Proc->GetCount(), 2);

    // A damaged payload keeps the line's kinds.
    TMemoryStream bad(QByteArray("\x01\x00\x00\x00\x01\x00\xff\xff\xff\x7f", 10));
    ClipBoardSP().SetAsHandle(cbCollProc, bad, nullptr, nullptr);
    AnswerEach({IDYES, IDOK}, [&] { EXPECT_FALSE(PasteLineVidRabot(View, ClipBoardSP())); });
    EXPECT_EQ(s1->Proc->GetCount(), 2);
}

} // namespace
