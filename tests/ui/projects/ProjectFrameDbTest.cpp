// The project structure frame's document commands on the test projects
// database: deleting, saving, showing deleted documents, restoring,
// purging, and a save that fails.

#include "ProjectFrameSupport.h"
#include "ProjectsTestSupport.h"
#include "Translation.h"
#include "UProjectSeam.h"
#include "UProjectTreeModel.h"
#include "UfrProjectBase.h"

#include <QApplication>
#include <QTimer>
#include <QTreeView>

namespace {

class ProjectFrameDb : public ProjectsDbTest {
protected:
    ProjectFrameDb()
    {
        PrepareProjectKinds(1);
        InsertProjectsRow(dm.DBProj, Guid);
        MakeProject(Guid, 4, 8)->SaveToBase(dm.DBProj);
        Host.Db = &dm.DBProj;
        Frame = std::make_unique<TfrProjectBase>(Host);
        Frame->LoadProject(Guid, 1, QString(), false);
    }
    ~ProjectFrameDb() override
    {
        Frame.reset();
        ProjectSeam() = TProjectSeam();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }

    TCollSmetaDocument &Proj() { return *Host.Proj; }
    TProjectTreeModel &Model() { return *Frame->TreeModel(); }
    int Rows() { return Model().rowCount(Model().TopIndex()); }
    void Select(std::initializer_list<int> rows)
    {
        bool first = true;
        for (int i : rows) {
            const QModelIndex node = Model().IndexOfSmeta(Proj().GetItem(i));
            if (first)
                Frame->SetFocusedDocument(Proj().GetItem(i)->CodeSelf);
            else
                Frame->Tree()->selectionModel()->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            first = false;
        }
    }
    // The stored estimates, all of them or the live ones.
    int Stored(bool all) { return LoadProject(dm.DBProj, Guid, all)->GetCount(); }

    const QString Guid = GetNewId();
    TFakeHost Host;
    std::unique_ptr<TfrProjectBase> Frame;
};

TEST_F(ProjectFrameDb, LoadsTheProjectWithItsCaption)
{
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Host.Caption, QStringLiteral("1 - Проєкт"));
    EXPECT_FALSE(Host.Closed);
    EXPECT_EQ(Frame->getCurDoc(), static_cast<ISmeta *>(&Proj()));
}

TEST_F(ProjectFrameDb, LoadingShowsProgressAndClearsIt)
{
    QStringList texts;
    int lastCount = -1;
    ProjectSeam().Progress = [&](const QString &text, int count, int) {
        if (text != QStringLiteral("@"))
            texts << text;
        lastCount = count;
    };
    Frame->LoadProject(Guid, 1, QString(), false);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("Загрузка проекта"));
    EXPECT_TRUE(texts.last().isEmpty());
    EXPECT_EQ(lastCount, 0);
    EXPECT_EQ(Rows(), 4);
}

TEST_F(ProjectFrameDb, DeleteTwoSaveThenShowThemAgainAndRestoreOne)
{
    const QString a = Proj().GetItem(1)->CodeSelf, b = Proj().GetItem(3)->CodeSelf;
    Select({1, 3});
    AnswerEach({IDYES}, [&] { Frame->DeleteSelected(); });
    EXPECT_EQ(Rows(), 4); // still shown, marked deleted, until the save
    EXPECT_EQ(Model().IndexOfSmeta(Proj().GetItem(1)).data(TProjectTreeModel::StateIndexRole).toInt(), 1);

    ASSERT_TRUE(Frame->SaveProject());
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Proj().GetIndexByGuid(a), -1);
    EXPECT_EQ(Proj().GetIndexByGuid(b), -1);
    EXPECT_FALSE(Frame->Modified());
    EXPECT_EQ(Frame->getCurDoc(), static_cast<ISmeta *>(&Proj())); // the focused one went
    EXPECT_EQ(Stored(false), 2);
    EXPECT_EQ(Stored(true), 4);

    Frame->Action(QStringLiteral("actShowDelDocs"))->trigger();
    ASSERT_EQ(Rows(), 4);
    for (const QString &guid : {a, b}) {
        TSmetaDocument *smeta = Proj().GetItem(Proj().GetIndexByGuid(guid));
        ASSERT_NE(smeta, nullptr);
        EXPECT_EQ(Model().IndexOfSmeta(smeta).data(TProjectTreeModel::StateIndexRole).toInt(), 1);
    }
    Frame->SetFocusedDocument(a);
    EXPECT_TRUE(Frame->Action(QStringLiteral("actSmetaCancDel"))->isEnabled());
    AnswerEach({IDYES}, [&] { Frame->CancelDelete(); });
    EXPECT_EQ(Proj().GetItem(Proj().GetIndexByGuid(a))->StateDoc, 2);
    EXPECT_EQ(Proj().GetItem(Proj().GetIndexByGuid(b))->StateDoc, 1);
    ASSERT_TRUE(Frame->SaveProject());
    EXPECT_EQ(Stored(false), 3);
}

TEST_F(ProjectFrameDb, ShowingDeletedDocumentsAsksToSaveAndStopsOnCancel)
{
    Select({0});
    AnswerEach({IDYES}, [&] { Frame->DeleteSelected(); });
    Host.AskAnswer = IDCANCEL;
    Frame->ShowDeletedDocs();
    EXPECT_EQ(Proj().GetItem(0)->StateDoc, 1); // nothing reloaded
    EXPECT_TRUE(Frame->Modified());
}

// Reading the project anew ends the estimates in memory: the window that
// shows one of them is told first, while they still exist, and only then.
TEST_F(ProjectFrameDb, ReadingTheProjectAnewLetsTheWindowReleaseItsEstimatesFirst)
{
    const int held = Proj().Count();
    ASSERT_GT(held, 0);
    Host.Released.clear();
    Frame->LoadProject(Guid, 1, QString(), true);
    EXPECT_TRUE(Host.Released.isEmpty()) << "a new showing from memory keeps the estimates";
    Frame->ShowDeletedDocs();
    EXPECT_EQ(Host.Released, QList<int>{held});
}

TEST_F(ProjectFrameDb, PurgeSavesFirst)
{
    const QString gone = Proj().GetItem(2)->CodeSelf;
    Select({2});
    AnswerEach({IDYES}, [&] { Frame->DeleteSelected(); });
    AnswerEach({IDYES}, [&] { Frame->PurgeDeleted(); });
    EXPECT_EQ(Host.Saves, 1);
    EXPECT_EQ(Stored(true), 3);
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(LoadProject(dm.DBProj, Guid, true)->GetIndexByGuid(gone), -1);
}

// A save the database refuses half-way: the stored project stays as it
// was, and the frame keeps every mark and row, so the next save stores it.
TEST_F(ProjectFrameDb, AnInjectedSaveFailureKeepsMarksAndRows)
{
    const QByteArray before = StoredDigest(dm.DBProj, Guid);
    Exec(QStringLiteral("create exception doc_refused 'refused'"));
    Exec(QStringLiteral("create trigger doc_refuse for documents before update as begin "
                        "if (new.state = 1) then exception doc_refused; end"));
    Select({0, 1});
    AnswerEach({IDYES}, [&] { Frame->DeleteSelected(); });
    AnswerEach({IDOK}, [&] { EXPECT_FALSE(Frame->SaveProject()); });
    EXPECT_EQ(StoredDigest(dm.DBProj, Guid), before);
    EXPECT_EQ(Stored(false), 4);
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Proj().GetItem(0)->StateDoc, 1);
    EXPECT_EQ(Proj().GetItem(1)->StateDoc, 1);
    EXPECT_TRUE(Frame->Modified());
    EXPECT_EQ(Proj().StateDoc, 2);

    // Nor does a purge run after it.
    AnswerEach({IDYES, IDOK}, [&] { Frame->PurgeDeleted(); });
    EXPECT_EQ(Stored(true), 4);
    EXPECT_EQ(Rows(), 4);

    Exec(QStringLiteral("drop trigger doc_refuse"));
    ASSERT_TRUE(Frame->SaveProject());
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Stored(false), 2);
}

// Another workstation saved the project after this one opened it: the save
// says so and writes nothing; declined, the project stays changed here; taken
// up, the changes go into a copy, which the window shows from then on.
TEST_F(ProjectFrameDb, ASaveRefusedOverAnotherSaveOffersACopy)
{
    {
        auto other = LoadProject(dm.DBProj, Guid);
        other->GetItem(0)->NameStrojka = QStringLiteral("змінено деінде");
        other->GetItem(0)->MarkParamModify();
        other->SaveToBase(dm.DBProj);
    }
    const QByteArray theirs = StoredDigest(dm.DBProj, Guid);
    Select({1});
    AnswerEach({IDYES}, [&] { Frame->DeleteSelected(); });

    const QString asked = AnswerBox([&] { EXPECT_FALSE(Frame->SaveProject()); }, IDNO);
    EXPECT_TRUE(asked.contains(Tr(QStringLiteral("Сохранить проект как копию?")))) << asked.toStdString();
    EXPECT_EQ(StoredDigest(dm.DBProj, Guid), theirs);
    EXPECT_TRUE(Frame->Modified());
    EXPECT_EQ(Proj().Guid, Guid);

    AnswerBox([&] { EXPECT_TRUE(Frame->SaveProject()); }, IDYES);
    EXPECT_EQ(StoredDigest(dm.DBProj, Guid), theirs);
    EXPECT_NE(Proj().Guid, Guid);
    EXPECT_FALSE(Frame->Modified());
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(LoadProject(dm.DBProj, Proj().Guid)->GetCount(), 3);
    EXPECT_EQ(LoadProject(dm.DBProj, Guid)->GetItem(0)->NameStrojka, QStringLiteral("змінено деінде"));
    EXPECT_TRUE(Host.Caption.contains(Tr(QStringLiteral("Копия - ")))) << Host.Caption.toStdString();
}

TEST_F(ProjectFrameDb, ReloadingAsksAboutAChangedProjectWithYesNoCancel)
{
    const QString stored = Proj().GetItem(0)->NameStrojka;
    auto change = [&] {
        Proj().GetItem(0)->NameStrojka = QStringLiteral("изменено");
        Proj().GetItem(0)->MarkParamModify();
        Proj().StateDoc = 2;
    };
    // "No" to the first question: nothing.
    change();
    AnswerEach({IDNO}, [&] { Frame->RefreshProjClick(); });
    EXPECT_EQ(Proj().GetItem(0)->NameStrojka, QStringLiteral("изменено"));
    // Cancel of the save question stops, nothing saved.
    AnswerEach({IDYES, IDCANCEL}, [&] { Frame->RefreshProjClick(); });
    EXPECT_EQ(Proj().GetItem(0)->NameStrojka, QStringLiteral("изменено"));
    EXPECT_EQ(Host.Saves, 0);
    // No drops the changes: the project comes back from the database.
    Frame->SetFocusedDocument(Proj().GetItem(1)->CodeSelf);
    const QString focused = Proj().GetItem(1)->CodeSelf;
    AnswerEach({IDYES, IDNO, IDOK}, [&] { Frame->RefreshProjClick(); });
    EXPECT_EQ(Host.Saves, 0);
    EXPECT_EQ(Proj().GetItem(0)->NameStrojka, stored);
    EXPECT_EQ(Frame->getCurSmeta()->CodeSelf, focused) << "the focused estimate stays focused";
    // Yes saves first, then reloads what was saved.
    change();
    AnswerEach({IDYES, IDYES, IDOK}, [&] { Frame->RefreshProjClick(); });
    EXPECT_EQ(Host.Saves, 1);
    EXPECT_EQ(Proj().GetItem(0)->NameStrojka, QStringLiteral("изменено"));
    EXPECT_FALSE(Proj().IsModify());
    // A project without changes is not reloaded by this command.
    AnswerEach({IDYES}, [&] { Frame->RefreshProjClick(); });
}

// The fault this guards against: a reload that could not read the project
// (its stored estimates damaged) said "Не удалось загрузить документы
// проекта." and then "Проект был обновлен из базы.", as if it had worked.
TEST_F(ProjectFrameDb, AReloadThatFailsIsNotToldAsDone)
{
    Proj().GetItem(0)->NameStrojka = QStringLiteral("изменено");
    Proj().GetItem(0)->MarkParamModify();
    Proj().StateDoc = 2;
    Exec(QStringLiteral("update DOCUMENTS set SMETS = 'garbage', RASC = 'garbage' where PARENT = '%1' and TYPEDOC <> -1")
             .arg(Guid));
    // The reload asked, its changes dropped, then its error: each box's
    // text kept as it is answered.
    const int answers[] = {IDYES, IDNO, IDOK};
    size_t next = 0;
    QStringList shown;
    {
        TBoxRecorder boxes([&](const QString &) { return next < std::size(answers) ? answers[next++] : IDCANCEL; });
        Frame->RefreshProjClick();
        shown = boxes.Texts;
    }
    ASSERT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[2].startsWith(Tr(QStringLiteral("Не удалось загрузить документы проекта.")))) << shown[2].toStdString();
    EXPECT_TRUE(Host.Closed) << "the window of a project that does not load closes";
}

} // namespace
