/*
 * Gives each test a known database: the constructor empties the tables and inserts a small tree of
 * folders and projects through the same helpers a test calls for its extra rows. User() then makes
 * the account under which a TManagerProgData reads that tree, and the static helpers turn its
 * answers into string lists in the order received, so a comparison checks order as well as
 * content. Project() writes bare rows, while StoredProject() also saves real project content that
 * can be loaded back.
 */
#pragma once
// The project manager fixture of two users and an administrator with their
// roots, bins, the common root, a few folders and projects.

#include "ProjectStorageSupport.h"
#include "ProjectsTestSupport.h"
#include "UManagerProgData.h"

// Users 10 (Иванов), 20 (Петров); administrator 30 (Админ).
// Folders: 11 root of 10, 21 root of 20, 12 bin of 10, 22 bin of 20, 3x common.
class ManagerProgFixture : public ProjectsDbTest {
protected:
    ManagerProgFixture()
    {
        Exec("delete from DOCUMENTS");
        Exec("delete from PROJECTS");
        Exec("delete from FOLDERS");
        // The parent codes 1, 2 and 3 belong to no folder row; they mark the kind of root:
        // private, bin and common.
        Folder(11, 1, "Проекты - Иванов", 10);
        Folder(21, 1, "Проекты - Петров", 20);
        Folder(31, 1, "Проекты - Админ", 30);
        Folder(12, 2, "Корзина", 10);
        Folder(22, 2, "Корзина", 20);
        Folder(30, 3, "Общие проекты", -1);
        Folder(40, 11, "Дороги", 10);
        Folder(41, 40, "Мосты", 10);
        Folder(42, 41, "Опоры", 10);
        Folder(50, 30, "Школы", -1);
        Project("A1", 40, 112, "Мост через реку", "ШФ-7", "первый", 1500);
        Project("A2", 41, 5, "Опора", "X", "", 0);
        Project("A3", 42, 6, "Свая", "Y", "", 0);
        Project("B1", 21, 12, "Дом Петрова", "П-1", "", 0);
        // Its own sum is 0, so only the contract price can match a sum search: "2000,5" finds it
        // by 2500 and leaves out A1 with 1500.
        Project("C1", 50, 300, "школа №1", "Ш", "срочно", 0, 2500);
        // Codes the tested code draws from the generator start above 100 and cannot collide with
        // the fixed ones here.
        Exec("set generator GEN_FOLDERS to 100");
    }

    void Folder(int code, int par, const QString &name, int owner)
    {
        // The name goes into the SQL text as it is, so it must hold no apostrophe and no percent
        // sign followed by a digit, which the next arg() could take for its own marker.
        Exec(QStringLiteral("insert into FOLDERS (CODESELF, CODEPAR, NAME, MODE, OWNER, OWNERCODE, ISDEL) "
                            "values (%1, %2, '%3', 0, 'x', %4, 0)")
                 .arg(code)
                 .arg(par)
                 .arg(name)
                 .arg(owner));
    }
    void Project(const QString &guid, int par, int num, const QString &name, const QString &shifr,
                 const QString &comment, double sum, double dc = 0)
    {
        Exec(QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM, NAME, SHIFR, COMMENT, SUM_ALL, SUM_DC, ISDEL) "
                            "values ('%1', %2, %3, '%4', '%5', '%6', %7, %8, 0)")
                 .arg(guid)
                 .arg(par)
                 .arg(num)
                 .arg(name, shifr, comment)
                 .arg(sum)
                 .arg(dc));
        // Two documents and one report row hang on each project, so a delete can be checked for
        // leftovers: A1, A2 and A3 together own 6 documents.
        Exec(QStringLiteral("insert into DOCUMENTS (GUID, PARENT, STATE, TYPEDOC) values ('%1', '%1', 0, -1)").arg(guid));
        Exec(QStringLiteral("insert into DOCUMENTS (GUID, PARENT, STATE, TYPEDOC) values ('%1-s', '%1', 0, 1)").arg(guid));
        Exec(QStringLiteral("insert into PROJECTREPORT (PROJECTID, ESTIMID, REPORTID) values ('%1', 'e', 1)").arg(guid));
    }

    // A whole project (one estimate of two lines) stored in the folder.
    void StoredProject(const QString &guid, int par, int num, const QString &name)
    {
        PrepareProjectKinds();
        auto project = MakeProject(guid, 1, 2);
        // The same name goes into the project's properties and into its PROJECTS row, so a rename
        // test can tell whether both changed.
        project->Name = name;
        Exec(QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM, NAME, ISDEL) values ('%1', %2, %3, '%4', 0)")
                 .arg(guid)
                 .arg(par)
                 .arg(num)
                 .arg(name));
        project->SaveToBase(dm.DBProj);
    }
    // The name kept in the project's own properties.
    QString StoredName(const QString &guid)
    {
        auto project = LoadProject(dm.DBProj, guid);
        // A project that does not load yields a text no test expects, so the comparison fails
        // readably instead of dereferencing null.
        return project ? project->Name : QStringLiteral("<unreadable>");
    }

    TManagerUser User(int code) const
    {
        TManagerUser user;
        user.UCode = code;
        user.IsAdmin = code == 30;
        user.DisplayName = code == 10 ? QStringLiteral("Иванов") : code == 20 ? "Петров" : "Админ";
        // Code 30 is left out on purpose of the tree test: a root whose owner is not listed shows
        // its folder name.
        user.UserNames = {{10, "Иванов"}, {20, "Петров"}};
        return user;
    }

    static QStringList Texts(const std::vector<std::unique_ptr<TFolderNode>> &nodes)
    {
        QStringList out;
        for (const auto &node : nodes)
            out << node->Text;
        return out;
    }
    static QStringList Guids(const std::vector<CDataProject> &projects)
    {
        QStringList out;
        for (const auto &p : projects)
            out << p.Guid;
        return out;
    }
};
