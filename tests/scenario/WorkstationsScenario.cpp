// An office of two workstations: one Firebird server (a private one of the
// test), the service on it, and two main programs of their own homes that
// log on at the service as two users, one reaching the databases by the
// server's name and one by its address. Each makes a project of its own and
// sees the other's in the project manager's common folder; both open a
// third project and change it: the first save is stored, the second is
// refused with the name of the one who saved first and goes into a copy.
// Nothing of either is lost: the test reads every project back through the
// server and compares it with what each program saved.
//
// The same program started with "--workstation" is one workstation: the
// real program through its real entry, taking commands on its standard
// input once its user is logged in and answering each with one line:
//   ready <saver> <projects database>   after the login
//   create <name>      -> created <guid> <stored project>
//   list               -> list <names of the common folder, "|" between>
//   open <guid>        -> opened <estimates> <total>
//   edit <volume>      -> edited <total>
//   save               -> saved <guid> <stored project>
//                      or copied <guid> <stored project> <the refusal shown>
//   bases              -> bases <users> <normative tables>: a read of the
//                         users and of the normative database
//   quit               -> the program closes
//   error <text>       a step failed

#include "ScenarioCrashSupport.h"
#include "ScenarioHarness.h"
#include "ScenarioProgram.h"
#include "TestFirebirdServer.h"

#include "IBSQL.h"
#include "IniFile.h"
#include "UClassLogFile.h"
#include "UClassSmetaDocumentBase.h"
#include "UCreateDatabases.h"
#include "UMDIChildState.h"
#include "UMainForm.h"
#include "UManagerProgData.h"
#include "USmetaBaseTreeModel.h"
#include "UUsersDatabase.h"
#include "UdmData.h"
#include "UdmIni.h"
#include "UfmProject.h"
#include "UfrSmetaBase.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------
// The workstation.

void WsSay(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The lines that have come on the standard input; `ended` once it closed.
QStringList WsReadLines(QByteArray &pending, bool &ended)
{
    pollfd fd{0, POLLIN, 0};
    while (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP))) {
        char buffer[4096];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            break;
        }
        pending.append(buffer, n);
    }
    QStringList lines;
    for (qsizetype at = pending.indexOf('\n'); at >= 0; at = pending.indexOf('\n')) {
        lines << QString::fromUtf8(pending.left(at)).trimmed();
        pending.remove(0, at + 1);
    }
    return lines;
}

QString WsTextsOf(QWidget *w)
{
    QStringList texts;
    for (auto *label : w->findChildren<QLabel *>())
        texts << label->text();
    for (auto *edit : w->findChildren<QTextEdit *>())
        texts << edit->toPlainText();
    return texts.join(QLatin1Char(' ')).simplified();
}

class TWorkstation {
public:
    explicit TWorkstation(TMainForm &form) : FForm(form) {}

    // Runs one command; false once the program is to close.
    bool Run(const QString &line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        try {
            if (command == QLatin1String("create"))
                Create(words.value(1));
            else if (command == QLatin1String("list"))
                List();
            else if (command == QLatin1String("open"))
                Open(words.value(1));
            else if (command == QLatin1String("edit"))
                Edit(words.value(1).toInt());
            else if (command == QLatin1String("save"))
                Save();
            else if (command == QLatin1String("bases"))
                Bases();
            else if (command == QLatin1String("quit"))
                return false;
            else
                WsSay(QStringLiteral("error unknown command ") + line);
        } catch (const std::exception &e) {
            WsSay(QStringLiteral("error ") + QString::fromUtf8(e.what()).simplified());
        }
        return true;
    }

private:
    // The common folder of the project manager, where both see a project.
    int32_t CommonFolder()
    {
        TManagerProgData data(dmData->DBProj, TManagerUser{});
        for (const auto &root : data.LoadFolderRoots())
            if (root->Data.CodePar == 3)
                return root->Data.CodeSelf;
        throw std::runtime_error("no common folder");
    }

    void Create(const QString &name)
    {
        const QString guid = GetNewId();
        {
            TIBSQL q(dmData->DBProj);
            q.SetSQL(QStringLiteral("insert into projects (guid, codepar, num, name) values (:guid, :codepar, 1, :name)"));
            q.ParamByName(QStringLiteral("guid")).SetString(guid);
            q.ParamByName(QStringLiteral("codepar")).SetInteger(CommonFolder());
            q.ParamByName(QStringLiteral("name")).SetString(name);
            q.ExecQuery();
            q.Close();
            q.Transaction().CommitRetaining();
        }
        auto project = MakeProject(guid, 2, 6);
        project->Name = name;
        project->SaveToBase(dmData->DBProj);
        WsSay(QStringLiteral("created %1 %2").arg(guid, ReadStoredProject(dmData->DBProj, guid).Text()));
    }

    // What the project manager shows in the common folder once refreshed.
    void List()
    {
        TManagerProgData data(dmData->DBProj, TManagerUser{});
        QStringList names;
        for (const CDataProject &p : data.ProjectsOfFolder(CommonFolder()))
            names << p.Name.trimmed();
        names.sort();
        WsSay(QStringLiteral("list ") + names.join(QLatin1Char('|')));
    }

    void Open(const QString &guid)
    {
        FWindow = nullptr;
        FForm.OpenProject(guid);
        for (TMDIChild *c : FForm.Children())
            if (c->Kind() == TMDIChildKind::Project && c->ProjectGuid() == guid)
                FWindow = dynamic_cast<TfmProject *>(c);
        if (!FWindow || !FWindow->Project() || FWindow->Project()->GetCount() == 0)
            throw std::runtime_error("the project window did not open the project");
        WsSay(QStringLiteral("opened %1 %2").arg(FWindow->Project()->GetCount()).arg(Total()));
    }

    // The volume of the first line of every estimate, typed on the
    // estimate's page, then the project recalculated by its command.
    void Edit(int volume)
    {
        if (!FWindow)
            throw std::runtime_error("no project open");
        TCollSmetaDocument &p = *FWindow->Project();
        std::vector<QString> estimates;
        for (int i = 0; i < p.GetCount(); ++i)
            estimates.push_back(p.GetItem(i)->CodeSelf);
        for (const QString &guid : estimates) {
            FWindow->SetSmetaGuid(guid);
            auto *smeta = dynamic_cast<TSmetaDocumentBase *>(FWindow->Smeta());
            TRascenkaParent *line = smeta && smeta->Rasc->GetCount() > 0 ? smeta->Rasc->GetItem(0) : nullptr;
            if (!line || FWindow->ActivePage() != pgSmeta2P)
                throw std::runtime_error("the estimate page did not open");
            FWindow->SmetaBaseFrame()->CellEdited(line, TSmetaBaseTreeModel::colObem, QString::number(volume));
        }
        FWindow->SetActivePage(pgStructure);
        Trigger("actProjectCalc");
        if (!FWindow->Modified())
            throw std::runtime_error("the project does not count as changed");
        WsSay(QStringLiteral("edited ") + Total());
    }

    // "Зберегти" as the user clicks it; a refusal is answered "Так" (save
    // as a copy) and its text kept.
    void Save()
    {
        if (!FWindow)
            throw std::runtime_error("no project open");
        QString refusal;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&refusal] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            refusal = WsTextsOf(box);
            for (QPushButton *button : box->findChildren<QPushButton *>())
                if (button->isVisible() && button->property("tag").toInt() == IDYES) {
                    button->click();
                    return;
                }
            box->close();
        });
        answer.start(50);
        Trigger("actSmetaSave");
        answer.stop();
        if (FWindow->Modified())
            throw std::runtime_error("the project is still changed after its save");
        const QString guid = FWindow->Project()->Guid;
        const QString stored = ReadStoredProject(dmData->DBProj, guid).Text();
        if (refusal.isEmpty())
            WsSay(QStringLiteral("saved %1 %2").arg(guid, stored));
        else
            WsSay(QStringLiteral("copied %1 %2 %3").arg(guid, stored, refusal));
    }

    void Bases()
    {
        const auto count = [](TIBDatabase &db, const QString &sql) {
            TIBSQL q(db);
            q.SetSQL(sql);
            q.ExecQuery();
            const int n = q.Fields(0).AsInteger();
            q.Close();
            return n;
        };
        const int users = count(dmIni->DBINI, QStringLiteral("select count(*) from users"));
        const int tables = count(dmData->DB, QStringLiteral("select count(*) from rdb$relations where rdb$system_flag = 0"));
        WsSay(QStringLiteral("bases %1 %2").arg(users).arg(tables));
    }

    QString Total() const { return QString::number(FWindow->Project()->get_SummaAllD(), 'f', 2); }

    void Trigger(const char *name)
    {
        auto *action = FForm.findChild<QAction *>(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            throw std::runtime_error(std::string("the command is not offered: ") + name);
        action->trigger();
    }

    TMainForm &FForm;
    TfmProject *FWindow = nullptr;
};

bool WorkstationMode = false;

// For the test of a signal at the start (BORVINA_WS_BOXES set): a window
// that waits for an answer says "box" and its texts on the standard output
// once it shows; with BORVINA_WS_ANSWER set too it is then answered as a
// person answers it (its default button, or closed), and "answered"
// follows.
class TBoxWatch : public QObject {
public:
    explicit TBoxWatch(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || !w->isModal())
            return false;
        QMetaObject::invokeMethod(
            this,
            [window = QPointer<QWidget>(w)] {
                if (!window || !window->isVisible())
                    return;
                WsSay(QStringLiteral("box ") + WsTextsOf(window));
                if (!qEnvironmentVariableIsSet("BORVINA_WS_ANSWER"))
                    return;
                QPushButton *chosen = nullptr;
                for (QPushButton *button : window->findChildren<QPushButton *>())
                    if (button->isVisible() && (!chosen || button->isDefault()))
                        chosen = button;
                if (chosen)
                    chosen->click();
                else
                    window->close();
                WsSay(QStringLiteral("answered"));
            },
            Qt::QueuedConnection);
        return false;
    }
};

// A window that waits for an answer before the login says so on the
// standard error, for the test's message.
void WsWatchModals()
{
    if (!WorkstationMode)
        return;
    if (qEnvironmentVariableIsSet("BORVINA_WS_BOXES"))
        new TBoxWatch(qApp);
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            std::fprintf(stderr, "waiting window: %s %s\n", modal->windowTitle().toUtf8().constData(),
                         WsTextsOf(modal).toUtf8().constData());
    });
    watch->start(5000);
}
Q_COREAPP_STARTUP_FUNCTION(WsWatchModals)

int RunWorkstation(int argc, char **argv)
{
    WorkstationMode = true;
    return RunProgram(argc, argv, [](TMainForm &form) {
        WsSay(QStringLiteral("ready %1 %2").arg(QString(ProjectSaver()).replace(QLatin1Char(' '), QLatin1Char('_')),
                                               dmData->DBProj.DatabaseName()));
        TWorkstation ws(form);
        QByteArray pending;
        bool ended = false;
        QElapsedTimer clock;
        clock.start();
        while (!ended && clock.elapsed() < 170000) {
            bool more = true;
            for (const QString &line : WsReadLines(pending, ended))
                if (more && !line.isEmpty())
                    more = ws.Run(line);
            if (!more)
                break;
            Idle(30);
        }
    });
}

// ---------------------------------------------------------------------
// The office.

const char *WorkstationProgram = nullptr;

// The program installed in the workstation's home, as "Borvina": its
// settings file and its log are then the workstation's own.
QString InstallWorkstationProgram(const QProcessEnvironment &env)
{
    const QString program = QDir(env.value(QStringLiteral("HOME"))).filePath(QStringLiteral("Borvina"));
    if (!QFileInfo::exists(program)
        && ::link(QFile::encodeName(QString::fromLocal8Bit(WorkstationProgram)).constData(),
                  QFile::encodeName(program).constData())
               != 0)
        QFile::copy(QString::fromLocal8Bit(WorkstationProgram), program);
    return program;
}

// One workstation's program, talked to line by line.
class TWorkstationRun {
public:
    TWorkstationRun(const QProcessEnvironment &env, const QStringList &switches)
        : FProgram(InstallWorkstationProgram(env))
    {
        FProc.setProcessEnvironment(env);
        FProc.start(FProgram, QStringList{QStringLiteral("--workstation")} + switches);
    }
    ~TWorkstationRun()
    {
        if (FProc.state() != QProcess::NotRunning) {
            FProc.closeWriteChannel();
            if (!FProc.waitForFinished(30000)) {
                FProc.kill();
                FProc.waitForFinished(10000);
            }
        }
    }

    // The words of the next line, once it came (at most two minutes);
    // empty when the program ended first.
    QStringList Next()
    {
        QElapsedTimer clock;
        clock.start();
        while (!FProc.canReadLine()) {
            if (FProc.state() == QProcess::NotRunning || clock.elapsed() > 120000)
                return {};
            FProc.waitForReadyRead(100);
        }
        const QString line = QString::fromUtf8(FProc.readLine()).trimmed();
        FOutput << line;
        return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    // Sends the command; the words of its answer.
    QStringList Ask(const QString &command)
    {
        FProc.write((command + QLatin1Char('\n')).toUtf8());
        return Next();
    }
    bool Quit()
    {
        FProc.write("quit\n");
        FProc.closeWriteChannel();
        return FProc.waitForFinished(60000) && FProc.exitStatus() == QProcess::NormalExit && FProc.exitCode() == 0;
    }
    std::string Output()
    {
        QFile log(FProgram + QStringLiteral(".log"));
        const QByteArray logText = log.open(QIODevice::ReadOnly) ? log.readAll().right(3000) : QByteArray();
        return (FOutput.join(QLatin1Char('\n')) + QStringLiteral("\n--- stderr:\n")
                + QString::fromUtf8(FProc.readAllStandardError().right(4000)) + QStringLiteral("\n--- log:\n")
                + QString::fromUtf8(logText))
            .toStdString();
    }

private:
    const QString FProgram;
    QProcess FProc;
    QStringList FOutput;
};

// A user of the administrators' group without a password (logged in
// without the dialog), remembered as the last user of the workstation's
// home, whose settings point at the service.
void MakeUser(TIBDatabase &users, const QString &name, const QString &code)
{
    TIBSQL q(users);
    q.SetSQL(QStringLiteral("INSERT INTO USERS (NAMEU, ATTR1, ATTR2, PSW, OPT, NAMEV, PARENTID, FLDELETED, UCODE) "
                            "VALUES (:NAMEU, 65535, 65535, ' ', NULL, :NAMEV, :PARENTID, 'A', :UCODE)"));
    q.ParamByName(QStringLiteral("NAMEU")).SetString(name);
    q.ParamByName(QStringLiteral("NAMEV")).SetString(name);
    q.ParamByName(QStringLiteral("PARENTID")).SetString(AdminsGroupKey);
    q.ParamByName(QStringLiteral("UCODE")).SetString(code);
    q.ExecQuery();
    q.Close();
    q.Transaction().CommitRetaining();
}

void PointWorkstation(const QProcessEnvironment &env, const QString &user, int servicePort)
{
    const QString file = QDir(env.value(QStringLiteral("HOME"))).filePath(QStringLiteral("Documents/Qvg/BRESKUA/Borvina.INI"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    TIniFile ini(file);
    ini.WriteString(QStringLiteral("LAST"), QStringLiteral("USER"), user);
    ini.WriteString(QStringLiteral("HOST"), QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
    ini.WriteString(QStringLiteral("HOST"), QStringLiteral("NAME"), QStringLiteral("localhost"));
    ini.WriteInteger(QStringLiteral("HOST"), QStringLiteral("PORT"), servicePort);
    ASSERT_TRUE(ini.UpdateFile());
}

// The service of the office opens the databases through the server.
void ServeThroughServer(const TScenarioMachine &machine, const TTestFirebirdServer &server)
{
    TIniFile ini(QDir(machine.Root()).filePath(QStringLiteral("paramVEZ.ini")));
    ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("USERNAME"), server.Account().UserName);
    ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD"), server.Account().Password);
    ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PORT"), QString::number(server.Port()));
    ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("SERVER"), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(ini.UpdateFile());
}

TEST(Workstations, TwoUsersOnOneServerLoseNothingOfEachOther)
{
    TTestFirebirdServer server;
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    TScenarioMachine machine;
    const TDatabaseSet set =
        CreateDatabaseSet(machine.Root(), DefaultSqlDir(), server.Account(), DefaultNormBaseDir(), server.ServerText());
    const auto open = [&](TIBDatabase &db, const QString &file) {
        db.SetDatabaseName(server.Connection(file));
        db.SetAccount(server.Account());
        db.Open();
    };
    {
        TIBDatabase users;
        open(users, set.Users);
        MakeUser(users, QStringLiteral("Ганна"), QStringLiteral("201"));
        MakeUser(users, QStringLiteral("Петро"), QStringLiteral("202"));
        users.Close();
    }
    ServeThroughServer(machine, server);
    const int servicePort = qEnvironmentVariableIntValue("BORVINA_SVC_PORT");
    const auto service = machine.StartService(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(service->Listening()) << service->Error().toStdString();

    // The project both will open, made before either starts.
    PrepareProjectKinds();
    const QString shared = GetNewId();
    TIBDatabase db;
    open(db, set.Projects);
    InsertProjectsRow(db, shared);
    MakeProject(shared, 2, 6)->SaveToBase(db);

    const QProcessEnvironment envA = machine.WorkstationEnvironment(QStringLiteral("ws-a"));
    const QProcessEnvironment envB = machine.WorkstationEnvironment(QStringLiteral("ws-b"));
    PointWorkstation(envA, QStringLiteral("Ганна"), servicePort);
    PointWorkstation(envB, QStringLiteral("Петро"), servicePort);
    TWorkstationRun a(envA, {QStringLiteral("/USENAME")});
    TWorkstationRun b(envB, {QStringLiteral("/USEIP")});
    const QStringList readyA = a.Next();
    const QStringList readyB = b.Next();
    ASSERT_EQ(readyA.value(0), QStringLiteral("ready")) << a.Output();
    ASSERT_EQ(readyB.value(0), QStringLiteral("ready")) << b.Output();
    // By the server's name and by its address, as the service told them.
    const QString port = QString::number(server.Port());
    EXPECT_TRUE(readyA.value(2).endsWith(QLatin1Char('/') + port + QLatin1Char(':') + set.Projects)) << a.Output();
    EXPECT_FALSE(readyA.value(2).startsWith(QStringLiteral("127.0.0.1/"))) << a.Output();
    EXPECT_EQ(readyB.value(2), QStringLiteral("127.0.0.1/") + port + QLatin1Char(':') + set.Projects) << b.Output();
    EXPECT_TRUE(readyA.value(1).startsWith(QStringLiteral("Ганна"))) << a.Output();
    EXPECT_TRUE(readyB.value(1).startsWith(QStringLiteral("Петро"))) << b.Output();

    // A project of each, seen by both in the common folder.
    const QStringList createdA = a.Ask(QStringLiteral("create Кошторис_Ганни"));
    const QStringList createdB = b.Ask(QStringLiteral("create Кошторис_Петра"));
    ASSERT_EQ(createdA.value(0), QStringLiteral("created")) << a.Output();
    ASSERT_EQ(createdB.value(0), QStringLiteral("created")) << b.Output();
    for (TWorkstationRun *ws : {&a, &b}) {
        const QStringList list = ws->Ask(QStringLiteral("list"));
        ASSERT_EQ(list.value(0), QStringLiteral("list")) << ws->Output();
        const QStringList names = list.value(1).split(QLatin1Char('|'));
        EXPECT_TRUE(names.contains(QStringLiteral("Кошторис_Ганни"))) << ws->Output();
        EXPECT_TRUE(names.contains(QStringLiteral("Кошторис_Петра"))) << ws->Output();
    }

    // Both open the shared project and change it; Ганна saves first.
    ASSERT_EQ(a.Ask(QStringLiteral("open ") + shared).value(0), QStringLiteral("opened")) << a.Output();
    ASSERT_EQ(b.Ask(QStringLiteral("open ") + shared).value(0), QStringLiteral("opened")) << b.Output();
    ASSERT_EQ(a.Ask(QStringLiteral("edit 5")).value(0), QStringLiteral("edited")) << a.Output();
    ASSERT_EQ(b.Ask(QStringLiteral("edit 7")).value(0), QStringLiteral("edited")) << b.Output();
    const QStringList savedA = a.Ask(QStringLiteral("save"));
    ASSERT_EQ(savedA.value(0), QStringLiteral("saved")) << a.Output();
    EXPECT_EQ(savedA.value(1), shared);
    const QStringList savedB = b.Ask(QStringLiteral("save"));
    ASSERT_EQ(savedB.value(0), QStringLiteral("copied")) << b.Output() << "\n--- the other:\n" << a.Output();
    EXPECT_NE(savedB.value(1), shared) << "the copy is a project of its own";
    EXPECT_TRUE(savedB.mid(5).join(QLatin1Char(' ')).contains(QStringLiteral("Ганна"))) << b.Output();

    // Read back through the server: every save as its program left it.
    const struct {
        QString Guid;
        TStoredProject Reported;
        double Volume;
    } stored[] = {
        {createdA.value(1), TStoredProject::FromText(createdA, 2), 1},
        {createdB.value(1), TStoredProject::FromText(createdB, 2), 1},
        {shared, TStoredProject::FromText(savedA, 2), 5},
        {savedB.value(1), TStoredProject::FromText(savedB, 2), 7},
    };
    for (const auto &s : stored) {
        SCOPED_TRACE(s.Guid.toStdString());
        EXPECT_EQ(ReadStoredProject(db, s.Guid).Text(), s.Reported.Text());
        auto back = LoadProject(db, s.Guid);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->GetCount(), 2);
        if (s.Volume != 1) {
            for (int i = 0; i < back->GetCount(); ++i)
                EXPECT_EQ(static_cast<TSmetaDocumentBase &>(*back->GetItem(i)).Rasc->GetItem(0)->GetObemD(), s.Volume);
        }
    }
    {
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("select compname from projects where guid = :guid"));
        q.ParamByName(QStringLiteral("guid")).SetString(shared);
        q.ExecQuery();
        EXPECT_TRUE(q.Fields(0).AsString().startsWith(QStringLiteral("Ганна"))) << "the first save's author stays";
        q.Close();
    }
    db.Close();

    // The server restarts while the workstations idle: each step of theirs
    // after a restart works at its first try, on the connections they hold.
    const QStringList basesBefore = a.Ask(QStringLiteral("bases"));
    ASSERT_EQ(basesBefore.value(0), QStringLiteral("bases")) << a.Output();
    const auto afterRestart = [&](TWorkstationRun &ws, const QString &command) {
        server.Stop();
        if (!server.Start())
            return QStringList{QStringLiteral("restart"), server.Error()};
        return ws.Ask(command);
    };
    const QStringList list = afterRestart(a, QStringLiteral("list"));
    EXPECT_EQ(list.value(0), QStringLiteral("list")) << a.Output();
    const QStringList created = afterRestart(a, QStringLiteral("create Після_перезапуску"));
    ASSERT_EQ(created.value(0), QStringLiteral("created")) << a.Output();
    EXPECT_EQ(afterRestart(a, QStringLiteral("open ") + created.value(1)).value(0), QStringLiteral("opened")) << a.Output();
    ASSERT_EQ(a.Ask(QStringLiteral("edit 9")).value(0), QStringLiteral("edited")) << a.Output();
    const QStringList saved = afterRestart(a, QStringLiteral("save"));
    ASSERT_EQ(saved.value(0), QStringLiteral("saved")) << a.Output();
    EXPECT_EQ(afterRestart(a, QStringLiteral("bases")), basesBefore) << a.Output();
    EXPECT_EQ(afterRestart(b, QStringLiteral("list")).value(0), QStringLiteral("list")) << b.Output();
    {
        TIBDatabase reader;
        open(reader, set.Projects);
        EXPECT_EQ(ReadStoredProject(reader, created.value(1)).Text(), TStoredProject::FromText(saved, 2).Text());
        auto back = LoadProject(reader, created.value(1));
        ASSERT_TRUE(back);
        EXPECT_EQ(static_cast<TSmetaDocumentBase &>(*back->GetItem(0)).Rasc->GetItem(0)->GetObemD(), 9);
    }

    EXPECT_TRUE(a.Quit()) << a.Output();
    EXPECT_TRUE(b.Quit()) << b.Output();
    service->Stop();
}

// SIGTERM at the start of a workstation whose users database is shut, at
// each moment of the box that says so: before it shows (a moment drawn
// from the start to the box's usual time), while it shows, and once it is
// answered. The program ends as its window ends, with no crash: exit code
// 0, or SIGTERM's own end outside the time its handlers are in place (its
// start up to the main window, its last steps after the data modules are
// gone). BORVINA_SIGNAL_STARTS starts of each moment (5 unless set);
// BORVINA_SIGNAL_PROGRAM names a program to start in the workstation's place
// with "/USENAME" alone, the real Borvina: nobody answers its box, which it
// shows once its log says that the connection failed.
TEST(Workstations, ASignalAtTheStartWithTheUsersDatabaseShutEndsTheProgramWell)
{
    TTestFirebirdServer server;
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    TScenarioMachine machine;
    const TDatabaseSet set =
        CreateDatabaseSet(machine.Root(), DefaultSqlDir(), server.Account(), DefaultNormBaseDir(), server.ServerText());
    {
        TIBDatabase users;
        users.SetDatabaseName(server.Connection(set.Users));
        users.SetAccount(server.Account());
        users.Open();
        MakeUser(users, QStringLiteral("Ганна"), QStringLiteral("201"));
        users.Close();
    }
    ServeThroughServer(machine, server);
    const int servicePort = qEnvironmentVariableIntValue("BORVINA_SVC_PORT");
    const auto service = machine.StartService(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(service->Listening()) << service->Error().toStdString();
    const QString shut = server.Gfix(set.Users, {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                                 QStringLiteral("0")});
    ASSERT_TRUE(shut.isEmpty()) << shut.toStdString();

    const QProcessEnvironment env = machine.WorkstationEnvironment(QStringLiteral("ws-a"));
    PointWorkstation(env, QStringLiteral("Ганна"), servicePort);
    const QString real = qEnvironmentVariable("BORVINA_SIGNAL_PROGRAM");
    const QString program = real.isEmpty() ? InstallWorkstationProgram(env) : real;
    const QString log = LogFileNameFor(program);

    enum TMoment { Before, Shown, Answered };
    const char *const momentNames[] = {"before the box", "while the box shows", "after the box is answered"};
    struct TRun {
        QProcess Proc;
        QByteArray Out;
        // The workstation's first line that starts with `word`; false when
        // the program ended first.
        bool WaitFor(const QByteArray &word)
        {
            for (;;) {
                while (Proc.canReadLine()) {
                    const QByteArray line = Proc.readLine();
                    Out += line;
                    if (line.startsWith(word))
                        return true;
                }
                if (Proc.state() == QProcess::NotRunning)
                    return false;
                Proc.waitForReadyRead(1000);
            }
        }
        // The real program's: its log says that the users database did
        // not open, and the box follows.
        bool WaitForLog(const QString &file)
        {
            const QByteArray failed = QStringLiteral("ОШИБКА - Попытка подключиться через сеть").toUtf8();
            for (;;) {
                QFile f(file);
                if (f.open(QIODevice::ReadOnly) && f.readAll().contains(failed))
                    return true;
                if (Proc.state() == QProcess::NotRunning)
                    return false;
                Proc.waitForFinished(20);
            }
        }
    };
    const auto start = [&](TRun &run, bool answer) {
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("BORVINA_WS_BOXES"), QStringLiteral("1"));
        if (answer)
            e.insert(QStringLiteral("BORVINA_WS_ANSWER"), QStringLiteral("1"));
        // The real program's log, of this start alone.
        if (!real.isEmpty())
            QFile::remove(log);
        run.Proc.setProcessEnvironment(e);
        run.Proc.start(program, real.isEmpty() ? QStringList{QStringLiteral("--workstation"), QStringLiteral("/USENAME")}
                                               : QStringList{QStringLiteral("/USENAME")});
        return run.Proc.waitForStarted(60000);
    };
    const auto reachBox = [&](TRun &run) { return real.isEmpty() ? run.WaitFor("box") : run.WaitForLog(log); };

    // One start without a signal: the box says why, and the time it takes
    // to show spreads the first moment over the start.
    qint64 boxMs = 0;
    {
        TRun run;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(start(run, true));
        ASSERT_TRUE(reachBox(run)) << run.Out.toStdString() << run.Proc.readAllStandardError().toStdString();
        boxMs = clock.elapsed();
        if (real.isEmpty()) {
            EXPECT_TRUE(run.Out.contains(QStringLiteral("База данных закрыта администратором").toUtf8())) << run.Out.toStdString();
            ASSERT_TRUE(run.Proc.waitForFinished(120000));
            EXPECT_EQ(run.Proc.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(run.Proc.exitCode(), 0) << run.Proc.readAllStandardError().toStdString();
        } else {
            ::kill(pid_t(run.Proc.processId()), SIGTERM);
            ASSERT_TRUE(run.Proc.waitForFinished(120000));
        }
    }

    const int starts = qEnvironmentVariableIsSet("BORVINA_SIGNAL_STARTS")
                           ? qEnvironmentVariableIntValue("BORVINA_SIGNAL_STARTS") : 5;
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    // moment x {ended with 0, ended by SIGTERM itself, crashed}
    int counts[3][3] = {};
    int signalled[3] = {};
    const std::vector<TMoment> moments = real.isEmpty() ? std::vector<TMoment>{Before, Shown, Answered}
                                                        : std::vector<TMoment>{Before, Shown};
    for (int i = 0; i < starts; ++i) {
        for (TMoment moment : moments) {
            SCOPED_TRACE(std::string(momentNames[moment]) + ", start " + std::to_string(i + 1));
            TRun run;
            ASSERT_TRUE(start(run, moment == Answered));
            bool reached = true;
            if (moment == Before)
                QThread::msleep(random.bounded(int(boxMs) + 1));
            else if (moment == Shown)
                reached = reachBox(run);
            else
                reached = run.WaitFor("answered");
            // The real program's box comes a moment after its log line.
            if (reached && moment == Shown && !real.isEmpty())
                QThread::msleep(random.bounded(200));
            if (reached && run.Proc.state() == QProcess::Running) {
                ::kill(pid_t(run.Proc.processId()), SIGTERM);
                ++signalled[moment];
            }
            if (!run.Proc.waitForFinished(120000)) {
                run.Proc.kill();
                run.Proc.waitForFinished(10000);
                ADD_FAILURE() << "the program did not end";
            }
            run.Out += run.Proc.readAllStandardOutput();
            const QByteArray err = run.Proc.readAllStandardError();
            const bool sanitizer = err.contains("Sanitizer") || err.contains("runtime error:");
            int outcome = 2;
            if (run.Proc.exitStatus() == QProcess::NormalExit && run.Proc.exitCode() == 0 && !sanitizer)
                outcome = 0;
            else if (run.Proc.exitStatus() == QProcess::CrashExit && run.Proc.exitCode() == SIGTERM && !sanitizer)
                outcome = 1;
            ++counts[moment][outcome];
            EXPECT_NE(outcome, 2) << "ended " << (run.Proc.exitStatus() == QProcess::CrashExit ? "by signal " : "with code ")
                                  << run.Proc.exitCode() << "\n"
                                  << run.Out.toStdString() << "\n--- stderr:\n"
                                  << err.right(20000).toStdString();
        }
    }
    for (TMoment moment : moments)
        std::printf("%s: %d starts, %d signalled; ended with 0: %d, by SIGTERM itself: %d, crashed: %d\n",
                    momentNames[moment], starts, signalled[moment], counts[moment][0], counts[moment][1],
                    counts[moment][2]);
    EXPECT_TRUE(server.Gfix(set.Users, {QStringLiteral("-online"), QStringLiteral("normal")}).isEmpty());
    service->Stop();
}

} // namespace

int main(int argc, char **argv)
{
    WorkstationProgram = argv[0];
    if (argc >= 2 && std::strcmp(argv[1], "--workstation") == 0) {
        // The program sees its own switches only.
        std::vector<char *> args{argv[0]};
        for (int i = 2; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        return RunWorkstation(static_cast<int>(args.size()) - 1, args.data());
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
