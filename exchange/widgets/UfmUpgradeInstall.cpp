/*
 * Shows update packages as an HTML page and drives their installation. The window does no
 * installing itself: btnInstallClick fills a set of callbacks and database pointers, and
 * RunUpgradeInstall calls back for status, progress, section restores and the index rebuild. These
 * callbacks pump the event loop, so FRunning blocks a second start and closing while a run is on.
 * FClosing records that closing has been agreed, so the question about mandatory packages is not
 * repeated, and FCloseFlag tells the caller that the program must end. The free functions at the
 * end build the package list and keep it alive for as long as the window uses it.
 */
#include "UfmUpgradeInstall.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassBorvinaUpdate.h"
#include "UClassLogFile.h"
#include "UConstStr.h"
#include "UUpgradeInstall.h"
#include "UdmData.h"
#include "UfmBaseArchive.h"
#include "UfmDBIndex.h"
#include "UserFile.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The literals are UTF-8 bytes, so they are decoded before the translation lookup.
QString InstallText(const char *text) { return Tr(QString::fromUtf8(text)); }

template <class T>
T *InstallNamed(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The four pictures of the page: an empty box, a grey tick (pending), a
// tick (installed now), a green tick (installed before).
QImage InstallPicture(int index)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    if (index > 0) {
        // Index 1 gives the light grey tick, 2 the near-black one and 3 the green one; index 0
        // skips this block and leaves the empty box.
        const QColor tick = index == 1 ? QColor(0xA0, 0xA0, 0xA0) : index == 2 ? QColor(0x20, 0x20, 0x20) : QColor(0x10, 0x90, 0x30);
        p.setPen(QPen(tick, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF points[3] = {{4, 8.5}, {7, 11.5}, {12.5, 4.5}};
        p.drawPolyline(points, 3);
    }
    return image;
}

// The page's view: its pictures come from the window, not from files.
class TUpgradePage : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override
    {
        // Only images are answered here; other resource types keep the browser's own loading.
        if (type != QTextDocument::ImageResource)
            return QTextBrowser::loadResource(type, name);
        static const QStringList names = {QStringLiteral("uncheck.bmp"), QStringLiteral("checkedGray.bmp"),
                                          QStringLiteral("checked.bmp"), QStringLiteral("checkedExist.bmp")};
        // The position in the list is the picture index, so "checked.bmp" gives 2. An unknown name
        // gives -1, which is raised to 0 and draws the empty box.
        return InstallPicture(std::max<int>(0, int(names.indexOf(name.toString()))));
    }
};

} // namespace

TfmUpgradeInstall::TfmUpgradeInstall(QWidget *owner, int mode, TCollBorvinaUpdate *list, TIBSQL *ini)
    : QDialog(owner), FCollUpg(list), FIni(ini), FMode(mode)
{
    setObjectName(QStringLiteral("fmUpgradeInstall"));
    setWindowTitle(InstallText("Установка обновления"));
    auto *root = new QVBoxLayout(this);
    HTMLViewer1 = InstallNamed(new TUpgradePage(this), "HTMLViewer1");
    // Clicking a link must not make the browser leave the generated page.
    HTMLViewer1->setOpenLinks(false);
    root->addWidget(HTMLViewer1, 1);
    pan_progress = InstallNamed(new QWidget(this), "pan_progress");
    pan_progress->setMinimumHeight(0);
    root->addWidget(pan_progress);
    pan_status = InstallNamed(new QWidget(this), "pan_status");
    auto *status = new QVBoxLayout(pan_status);
    lb_status = InstallNamed(new QLabel(pan_status), "lb_status");
    pbar = InstallNamed(new QProgressBar(pan_status), "pbar");
    status->addWidget(lb_status);
    status->addWidget(pbar);
    pan_status->setVisible(false);
    root->addWidget(pan_status);
    auto *buttons = new QHBoxLayout;
    btnInstall = InstallNamed(new QPushButton(InstallText("Установить"), this), "btnInstall");
    btnClose = InstallNamed(new QPushButton(InstallText("Выход"), this), "btnClose");
    buttons->addStretch();
    buttons->addWidget(btnInstall);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    resize(640, 520);
    // In the listing mode the install button is hidden, and btnInstallClick also refuses any mode
    // but 0.
    if (FMode == 1) {
        btnInstall->setVisible(false);
        setWindowTitle(InstallText("Список установленных обновлений"));
    }
    connect(btnInstall, &QPushButton::clicked, this, [this] { btnInstallClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    ErrorFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The dialogs sit behind replaceable functions, so a caller can set its own after
    // construction.
    AskErrorFile = [](QWidget *owner, const QString &suggested) {
        return QFileDialog::getSaveFileName(owner, QString(), suggested,
                                            InstallText("Текстовый файл") + QStringLiteral(" (*.txt);;") +
                                                InstallText("Все файлы") + QStringLiteral(" (*)"));
    };
    OpenFile = [](const QString &file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    // Comes last because it writes to the viewer and pumps events, which needs the widgets and
    // connections in place.
    LoadListUpgrade();
}

QString TfmUpgradeInstall::PageHtml() const
{
    const QString title = CurrentLanguage() == u"uk" ? QStringLiteral("Ольвента - Борвіна") : QStringLiteral("Ольвента - БОРВИНА");
    QString html = QStringLiteral("<html><body><p align=\"center\"><font face=\"Arial\" color=\"#00848F\">"
                                  "<font size=\"4\">%1<br></font><font size=\"3\">%2<br><b>\"%3\"</b><br>%4 %5"
                                  "</font></font></p>")
                       .arg(InstallText("Обновление"), InstallText("Программного комплекса"), title,
                            InstallText("версия"), UpdateProgramVersion);
    // The two flags passed to the list are both false for the installing mode and both true for
    // the listing mode. Without a list the page is just the heading.
    if (FCollUpg)
        html += FMode == 0 ? FCollUpg->GetHtmlListUpgrades(false, false) : FCollUpg->GetHtmlListUpgrades(true, true);
    return html + QStringLiteral("</body></html>");
}

void TfmUpgradeInstall::LoadListUpgrade()
{
    HTMLViewer1->setHtml(PageHtml());
    // Lets the new page be painted at once, as an installation keeps this thread busy.
    QApplication::processEvents();
}

void TfmUpgradeInstall::SetStatus(const QString &text)
{
    lb_status->setText(text);
    pan_status->setVisible(!text.isEmpty() || pbar->maximum() > 0);
    QApplication::processEvents();
}

void TfmUpgradeInstall::btnInstallClick()
{
    // Events are pumped during a run, so a second call can arrive before the first has ended;
    // FRunning turns it away.
    if (FRunning || !FCollUpg || FMode != 0)
        return;
    FRunning = true;
    btnClose->setEnabled(false);
    btnInstall->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    TUpgradeInstallLinks links;
    // The pointers refer to the data module's own statement objects, which are borrowed for the
    // run. The projects one is set only while that database is connected and otherwise keeps its
    // default.
    if (dmData) {
        links.Migration.Ndi = &dmData->sqNdi;
        links.Migration.Ndi2 = &dmData->sqNdi2;
        if (dmData->DBProj.Connected())
            links.Proj = &dmData->sqProj;
        links.Migration.ReloadWorkKinds = dmData->Links.LoadProcentNames;
        links.Migration.ReloadConstElements = dmData->Links.LoadConstElNames;
        links.ReconnectNorm = [] { return dmData->TryReconnectToNormDB(); };
    }
    links.Migration.Ini = FIni;
    // InstallPendingUpdates sets the folder; if it is empty, the folder of the running executable
    // is used.
    links.Migration.ProgramFolder = ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder;
    links.Status = [this](const QString &text) {
        SetStatus(text);
        // The pause is tied to this exact translated text, so the comparison fails if the
        // installer's wording and this one differ. SetStatus has already pumped events, so the
        // text can appear before the thread sleeps.
        if (text == InstallText("Загрузка данных обновления") && LoadPauseMs > 0)
            QThread::msleep(ulong(LoadPauseMs));
    };
    links.ProgressReset = [this](int maximum) {
        // The maximum is kept at 1 or more, because QProgressBar treats the range 0 to 0 as a busy
        // indicator without steps.
        pbar->setRange(0, std::max(maximum, 1));
        pbar->setValue(0);
        pan_status->setVisible(true);
    };
    links.ProgressStep = [this] {
        pbar->setValue(pbar->value() + 1);
        QApplication::processEvents();
    };
    links.RestoreSection = [this](TMemoryStream &section, TIBTransaction &into, QString &reason) {
        // The status lines make way for the archive dialog, and the panel gets 260 pixels of
        // height to hold it; the height goes back to 0 after the restore.
        pan_status->setVisible(false);
        pan_progress->setMinimumHeight(260);
        // Inside the panel while the window is shown; else a window of its
        // own. The run tells a failure, with the package's name.
        const bool ok = LoadArchive(section, pan_progress->isVisible() ? pan_progress : nullptr, &into, &reason);
        pan_progress->setMinimumHeight(0);
        return ok;
    };
    links.RebuildSearchNames = [this] {
        // A replacement function wins over the built-in unattended rebuild. A false result is
        // explained to the user here and then returned to the run.
        const bool done = RebuildSearchNames ? RebuildSearchNames() : Srv_DBIndexMake();
        if (!done)
            QVMessageBox(InstallText("Индексация нормативной базы является обязательной") + QLatin1Char('\n') +
                             InstallText("Программа будет закрыта"),
                         ProgramName, MB_ICONINFORMATION);
        return done;
    };
    links.ShowError = [](const QString &error) { QVMessageBox(error, ProgramName, MB_ICONERROR); };
    // Redrawing after each finished package lets its picture change while the others are still
    // being installed.
    links.PackageDone = [this] { LoadListUpgrade(); };

    // Packages the listing refused were reported by the update check.
    TUpgradeRunResult run;
    try {
        run = RunUpgradeInstall(*FCollUpg, links);
    } catch (const std::exception &e) {
        // Something outside any package (a lost database): logged and
        // listed; what was installed stays installed.
        LogFile->Write(QStringLiteral("Update installation: ") + QString::fromUtf8(e.what()));
        run.Errors << QString::fromUtf8(e.what());
        run.ErrorText = QString::fromUtf8(e.what());
    }

    pan_status->setVisible(false);
    // The errors are saved before the page is redrawn and the buttons come back, so the window
    // stays locked while a file name may be asked for.
    if (!run.Errors.isEmpty())
        SaveExceptionsList(run.Errors);
    LoadListUpgrade();
    QApplication::restoreOverrideCursor();
    // Installing can be tried again only if the list still counts packages that are not installed.
    btnInstall->setEnabled(FCollUpg->CountNoneInstallAll() > 0);
    btnClose->setEnabled(true);
    // Cleared before the window may close below, since reject() and closeEvent() refuse while it
    // is set.
    FRunning = false;
    // A stopped rebuild ends the program without asking: the flag is set for the caller, and
    // FClosing makes MayClose() agree if the close passes through it.
    if (run.RebuildStopped) {
        FCloseFlag = 1;
        FClosing = true;
        done(QDialog::Rejected);
        return;
    }
    // Both error fields must be empty for the success message; a caught exception fills both.
    if (run.ErrorText.isEmpty() && run.Errors.isEmpty())
        QVMessageBox(InstallText("Обновление установлено успешно"), ProgramName, MB_ICONINFORMATION);
}

void TfmUpgradeInstall::SaveExceptionsList(const QStringList &errors)
{
    // Cleared first, so a write that fails below does not leave the name of an earlier run's file.
    FLastErrorFile.clear();
    const QString name = UpgradeErrorFileName(QDateTime::currentDateTime());
    // The file goes where it can be made: the documents folder, else where
    // the user chooses while the choice fails, else the temporary folder.
    QString path = QDir(ErrorFolder).filePath(name);
    auto file = std::make_unique<TUserFile>(path);
    bool inTemp = false;
    // An empty folder goes straight to asking, because the bare file name would otherwise be
    // created in the current directory.
    if (ErrorFolder.isEmpty() || !file->Open()) {
        for (;;) {
            const QString chosen = AskErrorFile ? AskErrorFile(this, path) : QString();
            // An empty answer means cancel and switches to the temporary folder. That folder is
            // tried once, whether it opens or not, so the loop ends; a chosen file that cannot be
            // opened brings the question up again.
            inTemp = chosen.isEmpty();
            file = std::make_unique<TUserFile>(inTemp ? QDir(GetTempQVDir()).filePath(name) : chosen);
            if (file->Open() || inTemp)
                break;
        }
    }
    // Named to the user only once every line is in it.
    if (!file->Write((errors.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) || !file->Commit()) {
        // The list stays in the log, and the user learns why the file has
        // not got it.
        LogFile->Write(QStringLiteral("The update error file cannot be written: ") + file->FileName() +
                       QStringLiteral(": ") + file->Reason());
        // Each error becomes its own log entry, so the details survive without the file.
        for (const QString &line : errors)
            LogFile->Write(line);
        QVMessageBox(InstallText("При установке обновления были зафиксированы ошибки") + QLatin1Char('\n') +
                         file->Error(),
                     ProgramName, MB_ICONERROR);
        return;
    }
    path = file->FileName();
    FLastErrorFile = path;
    // A file in the temporary folder is opened for the user rather than announced by path, since
    // the user did not choose that place.
    if (inTemp) {
        if (OpenFile)
            OpenFile(path);
        return;
    }
    QVMessageBox(InstallText("При установке обновления были зафиксированы ошибки") + QLatin1Char('\n') +
                     InstallText("Список ошибок записан в файл") + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                 ProgramName, MB_ICONWARNING);
}

bool TfmUpgradeInstall::MayClose()
{
    // Once closing is agreed, later passes through reject() or closeEvent() get an immediate yes.
    if (FClosing)
        return true;
    // The question is asked only in the installing mode and only while mandatory packages remain;
    // otherwise the window closes and the flag stays 0.
    if (FMode != 0 || !FCollUpg || FCollUpg->CountNoneInstallImp() == 0)
        return true;
    const int answer = QVMessageBox(InstallText("В списке обязательных обновлений есть не установленные!") + QLatin1Char('\n') +
                                        InstallText("При закрытии окна без их установки приложение будет закрыто.") +
                                        QLatin1Char('\n') + InstallText("Вы действительно хотите отменить установку обновлений?"),
                                    ProgramName, MB_YESNO | MB_ICONQUESTION | MB_KEEPYES);
    if (answer != IDYES)
        return false;
    // InstallPendingUpdates turns this flag into its true result, which ends the program.
    FCloseFlag = 1;
    return true;
}

void TfmUpgradeInstall::closeEvent(QCloseEvent *event)
{
    // An ignored event keeps the window open, both during a run and when the user answers no.
    if (FRunning || !MayClose()) {
        event->ignore();
        return;
    }
    // Has to be set before the base handler, because QDialog::closeEvent calls reject() on a
    // visible dialog, and that would ask the question a second time.
    FClosing = true;
    QDialog::closeEvent(event);
}

void TfmUpgradeInstall::reject()
{
    // Esc arrives here without a close event, so the same two checks are made again.
    if (FRunning)
        return;
    if (!FClosing && !MayClose())
        return;
    FClosing = true;
    QDialog::reject();
}

// ---------------------------------------------------------------------------

bool HasPendingUpdates(const QString &folder)
{
    TCollBorvinaUpdate list;
    // The last argument is true in both functions that look for pending packages and false where
    // the installed ones are listed.
    const bool pending = list.LoadNewUpdates(folder, dmData->sqNdi, true);
    // Said here, where every check passes, and nowhere else: a refused
    // package alone in the folder leaves nothing to install.
    const QString refused = list.RefusedText();
    if (!refused.isEmpty())
        QVMessageBox(refused, ProgramName, MB_ICONWARNING);
    return pending;
}

bool InstallPendingUpdates(QWidget *owner, const QString &folder, TIBSQL *ini)
{
    // Declared before the window, so it is destroyed after it; the window keeps a bare pointer to
    // the list.
    TCollBorvinaUpdate list;
    if (!list.LoadNewUpdates(folder, dmData->sqNdi, true))
        return false;
    TfmUpgradeInstall window(owner, 0, &list, ini);
    // The program folder is the parent of the package folder: "C:/App/upgrade" becomes "C:/App".
    window.ProgramFolder = QDir::cleanPath(QDir(folder).absoluteFilePath(QStringLiteral("..")));
    window.exec();
    return window.CloseFlag() == 1;
}

void ShowInstalledUpdates(QWidget *owner, const QString &folder)
{
    TCollBorvinaUpdate list;
    // The result is not needed, because the page of installed packages is shown even when it is
    // empty.
    list.LoadNewUpdates(folder, dmData->sqNdi, false);
    TfmUpgradeInstall window(owner, 1, &list);
    window.exec();
}
