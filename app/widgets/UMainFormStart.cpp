/*
 * Fills the start page and the menus that change at run time, switches the interface and database
 * languages, and drives the status line and progress bar. LoadStartTabs builds the tabs and
 * StartTab draws the chosen one; news arrives later through OnExistRssNews, which adds its tab and
 * redraws the page. The menu loaders reuse ready-made actions: a spare one is hidden and its data
 * set to -1. Most of the content comes from CurUser(), FNews and Language, so a change to one of
 * these shows only after the matching loader has run again.
 */
#include "UMainForm.h"
#include "UMainFormPrivate.h"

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

namespace {

// The start tab types.
constexpr int StartTabRecent = 1;
// Kept as tab data, because position does not identify a tab: without recent projects the news tab
// stands first. A tab without data reads as 0, which matches neither type.
constexpr int StartTabNews = 2;

} // namespace

// ---------------------------------------------------------------------------
// Start screen and run-time menus.

void TMainForm::ShowStartScreen()
{
    const bool on = CurUser().fl_ShowStartScreen;
    if (on)
        LoadStartTabs();
    panStartTop->setVisible(on);
    panStart->setVisible(on);
    // The window area gives way to the start page only while no child window is open.
    FMdi->setVisible(!on || !Children().isEmpty());
    btnActivePan1->setVisible(!on);
    btnActivePan3->setVisible(!on);
    // Without the blocker, setting the box from here would emit the same signals as a click by the
    // user.
    const QSignalBlocker block(chkNeverShow);
    chkNeverShow->setChecked(!on);
    btnHideStart->setVisible(chkNeverShow->isChecked());
}

// Leaves the user's setting alone. The activation buttons are hidden as well, so
// StartScreenShowing returns false afterwards whatever the setting is.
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
    // With the setting off, the activation button stands in for the page. isVisibleTo disregards
    // whether the main window itself is shown, so the answer also holds while that window is
    // hidden.
    const bool on = CurUser().fl_ShowStartScreen;
    return (on && panStart->isVisibleTo(const_cast<TMainForm *>(this)))
        || (!on && btnActivePan1->isVisibleTo(const_cast<TMainForm *>(this)));
}

void TMainForm::LoadStartTabs()
{
    // Removing and adding tabs moves the current index. With signals blocked the page is not drawn
    // for half-built tabs, and StartTab(0) below has to draw it explicitly.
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
        // With no tab left nothing else would replace the old page.
        wbProjList->clear();
    }
}

void TMainForm::StartTab(int index)
{
    // A tab bar without tabs reports index -1.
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
    // The list is read afresh only when both databases are connected; otherwise the one in memory
    // is shown.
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
    // Handled ahead of the news test below, so a version text is announced even when there is no
    // news to show.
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
        // An index past the end appends: with a recent tab the news lands at 1, in an empty bar at
        // 0. Hence the returned index is used for the tab data.
        const int at = tc_StartWeb->insertTab(1, T("Новости"));
        tc_StartWeb->setTabData(at, StartTabNews);
    }
    // Whichever tab is current is redrawn, since the recent projects page carries news blocks too.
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
    // The last 36 characters are the length of a hyphenated GUID without braces. A 40-character
    // address loses its first 4; an empty one is ignored by OpenProject.
    OpenProject(address.right(36));
}

void TMainForm::LoadFavoritesSborniki(const QStringList &favorites)
{
    // Clearing all entries first keeps favourites of the previous list or user from remaining when
    // the new list is shorter.
    for (QAction *e : FFavoriteEntries) {
        e->setData(-1);
        e->setVisible(false);
        // The idle pass sets the entries' states again from what they hold now.
        FApplied.remove(e->objectName());
    }
    const QList<TFavoriteEntry> entries = FavoriteEntries(favorites, Language);
    for (int i = 0; i < entries.size() && i < FFavoriteEntries.size(); ++i) {
        // The tag picks the slot if it fits, otherwise the loop position does: with 10 slots, tag
        // 3 takes slot 3, while tag 12 met at i = 2 takes slot 2.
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
        // The data is the document's index plus 100, so the third document gets 102. Documents
        // beyond the number of entries are not shown.
        e->setData(used ? 100 + i : -1);
        // Only the last extension is dropped: norms.v2.pdf reads norms.v2.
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
        // Only projects open in a window become checkable and ticked.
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
    // At most the first 10 child windows are examined. The entry counter advances only on a match,
    // so if windows 0 and 3 qualify they take entries 0 and 1, without a gap.
    for (int i = 0; i < children.size() && i < 10 && used < entries.size(); ++i) {
        TMDIChild *c = children[i];
        if (c->Kind() != TMDIChildKind::Project || (c->ActivePage() != pgSmeta2P && c->ActivePage() != pgObserve))
            continue;
        QAction *e = entries[used++];
        e->setText(RatesTargetCaption(c->TargetCaption(), withPrefix));
        // The window's address is stored as decimal text. It does not keep the window alive, so
        // the entries reflect the open windows only as of this call.
        e->setProperty("window", QString::number(reinterpret_cast<quintptr>(c)));
        e->setData(0);
        e->setVisible(true);
    }
}

void TMainForm::SetLangInterface(const QString &code)
{
    // The language must change first, as the steps below fetch their texts in it. Tab captions are
    // translated when added, so a visible start page needs its tabs rebuilt.
    UseLanguage(code);
    Retranslate();
    LoadHelpFolder();
    if (panStart->isVisible())
        LoadStartTabs();
    for (TMDIChild *c : Children())
        c->RetranslateLang();
    actRussian->setChecked(code == QStringLiteral("ru"));
    // Any code other than "ru" ticks Ukrainian.
    actUkrainian->setChecked(code != QStringLiteral("ru"));
}

void TMainForm::SetLangNormBase(int n)
{
    // Brings any number to 0 or 1: 3 gives 1, 4 gives 0. Adding 2 handles negatives, as -1 % 2 is
    // -1 in C++ and would match neither language; here it becomes 1.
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
    // -1 means the active window is not a project, which leaves the project indicator empty.
    const int lang = a && a->Kind() == TMDIChildKind::Project ? a->ProjectLangPrn() : -1;
    img_LangProj->setText(lang >= 0 ? T("Проект") + QLatin1Char(' ') + langText(lang) : QString());
}

void TMainForm::SetStatusString(const QString &text)
{
    state_text->setText(text);
    // Lets the new text be painted during a long job. User input is held back so that no click
    // starts another command inside it, but timers and other events still run.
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
    // setRange keeps an old value that fits the new range, so the bar is put back to 0 explicitly.
    State_Progress->setValue(0);
    State_Progress->setTextVisible(true);
    State_Progress->show();
}

void TMainForm::MakeProgressStepRZ()
{
    if (State_Progress->value() < State_Progress->maximum())
        State_Progress->setValue(State_Progress->value() + 1);
}

void TMainForm::KeepChangedWorkForRecovery()
{
    int kept = 0;
    for (TMDIChild *child : Children())
        if (child->KeepSnapshotForRecovery())
            ++kept;
    // Written even when the count is 0.
    LogFile->Write(QStringLiteral("Завершение работы: файлов восстановления записано: %1").arg(kept));
}

void TMainForm::func_progress(const QString &text, int count, int position)
{
    // "@" keeps the text already shown.
    if (text != QStringLiteral("@"))
        state_text->setText(text);
    // A negative count extends the range: -5 on a maximum of 20 gives 25. 65535 leaves the range
    // alone, and 0 clears the text and hides the bar. This precedes the position, which is limited
    // by the new maximum.
    if (count < 0)
        State_Progress->setMaximum(State_Progress->maximum() + (-count));
    else if (count != 65535)
        SetProgressRz(count);
    // A negative position is a step forward: -3 at 18 of 20 would reach 21 and is cut to 20. The
    // cut matters because QProgressBar ignores a value outside its range.
    if (position < 0)
        State_Progress->setValue(std::min(State_Progress->maximum(), State_Progress->value() - position));
    else
        State_Progress->setValue(std::min(State_Progress->maximum(), position));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The bar moved: a job is under way, and the program's end (which this
    // pass of events may have brought) ends it here. A text, a range, or a
    // call without a text (the end of a job's display, which destructors
    // make as a job ends) stops nothing.
    if (!text.isEmpty() && (position != 0 || count < 0))
        JobStopPoint();
}
