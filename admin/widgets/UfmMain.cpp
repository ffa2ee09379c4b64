#include "UfmMain.h"

#include "SharedMem.h"
#include "Translation.h"
#include "UAdminDialogs.h"
#include "UfmListDilers.h"
#include "UfmLoginFirebird.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

TfmMain *gAdminMainWindow = nullptr;

// The groups of the group bar, top down.
const char *const AdminGroupCaptions[] = {"Базы данных", "Подключение клиентов", "Управление службой",
                                          "Язык интерфейса", "Сервис"};

struct TAdminActionText {
    const char *Name;
    int Group;
    const char *Caption;
    const char *Hint;
    QStyle::StandardPixmap Picture;
};

const TAdminActionText AdminActionTexts[] = {
    {"actListUser", 0, "Администрирование", "Пользователи, группы, права доступа", QStyle::SP_DirHomeIcon},
    {"actSqlMonitor", 0, "SQL монитор", "SQL монитор", QStyle::SP_FileDialogContentsView},
    {"actScheduler", 0, "Обслуживание баз данных", "Настройка расписания обслуживания баз данных", QStyle::SP_FileDialogInfoView},
    {"actServerStart", 1, "Разрешить подключение", "Запуск сервер - обслуживание подключения клиентских мест", QStyle::SP_DialogYesButton},
    {"actServerStop", 1, "Запретить подключение",
     "Остановить работу сервера. Подключение рабочих мест будет приостановлено.", QStyle::SP_DialogNoButton},
    {"actServerRefresh", 1, "Обновить информацию",
     "Обновить информацию. Перезагрузка сервера для получения обновленной информации о состоянии.", QStyle::SP_BrowserReload},
    {"actStartService", 2, "Старт", "Запустить службу", QStyle::SP_MediaPlay},
    {"actStopService", 2, "Стоп", "Остановить службу", QStyle::SP_MediaStop},
    {"actResetService", 2, "Перезапустить", "", QStyle::SP_MediaSkipForward},
    {"actLangRU", 3, "Русский", "", QStyle::SP_CustomBase},
    {"actLangUA", 3, "Украинский", "", QStyle::SP_CustomBase},
    {"actFirebird", 4, "Настройки", "Параметры подключения к базам данных Fireberd и прокси-серверу", QStyle::SP_ComputerIcon},
    {"actHelp", 4, "О программе", "О программе", QStyle::SP_MessageBoxInformation},
    {"actClose", 4, "Выход", "", QStyle::SP_DialogCloseButton},
};

} // namespace

TfmMain *AdminMainWindow() { return gAdminMainWindow; }

TfmMain::TfmMain(std::unique_ptr<TSharedMem> instanceMark, QWidget *parent)
    : QMainWindow(parent), FInstanceMark(std::move(instanceMark))
{
    gAdminMainWindow = this;
    setObjectName(QStringLiteral("fmMain"));
    resize(900, 600);
    for (const TAdminActionText &a : AdminActionTexts) {
        QAction *action = AddAction(a.Name, a.Group);
        if (a.Picture != QStyle::SP_CustomBase)
            action->setIcon(style()->standardIcon(a.Picture));
    }

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *scroll = new QScrollArea(central);
    scroll->setObjectName(QStringLiteral("GroupBar"));
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(230);
    auto *bar = new QWidget(scroll);
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setSpacing(2);
    for (int group = 0; group < int(std::size(AdminGroupCaptions)); ++group) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("Group%1").arg(group));
        label->setStyleSheet(QStringLiteral("font-weight: bold; padding-top: 6px;"));
        FGroupLabels.push_back(label);
        barLayout->addWidget(label);
        for (const auto &[action, g] : FActionGroups) {
            if (g != group)
                continue;
            auto *button = new QToolButton(bar);
            button->setObjectName(action->objectName());
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            barLayout->addWidget(button, 0, Qt::AlignLeft);
        }
    }
    barLayout->addStretch();
    scroll->setWidget(bar);
    layout->addWidget(scroll);

    viewer = new QTextBrowser(central);
    viewer->setObjectName(QStringLiteral("viewer"));
    viewer->setOpenLinks(false);
    viewer->document()->setDefaultFont(QFont(QStringLiteral("Verdana"), 10));
    connect(viewer, &QTextBrowser::anchorClicked, this, &TfmMain::OnViewerLink);
    layout->addWidget(viewer, 1);
    setCentralWidget(central);

    connect(Action(QStringLiteral("actLangRU")), &QAction::triggered, this,
            [this] { FCore.ChooseLanguage(QStringLiteral("ru")); });
    connect(Action(QStringLiteral("actLangUA")), &QAction::triggered, this,
            [this] { FCore.ChooseLanguage(QStringLiteral("uk")); });
    connect(Action(QStringLiteral("actFirebird")), &QAction::triggered, this, &TfmMain::ShowConnectionSettings);
    connect(Action(QStringLiteral("actHelp")), &QAction::triggered, this, [this] { ShowAboutWindow(this); });
    connect(Action(QStringLiteral("actClose")), &QAction::triggered, this, &QWidget::close);
    // The actions of the parts not built yet stay off.
    for (const char *name : {"actListUser", "actSqlMonitor", "actScheduler", "actServerStart", "actServerStop",
                             "actServerRefresh", "actStartService", "actStopService", "actResetService"})
        Action(QString::fromLatin1(name))->setEnabled(false);

    FCore.LanguageApplied = [this] { Retranslate(); };
    Retranslate();
}

TfmMain::~TfmMain()
{
    if (gAdminMainWindow == this)
        gAdminMainWindow = nullptr;
}

QAction *TfmMain::AddAction(const char *name, int group)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    FActions[action->objectName()] = action;
    FActionGroups.emplace_back(action, group);
    return action;
}

QAction *TfmMain::Action(const QString &name) const
{
    const auto it = FActions.find(name);
    return it == FActions.end() ? nullptr : it->second;
}

void TfmMain::Start(const TAdminOptions &options)
{
    FCore.Create(options);
    Retranslate();
}

void TfmMain::Retranslate()
{
    setWindowTitle(ProgramTitle());
    QApplication::setApplicationDisplayName(ProgramTitle());
    for (const TAdminActionText &a : AdminActionTexts) {
        QAction *action = Action(QString::fromLatin1(a.Name));
        action->setText(Tr(QString::fromUtf8(a.Caption)));
        action->setToolTip(*a.Hint ? Tr(QString::fromUtf8(a.Hint)) : action->text());
    }
    for (size_t i = 0; i < FGroupLabels.size(); ++i)
        FGroupLabels[i]->setText(Tr(QString::fromUtf8(AdminGroupCaptions[i])));
    UpdateLanguageActions();
}

void TfmMain::UpdateLanguageActions()
{
    QAction *ru = Action(QStringLiteral("actLangRU"));
    QAction *ua = Action(QStringLiteral("actLangUA"));
    const bool isRu = CurrentLanguage() == QLatin1String("ru");
    // The chosen language shows a tick, the other an empty place of its size.
    const QIcon on = style()->standardIcon(QStyle::SP_DialogApplyButton);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    const QIcon off(blank);
    ru->setCheckable(true);
    ua->setCheckable(true);
    ru->setChecked(isRu);
    ua->setChecked(!isRu);
    ru->setIcon(isRu ? on : off);
    ua->setIcon(isRu ? off : on);
}

void TfmMain::showEvent(QShowEvent *event)
{
    setWindowTitle(ProgramTitle());
    QMainWindow::showEvent(event);
}

void TfmMain::BringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TfmMain::ShowConnectionSettings()
{
    QString user = FCore.G.DbUser;
    QString password = FCore.G.DbPassword;
    QString port = FCore.G.DbPort;
    TProxyParams proxy = FCore.Proxy;
    if (!EditConnectionSettings(this, user, password, proxy, port))
        return;
    TAdminBusy busy;
    FCore.ApplyConnectionSettings(user, password, port, proxy);
}

void TfmMain::OnViewerLink(const QUrl &url)
{
    Q_UNUSED(url);
}
