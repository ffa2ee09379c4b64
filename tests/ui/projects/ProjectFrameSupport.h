#pragma once
// The project structure frame's tests: a fake project window, estimates of
// every kind, and the fixture project that holds one of each.

#include "ProjectStorageSupport.h"
#include "UClassSmetaDocument.h"
#include "UProjectFrameHost.h"
#include "USmetaKinds.h"

#include "GuiTestSupport.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

// The project window as the frame sees it: the project, a save into the
// test database (or a failure), recorded requests.
class TFakeHost : public IProjectFrameHost {
public:
    TCollSmetaDocument *Project() override { return Proj.get(); }
    void SaveProj1() override
    {
        ++Saves;
        if (!Db)
            throw std::runtime_error("no database");
        Proj->SaveToBase(*Db);
    }
    void SaveProjCopy() override
    {
        ++Saves;
        if (!Db)
            throw std::runtime_error("no database");
        Proj->SaveToBaseAsCopy(*Db);
    }
    int AskToSave() override { return AskAnswer; }
    void SetSmetaGuid(const QString &guid) override { Opened << guid; }
    void CopySMT() override { Clipboard << QStringLiteral("copy"); }
    void PasteSMT() override { Clipboard << QStringLiteral("paste"); }
    void CutSMT() override { Clipboard << QStringLiteral("cut"); }
    void ReloadProject() override {}
    // The estimates the project still held when the window was told to
    // let them go.
    void ReleaseDocuments() override { Released << (Proj ? Proj->Count() : -1); }
    void CloseProjectWindow() override { Closed = true; }
    void SetWindowCaption(const QString &caption) override { Caption = caption; }
    bool CanShowPopup() override { return Popup; }
    void SetCanShowPopup(bool value) override { Popup = value; }

    std::unique_ptr<TCollSmetaDocument> Proj = std::make_unique<TCollSmetaDocument>();
    TIBDatabase *Db = nullptr;
    int AskAnswer = 7; // IDNO
    int Saves = 0;
    QStringList Opened;
    QStringList Clipboard;
    QList<int> Released;
    bool Closed = false;
    QString Caption;
    bool Popup = true;
};

// An estimate of a kind whose own class this program does not have yet:
// it answers what the frame asks of every kind (type, calculation types,
// inclusion, contractor) and shows the properties it is given.
class TStandInSmeta : public TSmetaDocument {
public:
    TStandInSmeta(TCollSmetaDocument *project, int type) : TSmetaDocument(project) { TypeSmeta = type; }

    int GetTypeCalc3P() const override { return TypeSmeta == tdManual ? TypeCalc3P : -1; }
    bool GetIsPokazStoimost() const override { return PokazStoimost; }
    int GetTypeRascheta() const override { return TypeRascheta; }
    void SetTypeRascheta(int32_t value) override { TypeRascheta = value; }
    bool GetIsCalculate() override { return Calc; }
    void SetIsCalculate(bool value) override { Calc = value; }
    void set_NamePodryad(const QString &value) override { Podryad = value; }
    QString get_NamePodryad() override { return Podryad; }
    bool GetCanShowByNum(int num) override { return Props.count(num) > 0; }
    bool GetCanEditByNum(int num) override { return !ListOnly.count(num); }
    bool GetPropByNum(int num, QString &name, QString &value) override
    {
        TSmetaDocument::GetPropByNum(num, name, value);
        name = PropName(num);
        if (EndAt == num)
            name = QStringLiteral("###");
        const auto it = Props.find(num);
        if (it == Props.end())
            return false;
        value = it->second;
        return true;
    }
    QString SetPropByNum(int num, const QString &value) override
    {
        ++SetCalls;
        if (!Refuse.isEmpty())
            return Refuse;
        Props[num] = value;
        return QString();
    }

    int TypeCalc3P = 1;
    bool PokazStoimost = true;
    int TypeRascheta = 0;
    bool Calc = true;
    QString Podryad;
    std::map<int, QString> Props;
    std::map<int, bool> ListOnly;
    int EndAt = -1;
    int SetCalls = 0;
    QString Refuse;
};

// The estimates of the fixture project, in its order. The consequence
// class has no class in this program yet and is a stand-in; so is the
// form-3-П estimate, which the property grid's tests steer (its shown,
// typed and refused numbers). Every other kind is the program's own.
struct TFixtureEstimate {
    int Type;
    int SurveyKind; // form 2-П only
    bool StandIn;
};
inline const TFixtureEstimate FixtureEstimates[] = {
    {tdBase, skProj, false},
    {tdBase, skGeol, false},
    {tdBase, skGeodez, false},
    {tdManual, 0, true},    // labour estimate, form 3-П (steered)
    {tdSMR, 0, false},      // from construction cost
    {tdObserve, 0, false},  // inspection
    {tdASUTP, 0, false},    // automation
    {tdExpertiza, 0, false}, // expertise
    {tdCategory, 0, true},  // consequence class (its own library registers it)
    {tdAuto, 0, false},     // road-safety audit
};

// The stand-ins join the kind factory.
inline void RegisterStandInKinds()
{
    for (const TFixtureEstimate &e : FixtureEstimates)
        if (e.StandIn)
            RegisterSmetaKind(e.Type, [type = e.Type](TCollSmetaDocument &project) -> std::unique_ptr<TSmetaDocument> {
                return std::make_unique<TStandInSmeta>(&project, type);
            });
}

// The fixture project: one estimate per line above, numbered 1, 2, ... in
// order and named "Документ n", all saved (state 0).
inline void FillFixtureProject(TCollSmetaDocument &p)
{
    p.Guid = GetNewId();
    p.Name = QStringLiteral("Проект");
    p.Num = QStringLiteral("П-1");
    int n = 0;
    for (const TFixtureEstimate &e : FixtureEstimates) {
        std::unique_ptr<TSmetaDocument> smeta = p.CreateSmeta(e.Type);
        ASSERT_TRUE(smeta) << "kind " << e.Type;
        if (e.Type == tdBase)
            static_cast<TSmetaDocumentBase &>(*smeta).SetSmetaKind(e.SurveyKind);
        smeta->CodeSelf = GetNewId();
        smeta->Num = QString::number(++n);
        smeta->NameStrojka = QStringLiteral("Документ %1").arg(n);
        smeta->StateDoc = 0;
        p.Add(std::move(smeta));
    }
}

// Runs a command that shows several message boxes one after another and
// answers them in order; a box beyond the answers is cancelled.
inline void AnswerEach(std::vector<int> answers, const std::function<void()> &command)
{
    QTimer timer;
    size_t next = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        Answer(box, next < answers.size() ? answers[next] : 2);
        ++next;
    });
    timer.start(20);
    command();
    timer.stop();
    EXPECT_EQ(next, answers.size()) << "message boxes answered";
}
