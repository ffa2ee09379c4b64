#include "UMainForm.h"

#include "HostInfo.h"
#include "IniFile.h"
#include "Registry.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassSmeta.h"
#include "UClassUserParams.h"
#include "UHiEcoDanger.h"
#include "UReportTemplates.h"
#include "UConstStr.h"
#include "ULogin.h"
#include "UMDICommands.h"
#include "ShutdownSignals.h"
#include "UShutdown.h"
#include "UParamsDef.h"
#include "UServiceClient.h"
#include "UShellLinks.h"
#include "UStartScreen.h"
#include "UdmData.h"
#include "UdmIni.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"
#include "ufmConnect.h"
#include "ufmGetPassword.h"
#include "uUserList.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TMainForm *MainForm = nullptr;

namespace {

// The publisher's pages of the Help menu and of the start screen.
const QString DeveloperQuestionUrl = QStringLiteral("https://borvina.org.ua/support");
const QString DeveloperSiteUrl = QStringLiteral("https://borvina.org.ua/");
const QString UpdatesPageUrl = QStringLiteral("https://borvina.org.ua/updates");

const TMainAction Actions[] = {
    // Project.
    {"actManagerProj", 0, "Список проектов", ""},
    {"actWizardSmetaCreate", 0, "Мастер создания смет", ""},
    {"actLogOff", 0, "Завершить сеанс", ""},
    {"actExit", 0, "Выход", ""},
    // Folders and projects of the project manager: in no menu.
    {"actFolderCreate", 1000, "", ""},
    {"actFolderRename", 1001, "", ""},
    {"actFolderDelete", 1002, "", ""},
    {"actProjectCreate", 1003, "", ""},
    {"actProjectDelete", 1004, "", ""},
    {"actProjectMove", 1005, "", ""},
    {"actProjectModify", 1434, "", ""},
    {"actFolderRecover", 1006, "", ""},
    {"actProjectRecover", 1007, "", ""},
    {"actBinClear", 1008, "", ""},
    {"actProjectSaveToArh", 1017, "", ""},
    {"actProjectLoadFromArh", 1018, "", ""},
    {"actProjectSendTo35", 1022, "", ""},
    {"actProjectSendToEMail", 1023, "", ""},
    // Documents.
    {"actSmetaAdd", 1009, "Смета по форме 2-П (проектные)", ""},
    {"actSmetaAddGL", 1400, "Смета по форме 2-П (прочие изыскания)", ""},
    {"actSmetaAddGD", 1410, "Смета по форме 2-П (геодезия)", ""},
    {"actSmetaAdd3P", 1024, "Смета по форме 3-П", ""},
    {"actSmetaAddSMR", 1026, "Смета от стоимости СМР", ""},
    {"actSmetaAddSMR_7_15", 1435, "Смета от стоимости СМР  (письмо №7/15-6135)", ""},
    {"actSmetaAddExpertiza", 1432, "Расчет стоимости экспертизы", ""},
    {"actSmetaAddAuto", 1442, "Расчет стоимости аудита безопасности автомобильных дорог", ""},
    {"actSmetaAddExpertiza_7_15", 1436, "Расчет стоимости экспертизы  (письмо №7/15-6135)", ""},
    {"actSmetaAddCategory8855", 1437, "Расчет КП (ДСТУ 8855:2019)", ""},
    {"actSmetaAddObserve", 1420, "Смета на обследование зданий", ""},
    {"actSmetaAddASUTP", 1430, "Смета на АСУ ТП", ""},
    {"actSmetaAddCategory", 1433, "", ""},
    {"actSmetaDel", 1010, "Удалить документ", ""},
    {"actSmetaDeleteAll", 1438, "", ""},
    {"actSmetaUnDel", 1011, "Отменить удаление", ""},
    {"actSmetaShowDel", 1013, "Отображать удаленные документы", ""},
    {"actProjectCalc", 1014, "Рассчитать", ""},
    {"actSmetaSave", 1012, "Сохранить", ""},
    {"actDocKoefSel", 1028, "Коэффициенты", "F7"},
    {"actDopZat", 1015, "Начисления", ""},
    {"actProjectProp", 1016, "Свойства проекта", ""},
    {"actDogovorCena", 1027, "Договорная цена", ""},
    {"actActTotal", 1150, "Акт выполненных работ", ""},
    {"actPrintSettings", 0, "Настройки печати документа", ""},
    {"actPrint", 1100, "Печать документа", "Ctrl+P"},
    {"actPacketPrint", 1102, "Пакетная печать", "Ctrl+Shift+P"},
    {"actRaschet", 1025, "", ""},
    {"actProjectRecalcNew", 1110, "", ""},
    {"actDogCena", 1439, "Договорная цена", ""},
    {"actDogCenaPokaz", 1440, "Договорная цена", ""},
    {"ActIspolUpdate", 0, "Исполнители", ""},
    // Estimate.
    {"actRazdelAdd", 1051, "Раздел", ""},
    {"actRascAdd", 1040, "Расценку", ""},
    {"actRascAddCalc", 1062, "Расчет", ""},
    {"actRascPrim", 1048, "Примечание", ""},
    {"actRascAdd3P", 1040, "Добавить расценку", ""},
    {"actRascObsAdd", 1040, "Добавить расценку", ""},
    {"actRascN2_Add", 1040, "", ""},
    {"actSmetaAsutpEdit", 1431, "Редактировать состав", ""},
    {"actSmeta3PNameEdit", 1059, "Редактировать", ""},
    {"actRascDelete", 1042, "Удалить", ""},
    {"actRascN2_Del", 1042, "", ""},
    {"actIspolChange", 1061, "Редактировать исполнителей", ""},
    {"actSmetaASUKoef", 1029, "Коэффициенты", ""},
    {"actVidRabot", 1045, "Виды проектных работ", "F8"},
    {"actRascFindInDB", 1044, "Найти расценку в нормативной базе", ""},
    {"actRascReloadFromBase", 1043, "Текущую расценку", ""},
    {"actRascRefreshParam", 1049, "Параметры расценки", ""},
    {"actRascRefreshProc", 1050, "Виды проектных работ", ""},
    {"actObsRascUpdateFromDB", 1054, "Обновить из нормативной базы", ""},
    {"actRazdelIziskAdd", 1055, "Распределить изыскательские расценки по разделам", ""},
    {"actRascInsert", 1041, "", ""},
    {"actPopravki", 1046, "", ""},
    {"actRascTextPos", 1047, "", ""},
    {"actRascUp", 1052, "", ""},
    {"actRascDown", 1053, "", ""},
    {"actRascColor", 1441, "", ""},
    {"actKoefficentAdd", 1019, "", ""},
    {"actKoefficentDel", 1020, "", ""},
    {"actKoefficentAddLine", 1021, "", ""},
    {"actIspolAdd", 1060, "", ""},
    // Edit.
    {"actCut", 1030, "Вырезать", "Ctrl+X"},
    {"actCopy", 1031, "Копировать", "Ctrl+C"},
    {"actCopyPlus", 1033, "Добавить в буфер", ""},
    {"actCopyVidRabot", 1036, "Копировать виды работ", ""},
    {"actPaste", 1032, "Вставить", "Ctrl+V"},
    {"actPasteVidRabot", 1037, "Вставить виды работ", ""},
    {"actRefresh", 1034, "Обновить данные", ""},
    {"actSelectAll", 1035, "Выделить все", "Ctrl+A"},
    // Database.
    {"actOpenDB", 0, "Открыть нормативную базу", "F12"},
    {"actChaptersDB", 1300, "Содержание", ""},
    {"actTechPart", 1310, "Техчасть", ""},
    {"actSearchInDB", 0, "Поиск", "Ctrl+F"},
    {"actIspolBase", 0, "Базовый список исполнителей", ""},
    {"actKoefDB", 0, "Коэффициенты", ""},
    {"actCompany", 0, "Организации", ""},
    {"actObjectAnalog", 0, "Объекты-аналоги", ""},
    {"actFavoritesAdd", 1200, "Добавить в избранное", ""},
    {"actFavoritesEdit", 0, "Редактировать избранное", ""},
    {"actBaseSaveToArchiv", 0, "Создать архив сборника", ""},
    {"actBaseLoadFromArchiv", 0, "Загрузить сборинк из арзива", ""},
    {"actWindowPosSave", 1311, "", ""},
    // Service.
    {"actSettings", 0, "Настройки", ""},
    {"actUpgradeList", 0, "Список обновлений", ""},
    {"actUpdateCreate", 0, "Создание обновления", ""},
    {"N3", 0, "Индексация базы данных", ""},
    {"N185", 0, "Исправить ЭС1", ""},
    {"actVchasnoSend", 0, "Отправить документ на подпись", ""},
    {"actVchasnoDocs", 0, "Просмотр документов", ""},
    {"actStartScreen", 0, "Стартовый экран", ""},
    {"actExplorer", 0, "Проводник Windows", ""},
    // Windows.
    {"actCascade", 0, "Каскад", ""},
    {"actRestore", 0, "Восстановить", ""},
    // Help.
    {"actWhatsNew", 0, "Что нового?", ""},
    {"actAskDeveloper", 0, "Задать вопрос разработчику", ""},
    {"actSite", 0, "Сайт разработчика", ""},
    {"actUpdatesPage", 0, "Страница обновлений", ""},
    {"actAbout2", 0, "О программе", ""},
    {"actHelp", 0, "Помощь", "F1"},
    {"actQuickStart", 0, "Быстрый старт", ""},
};

QString T(const char *text) { return Tr(QString::fromUtf8(text)); }

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

// What the idle processing sets of an action or a widget.
template <class P>
void ApplyState(P *part, const TUiState &s)
{
    if (s.Enabled)
        part->setEnabled(*s.Enabled);
    if (s.Visible)
        part->setVisible(*s.Visible);
    if (s.ToolTip)
        part->setToolTip(*s.ToolTip);
}

// The translated title of the menu or group box of that name.
template <class W>
void SetTitleOf(const QObject *root, const char *name, const char *text)
{
    if (auto *w = root->findChild<W *>(QString::fromLatin1(name)))
        w->setTitle(T(text));
}

// The start tab types.
constexpr int StartTabRecent = 1;
constexpr int StartTabNews = 2;

} // namespace

std::span<const TMainAction> MainActions() { return Actions; }

TMainForm::TMainForm(TMainFormLinks links, std::unique_ptr<TSharedMem> instanceMark, QWidget *parent)
    : QMainWindow(parent), FLinks(std::move(links)), FCore(std::move(instanceMark)),
      FArguments(QCoreApplication::arguments())
{
    setObjectName(QStringLiteral("MainForm"));
    MainForm = this;
    MDIFrame = this;
    if (!FLinks.ListUsersProc)
        FLinks.ListUsersProc = [](QWidget *owner, const QString &address, TIBDatabase &db, bool relogin,
                                  TPravaOfCurrentUser &rights) {
            return ::ListUsersProc(owner, address, db, relogin, rights);
        };
    if (!FLinks.ConnectDialog)
        FLinks.ConnectDialog = [](QWidget *owner, QString &name, QString &address, int &port) {
            return ShowConnectDialog(owner, name, address, port);
        };
    FRegistry = std::make_unique<TRegistryStore>(TRegistryScope::Machine);
    // The service's first port moves with the same setting as the
    // service's own (a second installation on this machine, tests).
    bool portSet = false;
    const int servicePort = qEnvironmentVariableIntValue("BORVINA_SVC_PORT", &portSet);
    if (portSet && servicePort > 0 && servicePort + ProbePortCount <= 65535)
        FProbeFirst = servicePort;
    CreateActions();
    CreateCentral();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    // A command that is off because its window is not part of the program
    // says why in its tooltip.
    for (QMenu *menu : findChildren<QMenu *>())
        menu->setToolTipsVisible(true);
    Retranslate();
    resize(1100, 720);
    FCore.OpenLastProject = ParamExist(FArguments, QStringLiteral("-lo"));
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { EvAppIdle(); });
    EvAppIdle();
}

TMainForm::~TMainForm()
{
    StopAutoSave();
    // The children go first: they take their menu entries with them.
    if (FMdi)
        for (QMdiSubWindow *w : FMdi->subWindowList())
            delete w;
    if (MDIFrame == this)
        MDIFrame = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::SetProbeRange(int firstPort, int count)
{
    FProbeFirst = firstPort;
    FProbeCount = count;
}

void TMainForm::SetRegistry(std::unique_ptr<TRegistryStore> registry) { FRegistry = std::move(registry); }

// ---------------------------------------------------------------------------
// Building the window.

QAction *TMainForm::AddAction(const TMainAction &a)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(a.Name));
    action->setData(a.Tag);
    action->setProperty("caption", QString::fromUtf8(a.Caption));
    if (*a.Shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(a.Shortcut)));
    if (a.Tag != 0)
        connect(action, &QAction::triggered, this, [this, action] { MenuClick(action); });
    return action;
}

QAction *TMainForm::ActionOf(const char *name) const { return Action(QString::fromLatin1(name)); }

QAction *TMainForm::Action(const QString &name) const { return findChild<QAction *>(name, Qt::FindDirectChildrenOnly); }

void TMainForm::Bind(const char *name, const std::function<void()> &work)
{
    QAction *action = ActionOf(name);
    connect(action, &QAction::triggered, this, [this, work] { RunCommand(work); });
}

void TMainForm::CreateActions()
{
    for (const TMainAction &a : Actions)
        AddAction(a);
    const auto bound = [](const auto &f) { return static_cast<bool>(f); };

    Bind("actManagerProj", [this] { ManagerProj(); });
    Bind("actLogOff", [this] { actLogOffExecute(); });
    Bind("actExit", [this] { close(); });
    Bind("actOpenDB", [this] { OpenDB(); });
    Bind("actSearchInDB", [this] {
        if (TMDIChild *c = ActiveChild(); c && c->Kind() == TMDIChildKind::NormBase)
            c->SearchInDB();
    });
    Bind("ActIspolUpdate", [this] {
        if (TMDIChild *c = ActiveChild(); c && c->Kind() == TMDIChildKind::Project)
            c->IspolUpdate();
    });
    Bind("actKoefDB", [this] { FLinks.ShowKoefWindow(this, GetLanguageCodeForLangInterface()); });
    Bind("actSettings", [this] { FLinks.ShowSettings(this, GetLanguageCodeForLangInterface()); });
    Bind("actIspolBase", [this] { FLinks.ShowIspolBase(this, Language); });
    Bind("actCompany", [this] { FLinks.ShowCompanies(this); });
    Bind("actObjectAnalog", [this] { FLinks.ShowObjectAnalog(this); });
    Bind("actWizardSmetaCreate", [this] {
        QString projectGuid, smetaGuid;
        // Mode 0: the wizard is shown.
        if (FLinks.ShowWizardSmetaCreate(0, projectGuid, smetaGuid))
            OpenProject(projectGuid, smetaGuid);
    });
    Bind("actFavoritesEdit", [this] { FLinks.EditFavorites(this, Language); });
    Bind("actBaseSaveToArchiv", [this] { FLinks.ShowBaseArchive(this, 0); });
    Bind("actBaseLoadFromArchiv", [this] { FLinks.ShowBaseArchive(this, 1); });
    Bind("actUpgradeList",
         [this] { FLinks.ShowInstalledUpdates(this, QDir(ProgramFolder()).filePath(QStringLiteral("upgrade"))); });
    Bind("actUpdateCreate", [this] { FLinks.ShowUpdateMake(this); });
    Bind("N3", [this] { FLinks.ShowDBIndex(this); });
    Bind("N185", [this] { FLinks.CorrectES1(); });
    Bind("actVchasnoSend", [this] { FLinks.SendDocForSign(this, GetLanguageCodeForLangInterface()); });
    Bind("actVchasnoDocs", [this] { FLinks.ShowVchasnoDocs(this); });
    Bind("actWhatsNew", [this] { FLinks.ShowWhatsNew(this, true); });
    Bind("actAbout2", [this] { FLinks.ShowAbout(this); });
    Bind("actStartScreen", [this] {
        CurUser().fl_ShowStartScreen = true;
        if (dmIni && dmIni->DBINI.Connected())
            CurUser().SaveToBase(dmIni->DBINI);
        if (!Children().isEmpty()) {
            QVMessageBox(T("Невозможно отобразить стартовый экран при открытом проекте или нормативной базе.") +
                             QLatin1Char('\n') + T("Закройте окна программы и повторите команду."),
                         ProgramName, MB_ICONINFORMATION);
            return;
        }
        ShowStartScreen();
    });
    Bind("actExplorer", [] {
        QString folder = CurUser().FolderExport;
        if (folder.isEmpty() || !QDir().mkpath(folder))
            folder = ProgramFolder();
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    Bind("actCascade", [this] { FMdi->cascadeSubWindows(); });
    Bind("actRestore", [this] {
        for (QMdiSubWindow *w : FMdi->subWindowList())
            w->showNormal();
    });
    Bind("actAskDeveloper", [] { QDesktopServices::openUrl(QUrl(DeveloperQuestionUrl)); });
    Bind("actSite", [] { QDesktopServices::openUrl(QUrl(DeveloperSiteUrl)); });
    Bind("actUpdatesPage", [] { QDesktopServices::openUrl(QUrl(UpdatesPageUrl)); });
    Bind("actQuickStart", [] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(
            QDir(ProgramFolder()).filePath(QStringLiteral("help/add/Інструкція БОРВІНА - Швидкий старт.pdf"))));
    });
    Bind("actHelp", [] {
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QDir(ProgramFolder()).filePath(QStringLiteral("help/Руководство пользователя.chm"))));
    });
    addAction(ActionOf("actHelp"));

    // What the program has no window for yet stays disabled.
    ActionOf("actKoefDB")->setEnabled(bound(FLinks.ShowKoefWindow));
    ActionOf("actSettings")->setEnabled(bound(FLinks.ShowSettings));
    ActionOf("actIspolBase")->setEnabled(bound(FLinks.ShowIspolBase));
    ActionOf("actCompany")->setEnabled(bound(FLinks.ShowCompanies));
    ActionOf("actWizardSmetaCreate")->setEnabled(bound(FLinks.ShowWizardSmetaCreate));
    // The analogue objects keep their entry out of sight; nothing shows it.
    ActionOf("actObjectAnalog")->setEnabled(bound(FLinks.ShowObjectAnalog));
    ActionOf("actObjectAnalog")->setVisible(false);
    ActionOf("actFavoritesEdit")->setEnabled(bound(FLinks.EditFavorites));
    ActionOf("actBaseSaveToArchiv")->setEnabled(bound(FLinks.ShowBaseArchive));
    ActionOf("actBaseLoadFromArchiv")->setEnabled(bound(FLinks.ShowBaseArchive));
    ActionOf("actUpgradeList")->setEnabled(bound(FLinks.ShowInstalledUpdates));
    // The package builder is the publisher's: shown in the developer mode only.
    ActionOf("actUpdateCreate")->setEnabled(bound(FLinks.ShowUpdateMake));
    ActionOf("actUpdateCreate")->setVisible(UnasDisigner);
    ActionOf("N3")->setEnabled(bound(FLinks.ShowDBIndex));
    ActionOf("N185")->setEnabled(bound(FLinks.CorrectES1));
    ActionOf("actVchasnoSend")->setEnabled(bound(FLinks.SendDocForSign));
    ActionOf("actVchasnoDocs")->setEnabled(bound(FLinks.ShowVchasnoDocs));
    ActionOf("actWhatsNew")->setEnabled(bound(FLinks.ShowWhatsNew));
    ActionOf("actAbout2")->setEnabled(bound(FLinks.ShowAbout));
    ActionOf("actOpenDB")->setEnabled(bound(FLinks.CreateNormBaseWindow));
    ActionOf("actManagerProj")->setEnabled(bound(FLinks.ManagerProgDLG));
    ActionOf("actPrintSettings")->setEnabled(false);
}

// Hidden entries that the program fills at run time (recent projects,
// favourites, send targets); a click runs the command with its entry.
QList<QAction *> TMainForm::AddRunTimeEntries(QMenu *menu, const char *namePrefix, int count,
                                               const std::function<void(QAction *)> &command)
{
    QList<QAction *> entries;
    for (int i = 0; i < count; ++i) {
        QAction *entry = menu->addAction(QString());
        entry->setObjectName(QString::fromLatin1(namePrefix) + QString::number(i));
        entry->setData(-1);
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, [this, entry, command] { RunCommand([entry, &command] { command(entry); }); });
        entries << entry;
    }
    return entries;
}

void TMainForm::CreateMenus()
{
    QMenuBar *bar = menuBar();
    const auto menu = [this](QMenu *parentMenu, QMenuBar *parentBar, const char *name) {
        auto *m = parentMenu ? parentMenu->addMenu(QString()) : parentBar->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    const auto add = [this](QMenu *m, std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (!*n)
                m->addSeparator();
            else
                m->addAction(ActionOf(n));
        }
    };

    mmProj = menu(nullptr, bar, "mmProj");
    add(mmProj, {"actManagerProj", "actWizardSmetaCreate"});
    mmProj_sep1 = mmProj->addSeparator();
    mmProj_sep1->setObjectName(QStringLiteral("mmProj_sep1"));
    FRecentEntries = AddRunTimeEntries(mmProj, "mmLastProj", 10, [this](QAction *entry) {
        OpenProject(entry->property("guid").toString());
    });
    mmProj_sep2 = mmProj->addSeparator();
    add(mmProj, {"actLogOff", "actExit"});
    connect(mmProj, &QMenu::aboutToShow, this, [this] { LoadUsersProjects(); });

    QMenu *mmDoc = menu(nullptr, bar, "mmDoc");
    QMenu *mmDocAdd = menu(mmDoc, nullptr, "mmDocAdd");
    add(mmDocAdd, {"actSmetaAdd", "actSmetaAddGL", "actSmetaAddGD", "", "actSmetaAdd3P", "actSmetaAddSMR",
                   "actSmetaAddSMR_7_15", "actSmetaAddExpertiza", "actSmetaAddAuto", "actSmetaAddExpertiza_7_15",
                   "actSmetaAddCategory8855", "", "actSmetaAddObserve", "actSmetaAddASUTP"});
    add(mmDoc, {"actSmetaDel", "actSmetaUnDel", "actSmetaShowDel", "actProjectCalc", "actSmetaSave", "actDocKoefSel",
                "actDopZat", "actProjectProp", "actDogovorCena", "actActTotal", "actPrintSettings", "actPrint",
                "actPacketPrint"});

    QMenu *mmSmeta = menu(nullptr, bar, "mmSmeta");
    QMenu *mmSmetaAdd = menu(mmSmeta, nullptr, "mmSmetaAdd");
    add(mmSmetaAdd, {"actRazdelAdd", "actRascAdd", "actRascAddCalc", "actRascPrim"});
    add(mmSmeta, {"actRascAdd3P", "actRascObsAdd", "actSmetaAsutpEdit", "actSmeta3PNameEdit", "actRascDelete",
                  "actIspolChange", "actSmetaASUKoef", "actVidRabot", "actRascFindInDB"});
    QMenu *mmRefreshFromDB = menu(mmSmeta, nullptr, "mmRefreshFromDB");
    add(mmRefreshFromDB, {"actRascReloadFromBase", "actRascRefreshParam", "actRascRefreshProc"});
    add(mmSmeta, {"actObsRascUpdateFromDB", "actRazdelIziskAdd"});

    QMenu *mmEdit = menu(nullptr, bar, "mmEdit");
    add(mmEdit, {"actCut", "actCopy", "actCopyPlus", "actCopyVidRabot", "actPaste", "actPasteVidRabot", "actRefresh",
                 "actSelectAll"});

    QMenu *mmBase = menu(nullptr, bar, "mmBase");
    add(mmBase, {"actOpenDB", "actChaptersDB", "actTechPart", "actSearchInDB", "actIspolBase", "actKoefDB",
                 "actCompany", "actObjectAnalog", "actFavoritesEdit", "", "actBaseSaveToArchiv",
                 "actBaseLoadFromArchiv"});

    QMenu *mmService = menu(nullptr, bar, "mmService");
    add(mmService, {"actSettings", "actUpgradeList", "actUpdateCreate", "N3", "N185", "actStartScreen", "actExplorer"});
    QMenu *mmVchasno = menu(mmService, nullptr, "mmVchasno");
    add(mmVchasno, {"actVchasnoSend", "actVchasnoDocs"});
    QMenu *mmLangInterface = menu(mmService, nullptr, "mmLangInterface");
    actRussian = mmLangInterface->addAction(QString());
    actRussian->setObjectName(QStringLiteral("actRussian"));
    actUkrainian = mmLangInterface->addAction(QString());
    actUkrainian->setObjectName(QStringLiteral("actUkrainian"));
    for (QAction *a : {actRussian, actUkrainian}) {
        a->setCheckable(true);
        const QString code = a == actRussian ? QStringLiteral("ru") : QStringLiteral("uk");
        connect(a, &QAction::triggered, this, [this, code] {
            RunCommand([this, code] {
                const QString file = GetNameFileIni();
                if (QFileInfo::exists(file)) {
                    TIniFile ini(file);
                    ini.WriteString(QStringLiteral("Language"), QStringLiteral("Interface"), code);
                    ini.UpdateFile();
                }
                SetLangInterface(code);
            });
        });
    }

    mmWindows = menu(nullptr, bar, "mmWindows");
    add(mmWindows, {"actCascade", "actRestore", ""});

    mmHelp = menu(nullptr, bar, "mmHelp");
    add(mmHelp, {"actWhatsNew", "actAskDeveloper"});
    mmSepar_first = mmHelp->addSeparator();
    mmSepar_first->setObjectName(QStringLiteral("mmSepar_first"));
    mmSepar_first->setVisible(false);
    for (int i = 0; i < HelpEntriesMax; ++i) {
        QAction *entry = mmHelp->addAction(QString());
        entry->setObjectName(QStringLiteral("mmHelpDoc%1").arg(i));
        entry->setData(-1);
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, [this, entry] {
            const int i = entry->data().toInt() - 100;
            if (i >= 0 && i < HelpFolderDownload.size())
                QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFolderDownload[i]));
        });
        FHelpEntries << entry;
    }
    mmHelp->addSeparator();
    add(mmHelp, {"actSite", "actUpdatesPage", "actAbout2"});

    // Favourites and the language of the normative base.
    pmFavorits = new QMenu(this);
    pmFavorits->setObjectName(QStringLiteral("pmFavorits"));
    add(pmFavorits, {"actFavoritesAdd", "actFavoritesEdit"});
    sep_pmFavorites = pmFavorits->addSeparator();
    FFavoriteEntries = AddRunTimeEntries(pmFavorits, "mmFavorite", FavoriteEntriesMax, [this](QAction *entry) {
        OpenNormBaseByObosnov(entry->property("code").toString(), false);
    });
    pmRascToSmeta = new QMenu(this);
    pmRascToSmeta->setObjectName(QStringLiteral("pmRascToSmeta"));
    FTargetEntries =
        AddRunTimeEntries(pmRascToSmeta, "mmRascToSmeta", 10, [this](QAction *entry) { SendRascInProj(entry); });
    connect(pmRascToSmeta, &QMenu::aboutToShow, this, [this] { LoadProjectsForCopy(pmRascToSmeta, false); });

    menu_Lang = new QMenu(this);
    menu_Lang->setObjectName(QStringLiteral("menu_Lang"));
    actLangRu = menu_Lang->addAction(QString());
    actLangRu->setObjectName(QStringLiteral("actLangRu"));
    actLangRu->setData(0);
    actLangUa = menu_Lang->addAction(QString());
    actLangUa->setObjectName(QStringLiteral("actLangUa"));
    actLangUa->setData(1);
    for (QAction *a : {actLangRu, actLangUa}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] {
            RunCommand([this, a] {
                SetLangNormBase(a->data().toInt());
                CurUser().LangNormBase = Language;
                if (dmIni && dmIni->DBINI.Connected())
                    CurUser().SaveToBase(dmIni->DBINI);
            });
        });
    }
}

void TMainForm::CreateToolBars()
{
    const auto toolbar = [this](const char *name, std::initializer_list<const char *> names) {
        auto *tb = new QToolBar(pan_toolbarNew);
        tb->setObjectName(QString::fromLatin1(name));
        tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const char *n : names)
            tb->addAction(ActionOf(n));
        pan_toolbarNew->layout()->addWidget(tb);
        return tb;
    };
    const auto dropDown = [](QToolBar *tb, const char *name, QMenu *menu) {
        auto *button = new QToolButton(tb);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QAction *holder = tb->addWidget(button);
        holder->setObjectName(QString::fromLatin1(name));
        button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        return button;
    };
    QToolBar *tb1 = toolbar("tb_ProjStru", {"actSmetaAdd", "actSmetaDel", "actProjectCalc", "actSmetaSave",
                                             "actDocKoefSel", "actProjectProp"});
    // The contract price: the command itself, and the choice of its kind,
    // checked as the active project has it.
    auto *pmDogCena = new QMenu(this);
    pmDogCena->setObjectName(QStringLiteral("pmDogCena"));
    for (const char *n : {"actDogCena", "actDogCenaPokaz"}) {
        ActionOf(n)->setCheckable(true);
        pmDogCena->addAction(ActionOf(n));
    }
    connect(pmDogCena, &QMenu::aboutToShow, this, [this] {
        const TMDIChild *c = ActiveChild();
        const int mode = c && c->Kind() == TMDIChildKind::Project ? c->DogCenaMode() : -1;
        ActionOf("actDogCena")->setChecked(mode == 0);
        ActionOf("actDogCenaPokaz")->setChecked(mode == 1);
    });
    dropDown(tb1, "tbtnDogCena", pmDogCena)->setDefaultAction(ActionOf("actDogovorCena"));
    tb1->findChild<QToolButton *>(QStringLiteral("tbtnDogCenaButton"))->setPopupMode(QToolButton::MenuButtonPopup);
    for (const char *n : {"ActIspolUpdate", "actPrint"})
        tb1->addAction(ActionOf(n));
    QToolBar *tb2 = toolbar("tb_Smeta2P", {});
    dropDown(tb2, "tbtnRascAdd", findChild<QMenu *>(QStringLiteral("mmSmetaAdd")));
    for (const char *n : {"actRascDelete", "actVidRabot", "actRascFindInDB", "actSmetaSave", "actPrint"})
        tb2->addAction(ActionOf(n));
    toolbar("tb_Smeta3P", {"actRascAdd3P", "actSmeta3PNameEdit", "actRascDelete", "actIspolChange", "actSmetaSave"});
    toolbar("tb_SmetaObs", {"actRascObsAdd", "actRascDelete", "actObsRascUpdateFromDB", "actSmetaSave", "actPrint"});
    toolbar("tb_SmetaAsutp", {"actSmetaAsutpEdit", "actSmetaASUKoef", "actSmetaSave", "actPrint"});
    QToolBar *base = toolbar("tb_Base", {"actChaptersDB", "actTechPart", "actSearchInDB"});
    dropDown(base, "tbtnFavorits", pmFavorits);
    base->addAction(ActionOf("actCopy"));
    base->addAction(ActionOf("actCopyPlus"));
    dropDown(base, "tbtnRascToSmeta", pmRascToSmeta);
    static_cast<QHBoxLayout *>(pan_toolbarNew->layout())->addStretch();
}

void TMainForm::CreateCentral()
{
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *tabRow = new QWidget(central);
    auto *th = new QHBoxLayout(tabRow);
    th->setContentsMargins(2, 2, 2, 0);
    tc_main = new QTabBar(tabRow);
    tc_main->setObjectName(QStringLiteral("tc_main"));
    for (int i = 0; i < 4; ++i)
        tc_main->addTab(QString());
    connect(tc_main, &QTabBar::currentChanged, this, [this](int index) {
        if (!FSuppressTabChange)
            RunCommand([this, index] { tc_mainChange(index); });
    });
    th->addWidget(tc_main);
    btnActivePan3 = new QPushButton(tabRow);
    btnActivePan3->setObjectName(QStringLiteral("btnActivePan3"));
    connect(btnActivePan3, &QPushButton::clicked, ActionOf("actManagerProj"), &QAction::trigger);
    btnActivePan1 = new QPushButton(tabRow);
    btnActivePan1->setObjectName(QStringLiteral("btnActivePan1"));
    connect(btnActivePan1, &QPushButton::clicked, ActionOf("actOpenDB"), &QAction::trigger);
    btnActivePan1->hide();
    btnActivePan3->hide();
    th->addWidget(btnActivePan3);
    th->addWidget(btnActivePan1);
    th->addStretch();
    panNewVersionLink = new QWidget(tabRow);
    panNewVersionLink->setObjectName(QStringLiteral("panNewVersionLink"));
    auto *nh = new QHBoxLayout(panNewVersionLink);
    nh->setContentsMargins(0, 0, 0, 0);
    lbNewVersion = new QLabel(panNewVersionLink);
    lbNewVersion->setObjectName(QStringLiteral("lbNewVersion"));
    btnNewVersionGo = new QPushButton(panNewVersionLink);
    btnNewVersionGo->setObjectName(QStringLiteral("btnNewVersionGo"));
    connect(btnNewVersionGo, &QPushButton::clicked, this, [this] { OpenWebLink(FNews.UpdateLink); });
    nh->addWidget(lbNewVersion);
    nh->addWidget(btnNewVersionGo);
    panNewVersionLink->hide();
    th->addWidget(panNewVersionLink);
    // The notice keeps its distance from the window's right edge.
    th->addSpacing(14);
    v->addWidget(tabRow);

    pan_toolbarNew = new QWidget(central);
    pan_toolbarNew->setObjectName(QStringLiteral("pan_toolbarNew"));
    auto *tl = new QHBoxLayout(pan_toolbarNew);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    v->addWidget(pan_toolbarNew);

    panStartTop = new QWidget(central);
    panStartTop->setObjectName(QStringLiteral("panStartTop"));
    auto *sh = new QHBoxLayout(panStartTop);
    chkNeverShow = new QCheckBox(panStartTop);
    chkNeverShow->setObjectName(QStringLiteral("chkNeverShow"));
    btnHideStart = new QPushButton(panStartTop);
    btnHideStart->setObjectName(QStringLiteral("btnHideStart"));
    sh->addStretch();
    sh->addWidget(chkNeverShow);
    sh->addWidget(btnHideStart);
    connect(chkNeverShow, &QCheckBox::clicked, this, [this](bool ticked) {
        RunCommand([this, ticked] {
            btnHideStart->setVisible(ticked);
            CurUser().fl_ShowStartScreen = !ticked;
            if (dmIni && dmIni->DBINI.Connected())
                CurUser().SaveToBase(dmIni->DBINI);
        });
    });
    connect(btnHideStart, &QPushButton::clicked, this, [this] { ShowStartScreen(); });
    panStartTop->hide();
    v->addWidget(panStartTop);

    panStart = new QWidget(central);
    panStart->setObjectName(QStringLiteral("panStart"));
    auto *ph = new QHBoxLayout(panStart);
    auto *groups = new QWidget(panStart);
    groups->setObjectName(QStringLiteral("gbStart"));
    groups->setFixedWidth(260);
    auto *gv = new QVBoxLayout(groups);
    gv->setContentsMargins(0, 0, 0, 0);
    const auto group = [&](const char *name, std::initializer_list<const char *> actions) {
        auto *box = new QGroupBox(groups);
        box->setObjectName(QString::fromLatin1(name));
        auto *bv = new QVBoxLayout(box);
        for (const char *a : actions) {
            auto *button = new QToolButton(box);
            button->setDefaultAction(ActionOf(a));
            button->setAutoRaise(true);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            bv->addWidget(button);
        }
        gv->addWidget(box);
        return box;
    };
    group("grpTasks", {"actOpenDB", "actManagerProj", "actSettings"});
    group("grpReference", {"actAskDeveloper", "actQuickStart"});
    group("grpInternet", {"actSite", "actUpdatesPage"});
    QGroupBox *contacts = group("grpContacts", {});
    auto *contactText = new QLabel(contacts);
    contactText->setObjectName(QStringLiteral("lbContacts"));
    contactText->setOpenExternalLinks(false);
    contactText->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(DeveloperSiteUrl.toHtmlEscaped()));
    connect(contactText, &QLabel::linkActivated, this, [](const QString &) {
        QDesktopServices::openUrl(QUrl(DeveloperSiteUrl));
    });
    contacts->layout()->addWidget(contactText);
    gv->addStretch();
    ph->addWidget(groups);
    auto *right = new QWidget(panStart);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    tc_StartWeb = new QTabBar(right);
    tc_StartWeb->setObjectName(QStringLiteral("tc_StartWeb"));
    connect(tc_StartWeb, &QTabBar::currentChanged, this, [this](int index) { RunCommand([this, index] { StartTab(index); }); });
    wbProjList = new QTextBrowser(right);
    wbProjList->setObjectName(QStringLiteral("wbProjList"));
    wbProjList->setOpenLinks(false);
    connect(wbProjList, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { RunCommand([this, url] { OnStartLink(url); }); });
    rv->addWidget(tc_StartWeb);
    rv->addWidget(wbProjList, 1);
    ph->addWidget(right, 1);
    panStart->hide();
    v->addWidget(panStart, 1);

    FMdi = new QMdiArea(central);
    FMdi->setObjectName(QStringLiteral("MDIClient"));
    connect(FMdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        if (!w)
            return;
        if (auto *c = dynamic_cast<TMDIChild *>(w->widget()); c && c->MenuEntry())
            c->MenuEntry()->setChecked(true);
    });
    v->addWidget(FMdi, 1);
    setCentralWidget(central);
}

void TMainForm::CreateStatusBar()
{
    QStatusBar *sbar2 = statusBar();
    sbar2->setObjectName(QStringLiteral("sbar2"));
    state_text = new QLabel(sbar2);
    state_text->setObjectName(QStringLiteral("state_text"));
    State_Progress = new QProgressBar(sbar2);
    State_Progress->setObjectName(QStringLiteral("State_Progress"));
    State_Progress->setMaximumWidth(200);
    State_Progress->setTextVisible(false);
    State_Progress->setRange(0, 0);
    State_Progress->hide();
    img_CB_VidRabot = new QLabel(sbar2);
    img_CB_VidRabot->setObjectName(QStringLiteral("img_CB_VidRabot"));
    img_LangProj = new QLabel(sbar2);
    img_LangProj->setObjectName(QStringLiteral("img_LangProj"));
    img_LangBase = new QLabel(sbar2);
    img_LangBase->setObjectName(QStringLiteral("img_LangBase"));
    img_LangBase->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(img_LangBase, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { menu_Lang->popup(img_LangBase->mapToGlobal(at)); });
    btnLangBase = new QToolButton(sbar2);
    btnLangBase->setObjectName(QStringLiteral("btnLangBase"));
    btnLangBase->setMenu(menu_Lang);
    btnLangBase->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnLangBase, &QToolButton::clicked, this, [this] {
        RunCommand([this] {
            SetLangNormBase(GetAlterLang(Language));
            CurUser().LangNormBase = Language;
            if (dmIni && dmIni->DBINI.Connected())
                CurUser().SaveToBase(dmIni->DBINI);
        });
    });
    sbar2->addWidget(state_text, 1);
    sbar2->addWidget(State_Progress);
    sbar2->addPermanentWidget(img_CB_VidRabot);
    sbar2->addPermanentWidget(img_LangProj);
    sbar2->addPermanentWidget(img_LangBase);
    sbar2->addPermanentWidget(btnLangBase);
}

void TMainForm::Retranslate()
{
    setWindowTitle(Tr(ProgramName));
    for (const TMainAction &a : Actions) {
        QAction *action = ActionOf(a.Name);
        const QString caption = action->property("caption").toString();
        action->setText(caption.isEmpty() ? QString() : Tr(caption));
    }
    if (CurUser().Name.size() && !CurUser().Name.isEmpty())
        ActionOf("actLogOff")->setText(T("Завершение сеанса ") + CurUser().Name);
    const auto title = [this](const char *name, const char *text) { SetTitleOf<QMenu>(this, name, text); };
    title("mmProj", "Проект");
    title("mmDoc", "Документы");
    title("mmDocAdd", "Добавить");
    title("mmSmeta", "Смета");
    title("mmSmetaAdd", "Добавить");
    title("mmRefreshFromDB", "Обновить из номативной базы");
    title("mmEdit", "Правка");
    title("mmBase", "База данных");
    title("mmService", "Сервис");
    title("mmVchasno", "Документооборот \"Вчасно\"");
    title("mmLangInterface", "Язык интерфейса");
    title("mmWindows", "Окна");
    title("mmHelp", "Справка");
    actRussian->setText(T("Русский"));
    actUkrainian->setText(T("Украинский"));
    actLangRu->setText(T("Русский"));
    actLangUa->setText(T("Украинский"));
    const char *tabs[] = {"Структура проекта", "Борвина", "База данных", "Список проектов"};
    for (int i = 0; i < 4; ++i)
        tc_main->setTabText(i, T(tabs[i]));
    btnActivePan3->setText(T("Список проектов"));
    btnActivePan1->setText(T("Нормативная база"));
    chkNeverShow->setText(T("Никогда не отображать этот стартовый экран"));
    btnHideStart->setText(T("Скрыть стартовый экран"));
    btnNewVersionGo->setText(T("Перейти"));
    const auto box = [this](const char *name, const char *text) { SetTitleOf<QGroupBox>(this, name, text); };
    box("grpTasks", "Задачи для работы");
    box("grpReference", "Справочная информация");
    box("grpInternet", "Информация в Internet");
    box("grpContacts", "Контакты");
    if (auto *b = findChild<QToolButton *>(QStringLiteral("tbtnRascAddButton")))
        b->setText(T("Добавить"));
    if (auto *b = findChild<QToolButton *>(QStringLiteral("tbtnFavoritsButton")))
        b->setText(T("Избранное"));
    if (auto *b = findChild<QToolButton *>(QStringLiteral("tbtnRascToSmetaButton")))
        b->setText(T("Добавить в смету"));
    img_LangProj->setToolTip(T("Проект"));
    img_LangBase->setToolTip(T("Нормативная база"));
    btnLangBase->setToolTip(T("Выбрать язык нормативной базы"));
    UpdateLanguageIndicators();
}

// ---------------------------------------------------------------------------
// Start-up and login.

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FCore.FirstZapusk && FRunInitOnShow) {
        FRunInitOnShow = false;
        QTimer::singleShot(0, this, [this] {
            InitWindow(false);
            setWindowTitle(Tr(ProgramName));
        });
    }
}

void TMainForm::EndApplication()
{
    FCore.FirstZapusk = false;
    QTimer::singleShot(0, this, [this] { close(); });
}

bool TMainForm::ServiceSearch(QString &ownAddress)
{
    TStartupSettings settings;
    const QString mainFile = MainIniFileName();
    const QString userFile = GetNameFileIni();
    settings = ReadStartupSettings(mainFile, userFile);
    LogFile->Write(QStringLiteral("Определение сетевых настроек - успешно"));
    FLoadRss = settings.LoadRss;
    if (!settings.LangInterface.isEmpty())
        SetLangInterface(settings.LangInterface);
    LogFile->Write(QStringLiteral("Чтение данных из файла настроек - успешно"));

    // The service executable named in the settings, not waited for.
    const QString executable = ServiceExecutable(settings.Process);
    if (!executable.isEmpty() && QFileInfo(executable).isFile())
        QProcess::startDetached(executable, {});

    TServiceFinder finder(*MYCli, settings);
    finder.Arguments = FArguments;
    finder.Registry = FRegistry.get();
    finder.LocalServiceRunning = CheckStatusServer();
    finder.FirstProbePort = FProbeFirst;
    finder.ProbeCount = FProbeCount;
    finder.WorkstationName = ComputerNameForServer;
    finder.OwnAddress = &ownAddress;
    finder.Log = [](const QString &line) { LogFile->Write(line); };
    finder.ConnectDialog = [this](QString &name, QString &address, int &port) {
        return FLinks.ConnectDialog(this, name, address, port);
    };
    finder.AskRetry = [](const QString &address) {
        return QVMessageBox(T("Не удалось соединиться со службой сервера.") + QLatin1Char(' ') + address, ProgramName,
                            MB_RETRYCANCEL | MB_ICONWARNING)
            == IDRETRY;
    };
    const TServiceSearch search = finder.Run();
    if (ParamExist(FArguments, QStringLiteral("UNASDESIGNER")))
        UnasDisigner = true;
    ActionOf("actUpdateCreate")->setVisible(UnasDisigner);
    if (search.Cancelled)
        return false;
    if (search.LoopRan) {
        WriteHostSettings(userFile, settings);
        if (userFile != mainFile)
            WriteHostSettings(mainFile, settings);
    }
    return true;
}

bool TMainForm::Logon()
{
    LogFile->Write(QStringLiteral("1000"));
    ComputerNameForServer = WorkstationNameForServer(ComputerNameForServer, TCPIPAddr, SuperPort);
    TServiceRequest request(CallSig, cmdLogon);
    BuildLogonRequest(request.Stream(), request.Id(), ComputerNameForServer, SuperPort, TCPIPAddr);
    LogFile->Write(QStringLiteral("1001"));
    LogFile->Write(QStringLiteral("1002"));
    TServiceReply reply;
    TMemoryStream stream(request.Stream().Bytes());
    SealRequest(stream);
    LogFile->Write(QStringLiteral("1003"));
    SendStreamToServer(stream);
    LogFile->Write(QStringLiteral("1004"));
    LogFile->Write(QStringLiteral("1005"));
    try {
        reply = OpenServiceReply(stream, request.Id());
    } catch (const ECipherError &) {
        QVMessageBox(T("Ответ службы сервера не удалось прочитать."), ProgramName, MB_ICONERROR);
        close();
        return false;
    }
    LogFile->Write(QStringLiteral("1006 "));
    LogFile->Write(QStringLiteral("1007"));
    LogFile->Write(QStringLiteral("1008"));
    const TLogonAnswer answer = ReadLogonAnswer(reply, FCore.CurrentUser);
    if (answer.Status == stPaused) {
        QVMessageBox(answer.Message, ProgramName, MB_ICONWARNING);
        close();
        return false;
    }
    if (answer.Status != stLogonAccepted) {
        QVMessageBox(T("Служба сервера отказала в подключении: версия программы не поддерживается."), ProgramName,
                     MB_ICONWARNING);
        close();
        return false;
    }
    LogFile->Write(QStringLiteral("1012"));
    QString error;
    if (!AccessUser(false, FCore.CurrentUser, error)) {
        if (!error.isEmpty())
            QVMessageBox(Tr(error), ProgramName, MB_ICONERROR);
        FCore.LoggedOff();
        CloseApplication();
        EndApplication();
        return false;
    }
    LogFile->Write(QStringLiteral("1014"));
    // The database client put its own handlers of the end signals in place
    // at its first connection: the program's own shut-down handles them.
    ReinstallShutdownSignals();
    return true;
}

void TMainForm::InitWindow(bool bChangeSesion)
{
    Q_UNUSED(bChangeSesion);
    LogFile->Write(QStringLiteral("Определение подключения к интернету"));
    LogFile->Write(QStringLiteral("Инициализация приложения"));
    QString computer = ::ComputerName().trimmed();
    if (computer.isEmpty())
        computer = QStringLiteral("localhost");
    ComputerNameForServer = computer;
    TCPIPAddr = QStringLiteral("127.0.0.1");
    const QString resolved = ResolveHostIPv4(computer);
    if (!resolved.isEmpty())
        TCPIPAddr = resolved;
    SetStatusString(QString());

    QString ownAddress = TCPIPAddr;
    if (!ServiceSearch(ownAddress)) {
        FCore.FirstZapusk = false;
        close();
        return;
    }
    TCPIPAddr = ownAddress;

    // The listener on the first free port above the service's.
    auto listener = StartLivenessListener(TCPIPAddr, MYCli->Port() + 1);
    if (!listener) {
        FCore.FirstZapusk = false;
        close();
        return;
    }
    SuperPort = listener->Port();
    FCore.SetListener(std::move(listener));

    bool loggedIn = false;
    try {
        loggedIn = Logon();
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
        QVMessageBox(QStringLiteral("Error from server"), ProgramName, MB_OK);
        FCore.FirstZapusk = false;
        close();
        return;
    }
    if (!loggedIn) {
        FCore.FirstZapusk = false;
        return;
    }

    // The normal run.
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
    FCore.LoggedOn();
    // The reference lists of the consequence-class calculations; a failure
    // is shown and the session goes on without them.
    RunCommand([] {
        if (dmData && dmData->DBProj.Connected())
            UpdateHIECODANGER(dmData->sqProj);
        if (dmData && dmData->DB.Connected()) {
            UpdateHIECODANGER415(dmData->sqNdi);
            // The Word report templates of a normative database that lacks them.
            InstallReportTemplates(dmData->DB, DefaultReportTemplateDir(), true);
        }
    });
    RunCommand([this] { PostLoginUser(); });
}

bool TMainForm::AccessUser(bool bChangeSesion, TPravaOfCurrentUser &rights, QString &ErrorStr)
{
    ErrorStr = dmIni->IniDB_Connect(rights.SrvName, rights.SrvIp, rights.IniDBPath, rights.username,
                                    rights.password, rights.PortIB, rights.ServerMess);
    if (!ErrorStr.isEmpty())
        return false;
    const auto yes = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    LogFile->Write(QStringLiteral("Login_CanEasyLogin: ") + yes(dmIni->Login_CanEasyLogin()));
    LogFile->Write(QStringLiteral("CurUser.fl_EasyLogin: ") + yes(CurUser().fl_EasyLogin));
    bool result = FLinks.ListUsersProc(this, rights.SrvIp, dmIni->DBINI, bChangeSesion, rights);
    if (result || bChangeSesion) {
        // The projects database takes the account the service handed at
        // logon, as the normative one does: a Firebird server of the office
        // knows its own administrator password, not the shipped default.
        if (!rights.username.trimmed().isEmpty())
            dmData->SetProjectsAccount({rights.username, rights.password});
        const QString error = dmData->TryConnect(rights);
        // At a change of user the failure goes to the caller, which brings
        // the session before back.
        if (!error.isEmpty() && bChangeSesion)
            throw EInvalid(error.toStdString());
        if (!error.isEmpty()) {
            QVMessageBox(error, ProgramName, MB_ICONERROR);
            result = false;
        }
    }
    if (result || bChangeSesion) {
        LoginUser();
        SaveLastUserToIni(rights.CurUserGui);
        ReportUserName(ComputerNameForServer, rights.CurUName);
        // Named beside every project this workstation saves.
        SetProjectSaver(rights.CurUName + QStringLiteral(" (") + ComputerNameForServer + QLatin1Char(')'));
    }
    return result;
}

bool TMainForm::LoginUser()
{
    TUserParams &user = CurUser();
    const TPravaOfCurrentUser &rights = FCore.CurrentUser;
    LoadLoggedInUser(*dmIni, rights.CurUName, rights.CurUserGui, user);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (user.SetApplicationPath1(ProgramFolder(), documents, user.FolderExport, user.FolderArhiv, user.FolderRezerv,
                                 user.FolderShabloniDopZat))
        user.SaveToBase(dmIni->DBINI);
    StartAutoSave();
    SetLangNormBase(user.LangNormBase);
    LogFile->Write(QStringLiteral("Попытка создания папок по пользователю"));
    if (dmData->DBProj.Connected()) {
        LogFile->Write(QStringLiteral("Создание общей папки"));
        try {
            dmData->CreateCommonFolder();
        } catch (const std::exception &) {
            throw EInvalid(T("Ошибка при создании общей папки!").toStdString());
        }
        LogFile->Write(QStringLiteral("Создание приватной папки"));
        int rc = 0;
        try {
            rc = dmData->CreateUserFolder(user.UCode, user.Name);
        } catch (const std::exception &) {
            throw EInvalid(T("Ошибка при создании папок пользователя").toStdString());
        }
        if (rc == 10)
            QVMessageBox(T("Не удалось создать личную папку проектов пользователя."), ProgramName, MB_ICONERROR);
    }
    LoadFavoritesSborniki(user.FavoriteSbornki);
    if (dmData->DBProj.Connected())
        user.LoadFromBaseLastProj(dmIni->DBINI, dmData->sqProj);
    ActionOf("actLogOff")->setText(T("Завершение сеанса ") + user.Name);
    if (FLinks.LoginUserLists)
        FLinks.LoginUserLists();
    LogFile->Write(QStringLiteral("UpdateReportTemplate"));
    if (dmData->DBProj.Connected())
        UpdateHIECODANGER(dmData->sqProj);
    LogFile->Write(QStringLiteral("end LoginUser"));
    return true;
}

void TMainForm::PostLoginUser()
{
    if (!CheckUpgrade()) {
        FCore.LoggedOff();
        CloseApplication();
        EndApplication();
        return;
    }
    LoadHelpFolder();
    // The news check runs on a thread of its own and reports back here.
    TestXMLConnection(DefaultRssUrl, this, [this](bool opened) { RunCommand([&] { OnExistRssNews(opened); }); });
    if (FLinks.ShowWhatsNew)
        FLinks.ShowWhatsNew(this, false);
    // Changes that the last shut-down could not store wait in recovery
    // files.
    if (FLinks.OfferRecoveredProjects)
        FLinks.OfferRecoveredProjects(this);
    const TUserParams &user = CurUser();
    if (user.LastProj.Count() > 0 && FCore.OpenLastProject) {
        FCore.OpenLastProject = false;
        OpenProject(user.LastProj.Item(0)->Guid);
    } else if (user.OpenManagerProjAfterOpen && FLinks.ManagerProgDLG) {
        QAction *manager = ActionOf("actManagerProj");
        manager->trigger();
        if (manager->property("chosen").toInt() != 1)
            ShowStartScreen();
    } else {
        ShowStartScreen();
    }
    if (dmData && dmData->DBProj.Connected() && !dmData->IsProjectBuildCorrect())
        QVMessageBox(T("База проектов повреждена: в ней нет служебной записи.") + QLatin1Char('\n')
                         + T("Работа с проектами может быть нарушена.") + QLatin1Char('\n')
                         + T("Обратитесь к администратору."),
                     ProgramName, MB_ICONERROR);
}

bool TMainForm::CheckUpgrade()
{
    if (!FLinks.HasPendingUpdates || !FLinks.InstallUpdates)
        return true;
    const QString folder = QDir(ProgramFolder()).filePath(QStringLiteral("upgrade"));
    if (!FLinks.HasPendingUpdates(folder))
        return true;
    const QString error = BlockServerForUpgrade(ComputerNameForServer);
    if (!error.isEmpty()) {
        QVMessageBox(error, ProgramName, MB_ICONERROR);
        return true;
    }
    if (FLinks.InstallUpdates(this, folder))
        return false;
    QThread::msleep(UpgradeUnlockDelayMs);
    const QString unlockError = UnBlockServerForUpgrade(ComputerNameForServer);
    if (!unlockError.isEmpty())
        QVMessageBox(unlockError, ProgramName, MB_ICONERROR);
    return true;
}

void TMainForm::CreateNewSmeta2PProj()
{
    QString projectGuid, smetaGuid;
    // Mode 1: silently, the default project with one design estimate.
    if (FLinks.ShowWizardSmetaCreate && FLinks.ShowWizardSmetaCreate(1, projectGuid, smetaGuid))
        OpenProject(projectGuid, smetaGuid);
}

void TMainForm::OpenProject(const QString &projectGuid, const QString &smetaGuid)
{
    if (projectGuid.isEmpty())
        return;
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::Project && c->ProjectGuid() == projectGuid) {
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            c->show();
            return;
        }
    if (!FLinks.CreateProjectWindow)
        return;
    // The hourglass stays up until the project is open, its backup written
    // and the recent list stored: the window shows while it loads, but the
    // program is not ready for the next command before.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    TMDIChild *window = FLinks.CreateProjectWindow(projectGuid, smetaGuid);
    if (!window)
        return;
    AddChild(window);
    QCoreApplication::processEvents();

    // The number and the name of the project as its row holds them.
    QString num, name;
    QDateTime editDate = QDateTime::currentDateTime();
    if (dmData && dmData->DBProj.Connected()) {
        auto q = dmData->IBSQL_dbProjCreate();
        q->SetSQL(QStringLiteral("SELECT NUM, NAME, EDITDATE FROM PROJECTS WHERE GUID = :guid"));
        q->ParamByName(QStringLiteral("guid")).SetString(projectGuid);
        q->ExecQuery();
        if (!q->Eof()) {
            num = QString::number(q->Fields(0).AsInteger());
            name = q->Fields(1).AsString();
            editDate = q->Fields(2).AsDateTime();
        }
        q->Close();
    }
    const QString reserve = CurUser().FolderRezerv;
    if (!reserve.isEmpty() && QFileInfo(reserve).isDir() && FLinks.SaveProjectToArhive) {
        const QString file = ProjectBackupFileName(reserve, num, name, projectGuid);
        if (!file.isEmpty() && QDir().mkpath(QFileInfo(file).path())) {
            RotateProjectBackup(file);
            FLinks.SaveProjectToArhive(projectGuid, file);
        }
    }
    CurUser().LastProj.AddLastProj(projectGuid, num, name, editDate);
    if (dmIni && dmIni->DBINI.Connected())
        CurUser().SaveToBaseLastProj(dmIni->DBINI);
    SetStatusString(QString());
    SetProgressRz(0);
}

void TMainForm::actLogOffExecute()
{
    TChangeUserSteps steps;
    steps.CloseDocumentWindows = [this] {
        for (TMDIChild *c : Children())
            if (c->Kind() == TMDIChildKind::Project || c->Kind() == TMDIChildKind::ProjectManager
                || c->Kind() == TMDIChildKind::NormBase)
                if (auto *w = qobject_cast<QMdiSubWindow *>(c->parentWidget()))
                    w->close();
    };
    steps.AccessUser = [this] {
        QString error;
        return AccessUser(true, FCore.CurrentUser, error);
    };
    steps.PostLoginUser = [this] { PostLoginUser(); };
    steps.SetBusyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    TPravaOfCurrentUser before;
    TPravaOfCurrentUser beforeRights;
    steps.SaveSession = [&] {
        before = FCore.CurrentUser;
        beforeRights = PravaOfCurrentUser;
    };
    steps.RestoreSession = [&] {
        FCore.CurrentUser = before;
        PravaOfCurrentUser = beforeRights;
        const QString error = dmData->TryConnect(before);
        if (!error.isEmpty())
            throw EInvalid(error.toStdString());
        LoginUser();
        SaveLastUserToIni(before.CurUserGui);
        ReportUserName(ComputerNameForServer, before.CurUName);
    };
    steps.ShowError = [](const QString &text) { QVMessageBox(Tr(text), ProgramName, MB_ICONERROR); };
    FCore.ChangeUser(steps);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FMdi) {
        FMdi->closeAllSubWindows();
        // Asked to end by the system, the program ends even when a window
        // cannot save: its project stays as it was stored before.
        if (!FMdi->subWindowList().isEmpty() && !FForcedClose) {
            event->ignore();
            return;
        }
        if (!FMdi->subWindowList().isEmpty())
            LogFile->Write(QStringLiteral("Завершение по сигналу: окно проекта не сохранено"));
    }
    HelpFolderDownload.clear();
    FCore.FormClose([this] { StopAutoSave(); });
    FClosing = true;
    event->accept();
}

void TMainForm::ShutdownBySignal(int signo)
{
    LogFile->Write(QStringLiteral("Получен сигнал %1: завершение работы").arg(signo));
    if (FShutdownTimer)
        return;
    FForcedClose = true;
    FCore.isPowerBroadcast = true; // changed projects are saved without a question
    // From here no window waits for an answer, and the deadline holds
    // whatever this thread is doing.
    BeginShutdown();
    FShutdownTimer = new QTimer(this);
    connect(FShutdownTimer, &QTimer::timeout, this, [this] {
        // Once every modal loop has ended (the shut-down closes their
        // windows), the main window closes, saving what is open.
        if (QApplication::activeModalWidget())
            return;
        if (!FClosing) {
            // The saves and the logoff of the close are not cut short by
            // the deadline (the hard limit still holds).
            const TShutdownKeepingWrite closing;
            close();
        }
        if (FClosing || !isVisible())
            QCoreApplication::exit(0);
    });
    FShutdownTimer->start(20);
}

// ---------------------------------------------------------------------------
// Commands.

void TMainForm::RunCommand(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(QStringLiteral("Exception: ") + text);
        QVMessageBox(text.isEmpty() ? T("Ошибка при выполнении команды.") : text, ProgramName, MB_ICONERROR);
    }
}

void TMainForm::MenuClick(QAction *sender)
{
    TMDIChild *child = ActiveChild();
    if (!child || !sender)
        return;
    const int tag = sender->data().toInt() & 0xFFFF;
    RunCommand([&] { DispatchMDICommand(*child, tag); });
}

void TMainForm::AutoSaveProjects() { MenuClick(ActionOf("actSmetaSave")); }

void TMainForm::StartAutoSave()
{
    const TUserParams &user = CurUser();
    if (FAutoSaveTimer == 0 && user.AutoSaveInterval > 0 && user.AutoSaveEnabled) {
        FAutoSaveMs = user.AutoSaveInterval * 60 * 1000;
        FAutoSaveTimer = startTimer(FAutoSaveMs);
        if (FAutoSaveTimer == 0)
            FAutoSaveMs = 0;
    }
}

void TMainForm::StopAutoSave()
{
    if (FAutoSaveTimer != 0)
        killTimer(FAutoSaveTimer);
    FAutoSaveTimer = 0;
    FAutoSaveMs = 0;
}

void TMainForm::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == FAutoSaveTimer && FAutoSaveTimer != 0) {
        AutoSaveProjects();
        return;
    }
    QMainWindow::timerEvent(event);
}

void TMainForm::ManagerProj()
{
    QAction *manager = ActionOf("actManagerProj");
    manager->setProperty("chosen", 0);
    if (!FLinks.ManagerProgDLG)
        return;
    QString guid = FstGuid;
    if (FLinks.ManagerProgDLG(this, guid, FSearchFolderCode)) {
        manager->setProperty("chosen", 1);
        FstGuid = guid;
        OpenProject(guid);
    }
}

void TMainForm::OpenDB()
{
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::NormBase) {
            c->SetShowSbornikHide(true);
            c->LocateObosnov(ParamDef().CurSbornik(), true);
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            return;
        }
    if (FLinks.CreateNormBaseWindow)
        if (TMDIChild *w = FLinks.CreateNormBaseWindow(ParamDef().CurSbornik()))
            AddChild(w);
}

void TMainForm::OpenNormBaseByObosnov(const QString &code, bool useCurrent)
{
    const QString target = useCurrent ? ParamDef().CurSbornik() : code;
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::NormBase) {
            c->LocateObosnov(target, useCurrent);
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            return;
        }
    if (FLinks.CreateNormBaseWindow)
        if (TMDIChild *w = FLinks.CreateNormBaseWindow(target))
            AddChild(w);
}

void TMainForm::SendRascInProj(QAction *entry)
{
    TMDIChild *active = ActiveChild();
    if (!active || !entry)
        return;
    const QString target = entry->property("window").toString();
    active->CopySMT(true);
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::Project && QString::number(reinterpret_cast<quintptr>(c)) == target) {
            c->PasteSMT(true);
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            return;
        }
}

void TMainForm::PasteRascInProj(QAction *entry)
{
    if (!entry)
        return;
    const QString target = entry->property("window").toString();
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::Project && QString::number(reinterpret_cast<quintptr>(c)) == target) {
            RunCommand([c] { c->HandleMessage(WM_PASTEFROMBUFFER); });
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            return;
        }
}

bool TMainForm::NewSmetaFromBuffer()
{
    const QList<TMDIChild *> before = Children();
    CreateNewSmeta2PProj();
    TMDIChild *opened = ActiveChild();
    if (!opened || opened->Kind() != TMDIChildKind::Project || before.contains(opened))
        return false;
    opened->HandleMessage(WM_PASTEFROMBUFFER);
    return true;
}

void TMainForm::tc_mainChange(int index)
{
    TMDIChild *project = nullptr;
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::Project) {
            project = c;
            break;
        }
    switch (index) {
    case 0:
        if (project) {
            if (project->ActivePage() != pgStructure)
                project->SetActivePage(pgStructure);
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(project->parentWidget()));
        }
        break;
    case 1:
        if (project) {
            if (project->ActivePage() == pgStructure)
                project->OpenCurrentDocument();
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(project->parentWidget()));
        }
        break;
    case 2:
        OpenDB();
        break;
    case 3:
        ManagerProj();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Document windows.

void TMainForm::AddChild(TMDIChild *child)
{
    QMdiSubWindow *w = FMdi->addSubWindow(child);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->showMaximized();
    child->Attached();
}

QList<TMDIChild *> TMainForm::Children() const
{
    QList<TMDIChild *> list;
    if (!FMdi)
        return list;
    for (QMdiSubWindow *w : FMdi->subWindowList())
        if (auto *c = dynamic_cast<TMDIChild *>(w->widget()))
            list << c;
    return list;
}

TMDIChild *TMainForm::ActiveChild() const
{
    QMdiSubWindow *w = FMdi ? FMdi->currentSubWindow() : nullptr;
    return w ? dynamic_cast<TMDIChild *>(w->widget()) : nullptr;
}

bool TMainForm::WindowExistByKind(TMDIChildKind kind) const
{
    for (TMDIChild *c : Children())
        if (c->Kind() == kind)
            return true;
    return false;
}

TIdleInput TMainForm::IdleInput() const
{
    TIdleInput in;
    const QList<TMDIChild *> children = Children();
    in.ChildCount = static_cast<int>(children.size());
    for (TMDIChild *c : children) {
        if (c->Kind() == TMDIChildKind::Project) {
            in.ProjectWindowExists = true;
            if (c->ActivePage() == pgSmeta2P || c->ActivePage() == pgObserve)
                in.RatesTargetExists = true;
        }
        if (c->Kind() == TMDIChildKind::NormBase)
            in.NormBaseWindowExists = true;
    }
    if (TMDIChild *a = ActiveChild()) {
        in.HasActive = true;
        in.ActiveKind = a->Kind();
        in.ActivePage = a->ActivePage();
        in.Frame = a->FrameActions();
        in.ActiveTypeSmeta = a->ProjectTypeSmeta();
        in.ActiveLangPrn = a->ProjectLangPrn();
        in.NormBaseFavorite = a->FavoriteLine();
    }
    in.Favorites = CurUser().FavoriteSbornki;
    for (const QAction *e : FFavoriteEntries)
        if (e->isVisible())
            in.FavoriteMenu.insert(e->objectName(), {e->property("code").toString(), e->property("hint").toString()});
    return in;
}

void TMainForm::ApplyStates(const TIdleStates &states)
{
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const QString &name = it.key();
        const TUiState &s = it.value();
        if (name.startsWith(QStringLiteral("tab")) && name.size() == 4) {
            const int i = name.at(3).digitValue();
            // Hiding or disabling the current tab moves the bar to another
            // one; that is not the user choosing its command.
            const bool suppressed = FSuppressTabChange;
            FSuppressTabChange = true;
            if (s.Visible)
                tc_main->setTabVisible(i, *s.Visible);
            if (s.Enabled)
                tc_main->setTabEnabled(i, *s.Enabled);
            FSuppressTabChange = suppressed;
            continue;
        }
        if (QAction *a = findChild<QAction *>(name))
            ApplyState(a, s);
        else if (auto *m = findChild<QMenu *>(name))
            ApplyState(m->menuAction(), s);
        else if (auto *w = findChild<QWidget *>(name))
            ApplyState(w, s);
    }
}

void TMainForm::EvAppIdle()
{
    if (FInIdle || FClosing)
        return;
    FInIdle = true;
    const TIdleInput in = IdleInput();
    TIdleStates states = ComputeIdleStates(in);
    // Only what changed is applied, so the idle pass makes no new events.
    TIdleStates changed;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const auto old = FApplied.constFind(it.key());
        if (old == FApplied.cend() || old->Enabled != it->Enabled || old->Visible != it->Visible
            || old->ToolTip != it->ToolTip)
            changed.insert(it.key(), it.value());
    }
    if (!changed.isEmpty()) {
        ApplyStates(changed);
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            FApplied[it.key()] = it.value();
    }
    const int tab = TabForActiveChild(in);
    if (tc_main->currentIndex() != tab || (tab < 0 && tc_main->currentIndex() >= 0)) {
        FSuppressTabChange = true;
        tc_main->setCurrentIndex(tab);
        FSuppressTabChange = false;
    }
    UpdateLanguageIndicators();
    FInIdle = false;
}

void TMainForm::ChildCreated(TMDIChild *) { ToggleStartScreen(0); }

void TMainForm::ChildClosing(TMDIChild *)
{
    QTimer::singleShot(0, this, [this] { ToggleStartScreen(1); });
}

QAction *TMainForm::InsertWindowEntry(TMDIChild *child, const QString &caption)
{
    auto *entry = new QAction(caption, mmWindows);
    entry->setCheckable(true);
    entry->setActionGroup(nullptr);
    QPointer<TMDIChild> target(child);
    connect(entry, &QAction::triggered, this, [this, target] {
        if (target)
            if (auto *w = qobject_cast<QMdiSubWindow *>(target->parentWidget())) {
                FMdi->setActiveSubWindow(w);
                w->show();
            }
    });
    const QList<QAction *> actions = mmWindows->actions();
    // After "Каскад", "Восстановить" and the separator: the newest first.
    mmWindows->insertAction(actions.size() > 3 ? actions[3] : nullptr, entry);
    return entry;
}

void TMainForm::RemoveWindowEntry(QAction *entry)
{
    if (mmWindows)
        mmWindows->removeAction(entry);
    delete entry;
}

void TMainForm::SetVidRabotIndicator(bool inClipboard)
{
    img_CB_VidRabot->setText(inClipboard ? T("Виды работ") : QString());
}

void TMainForm::SendChildReshow(int wParam)
{
    StartAutoSave();
    if (FAutoSaveTimer == 0 && CurUser().AutoSaveEnabled && CurUser().AutoSaveInterval > 0) {
        QVMessageBox(T("Не удалось запустить автосохранение проектов."), ProgramName, MB_ICONERROR);
        CurUser().AutoSaveInterval = 0;
    }
    if (wParam == 0 && Children().isEmpty())
        ShowStartScreen();
    LoadFavoritesSborniki(CurUser().FavoriteSbornki);
    for (TMDIChild *c : Children())
        c->ReshowView();
}

void TMainForm::ToggleStartScreen(int wParam)
{
    const qsizetype count = Children().size();
    if (wParam == 0 || count > 1) {
        HideStartScreen();
        FMdi->show();
        return;
    }
    if (count > 1)
        return;
    if (CurUser().OpenManagerProjAfterOpen && FLinks.ManagerProgDLG) {
        QAction *manager = ActionOf("actManagerProj");
        manager->trigger();
        if (manager->property("chosen").toInt() != 1)
            ShowStartScreen();
    } else {
        ShowStartScreen();
    }
}

// ---------------------------------------------------------------------------
// Start screen and run-time menus.

void TMainForm::ShowStartScreen()
{
    const bool on = CurUser().fl_ShowStartScreen;
    if (on)
        LoadStartTabs();
    panStartTop->setVisible(on);
    panStart->setVisible(on);
    FMdi->setVisible(!on || !Children().isEmpty());
    btnActivePan1->setVisible(!on);
    btnActivePan3->setVisible(!on);
    const QSignalBlocker block(chkNeverShow);
    chkNeverShow->setChecked(!on);
    btnHideStart->setVisible(chkNeverShow->isChecked());
}

void TMainForm::HideStartScreen()
{
    panStartTop->hide();
    panStart->hide();
    btnActivePan1->hide();
    btnActivePan3->hide();
    FMdi->show();
}

bool TMainForm::StartScreenShowing() const
{
    const bool on = CurUser().fl_ShowStartScreen;
    return (on && panStart->isVisibleTo(const_cast<TMainForm *>(this)))
        || (!on && btnActivePan1->isVisibleTo(const_cast<TMainForm *>(this)));
}

void TMainForm::LoadStartTabs()
{
    const QSignalBlocker block(tc_StartWeb);
    while (tc_StartWeb->count() > 0)
        tc_StartWeb->removeTab(0);
    if (CurUser().LastProj.Count() > 0) {
        const int i = tc_StartWeb->addTab(T("Недавно открытые проекты"));
        tc_StartWeb->setTabData(i, StartTabRecent);
        if (FCore.OpenLastProject == false && ParamExist(FArguments, QStringLiteral("-lo")))
            FCore.OpenLastProject = true;
    }
    if (!FNews.AllNewsHtml.isEmpty() && CurUser().fl_LoadRssNews)
        tc_StartWeb->setTabData(tc_StartWeb->addTab(T("Новости")), StartTabNews);
    if (tc_StartWeb->count() > 0) {
        tc_StartWeb->setCurrentIndex(0);
        StartTab(0);
    } else {
        wbProjList->clear();
    }
}

void TMainForm::StartTab(int index)
{
    if (index < 0)
        return;
    const int type = tc_StartWeb->tabData(index).toInt();
    if (type == StartTabRecent)
        LoadListLastUsedProjectsHtml();
    else if (type == StartTabNews && FLoadRss)
        wbProjList->setHtml(FNews.AllNewsHtml);
}

void TMainForm::LoadListLastUsedProjectsHtml()
{
    if (dmData && dmIni && dmData->DBProj.Connected() && dmIni->DBINI.Connected())
        CurUser().LoadFromBaseLastProj(dmIni->DBINI, dmData->sqProj);
    const bool news = CurUser().fl_LoadRssNews;
    wbProjList->setHtml(StartPageHtml(LastProjectsBody(CurUser().LastProj, QDate::currentDate()),
                                      news ? FNews.StyleBlock : QString(), news ? FNews.BodyBlock : QString()));
}

void TMainForm::OnExistRssNews(bool opened)
{
    if (!opened)
        return;
    LogFile->Write(QStringLiteral("Загрузка блока новостей"));
    // The program itself is not an argument of the command line.
    FNews = RssNewsLoaded(RSSManager(), opened, FArguments.mid(1), CurUser().fl_LoadRssNews);
    if (!FNews.NewVersionText.isEmpty()) {
        lbNewVersion->setText(FNews.NewVersionText);
        btnNewVersionGo->setEnabled(!FNews.UpdateLink.isEmpty());
        panNewVersionLink->show();
    }
    if (FNews.AllNewsHtml.isEmpty() || !CurUser().fl_LoadRssNews)
        return;
    bool hasNewsTab = false;
    for (int i = 0; i < tc_StartWeb->count(); ++i)
        hasNewsTab = hasNewsTab || tc_StartWeb->tabData(i).toInt() == StartTabNews;
    if (!hasNewsTab) {
        const QSignalBlocker block(tc_StartWeb);
        const int at = tc_StartWeb->insertTab(1, T("Новости"));
        tc_StartWeb->setTabData(at, StartTabNews);
    }
    if (StartScreenShowing())
        StartTab(tc_StartWeb->currentIndex());
}

void TMainForm::OnStartLink(const QUrl &url)
{
    const QString address = url.toString();
    if (address == QStringLiteral("about:blank"))
        return;
    if (address.contains(QStringLiteral("http"))) {
        OpenWebLink(address);
        return;
    }
    OpenProject(address.right(36));
}

void TMainForm::LoadFavoritesSborniki(const QStringList &favorites)
{
    for (QAction *e : FFavoriteEntries) {
        e->setData(-1);
        e->setVisible(false);
        // The idle pass sets the entries' states again from what they hold now.
        FApplied.remove(e->objectName());
    }
    const QList<TFavoriteEntry> entries = FavoriteEntries(favorites, Language);
    for (int i = 0; i < entries.size() && i < FFavoriteEntries.size(); ++i) {
        QAction *e = FFavoriteEntries[entries[i].Tag < FFavoriteEntries.size() ? entries[i].Tag : i];
        e->setText(entries[i].Caption);
        e->setToolTip(entries[i].Hint);
        e->setProperty("code", entries[i].Code);
        e->setProperty("hint", entries[i].Hint);
        e->setData(entries[i].Tag);
        e->setVisible(true);
    }
}

void TMainForm::LoadHelpFolder()
{
    HelpFolderDownload = HelpDocuments(QDir(ProgramFolder()).filePath(QStringLiteral("help/add")));
    mmSepar_first->setVisible(!HelpFolderDownload.isEmpty());
    for (int i = 0; i < FHelpEntries.size(); ++i) {
        QAction *e = FHelpEntries[i];
        const bool used = i < HelpFolderDownload.size();
        e->setVisible(used);
        e->setData(used ? 100 + i : -1);
        if (used)
            e->setText(QFileInfo(HelpFolderDownload[i]).completeBaseName());
    }
}

void TMainForm::LoadUsersProjects()
{
    if (dmData && dmIni && dmData->DBProj.Connected() && dmIni->DBINI.Connected())
        CurUser().LoadFromBaseLastProj(dmIni->DBINI, dmData->sqProj);
    const TCollLastProj &list = CurUser().LastProj;
    QStringList open;
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::Project)
            open << c->ProjectGuid();
    mmProj_sep1->setVisible(list.Count() > 0);
    for (int i = 0; i < FRecentEntries.size(); ++i) {
        QAction *e = FRecentEntries[i];
        const TLastProj *p = i < list.Count() ? list.Item(i) : nullptr;
        e->setVisible(p != nullptr);
        e->setData(p ? i : -1);
        if (!p)
            continue;
        e->setText(p->Num + QStringLiteral(" - ") + p->Name);
        e->setProperty("guid", p->Guid);
        e->setCheckable(open.contains(p->Guid));
        e->setChecked(open.contains(p->Guid));
    }
}

void TMainForm::LoadProjectsForCopy(QMenu *menu, bool withPrefix)
{
    QList<QAction *> entries;
    for (QAction *a : menu->actions())
        if (a->objectName().startsWith(QStringLiteral("mmRascToSmeta")))
            entries << a;
    for (QAction *e : entries) {
        e->setData(-1);
        e->setVisible(false);
    }
    int used = 0;
    const QList<TMDIChild *> children = Children();
    for (int i = 0; i < children.size() && i < 10 && used < entries.size(); ++i) {
        TMDIChild *c = children[i];
        if (c->Kind() != TMDIChildKind::Project || (c->ActivePage() != pgSmeta2P && c->ActivePage() != pgObserve))
            continue;
        QAction *e = entries[used++];
        e->setText(RatesTargetCaption(c->TargetCaption(), withPrefix));
        e->setProperty("window", QString::number(reinterpret_cast<quintptr>(c)));
        e->setData(0);
        e->setVisible(true);
    }
}

void TMainForm::SetLangInterface(const QString &code)
{
    UseLanguage(code);
    Retranslate();
    LoadHelpFolder();
    if (panStart->isVisible())
        LoadStartTabs();
    for (TMDIChild *c : Children())
        c->RetranslateLang();
    actRussian->setChecked(code == QStringLiteral("ru"));
    actUkrainian->setChecked(code != QStringLiteral("ru"));
}

void TMainForm::SetLangNormBase(int n)
{
    Language = ((n % 2) + 2) % 2;
    UpdateLanguageIndicators();
    for (TMDIChild *c : Children())
        c->ReshowView();
    LoadFavoritesSborniki(CurUser().FavoriteSbornki);
}

void TMainForm::UpdateLanguageIndicators()
{
    const auto langText = [](int lang) { return lang == 1 ? QStringLiteral("UA") : QStringLiteral("RU"); };
    const bool base = WindowExistByKind(TMDIChildKind::NormBase);
    img_LangBase->setText(base ? langText(Language) : QString());
    btnLangBase->setText(T("Нормативная база  ") + (base ? langText(Language) : QString()));
    actLangRu->setChecked(Language == 0);
    actLangUa->setChecked(Language == 1);
    TMDIChild *a = ActiveChild();
    const int lang = a && a->Kind() == TMDIChildKind::Project ? a->ProjectLangPrn() : -1;
    img_LangProj->setText(lang >= 0 ? T("Проект") + QLatin1Char(' ') + langText(lang) : QString());
}

void TMainForm::SetStatusString(const QString &text)
{
    state_text->setText(text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainForm::SetProgressRz(int maximum)
{
    if (maximum == 0) {
        state_text->clear();
        State_Progress->hide();
        State_Progress->setRange(0, 0);
        return;
    }
    State_Progress->setRange(0, maximum);
    State_Progress->setValue(0);
    State_Progress->setTextVisible(true);
    State_Progress->show();
}

void TMainForm::MakeProgressStepRZ()
{
    if (State_Progress->value() < State_Progress->maximum())
        State_Progress->setValue(State_Progress->value() + 1);
}

void TMainForm::func_progress(const QString &text, int count, int position)
{
    if (text != QStringLiteral("@"))
        state_text->setText(text);
    if (count < 0)
        State_Progress->setMaximum(State_Progress->maximum() + (-count));
    else if (count != 65535)
        SetProgressRz(count);
    if (position < 0)
        State_Progress->setValue(std::min(State_Progress->maximum(), State_Progress->value() - position));
    else
        State_Progress->setValue(std::min(State_Progress->maximum(), position));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
