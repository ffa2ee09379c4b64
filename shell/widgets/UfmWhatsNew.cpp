/*
 * Picks an HTML notes file, shows it in a modal dialog and, once the dialog closes, renames the
 * file if the user ticked the box. ShowWhatsNew drives the whole path: it derives both file names,
 * builds the dialog on the stack, decodes the file into its viewer and reads the box after exec
 * returns. The dialog handles links and printing and leaves the files alone. Printing goes through
 * one process-wide function that can be replaced.
 */
#include "UfmWhatsNew.h"

#include "Translation.h"
#include "UClassLogFile.h"
#include "UConstStr.h"
#include "UShellLinks.h"
#include "UserFile.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// A local static is built on first use, so SetPrinter works even from another file's static
// initialiser. The reference lets one accessor both read and replace the function; empty means a
// real printer.
std::function<void(QTextDocument &)> &Printer()
{
    static std::function<void(QTextDocument &)> printer;
    return printer;
}

void PrintDocument(QTextDocument &document)
{
    if (Printer()) {
        Printer()(document);
        return;
    }
    QPrinter printer;
    // Only an upper bound, since Qt cuts the range to the real page count: 3 pages print as 3, 150
    // stop after page 100.
    printer.setFromTo(1, 100);
    printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    document.print(&printer);
}

// Keeps the folder and swaps only the last suffix: "Help/Add/wtn.htm" gives "Help/Add/wtn.old",
// and "a.b.htm" would give "a.b.old".
QString OldName(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".old"));
}

} // namespace

TfmWhatsNew::TfmWhatsNew(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmWhatsNew"));
    setWindowTitle(Tr(QStringLiteral("Что нового")));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(812);
    resize(812, 600);

    viewer = new QTextBrowser(this);
    viewer->setObjectName(QStringLiteral("viewer"));
    // Otherwise the browser would try to load a clicked link as its next document; now a click
    // only raises anchorClicked.
    viewer->setOpenLinks(false);
    QFont font(QStringLiteral("Times New Roman"));
    viewer->document()->setDefaultFont(font);
    // Must come before setHtml: a default style sheet has no effect on text already in the
    // document.
    viewer->document()->setDefaultStyleSheet(QStringLiteral("a { text-decoration: none; }"));
    // Web and e-mail links go to the desktop; the viewer keeps anchors of
    // its own page.
    connect(viewer, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        const QString link = url.toString();
        if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
            link.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
            OpenWebLink(link, true);
            return;
        }
        // "#part" has a fragment and no path, so it scrolls; "other.htm#part" has a path and is
        // ignored.
        if (!url.fragment().isEmpty() && url.path().isEmpty())
            viewer->scrollToAnchor(url.fragment());
    });

    chDel = new QCheckBox(Tr(QStringLiteral("Больше не показывать это окно")), this);
    chDel->setObjectName(QStringLiteral("chDel"));
    BitBtn1 = new QPushButton(Tr(QStringLiteral("Печать")), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(Tr(QStringLiteral("Выход")), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chDel);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(viewer, 1);
    layout->addLayout(bottom);
}

// Holds for the whole process, including dialogs already open; an empty function brings the real
// printer back.
void TfmWhatsNew::SetPrinter(std::function<void(QTextDocument &document)> printer)
{
    Printer() = std::move(printer);
}

void TfmWhatsNew::BitBtn1Click()
{
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите распечатать \"Что нового\" ?")), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    PrintDocument(*viewer->document());
}

// Builds the name without checking that the file exists. The fallback is the folder of the
// executable, not the working directory.
QString WhatsNewFileName(const QString &programFolder)
{
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    return QDir(folder).filePath(QStringLiteral("Help/Add/wtn.htm"));
}

// Blocks until the window is closed. New notes are shown in both modes; without them a login call
// returns silently, while a call on demand tries the old notes and then explains.
void ShowWhatsNew(QWidget *owner, bool Always, const QString &programFolder)
{
    const QString newNotes = WhatsNewFileName(programFolder);
    const QString oldNotes = OldName(newNotes);
    QString shown = newNotes;
    if (!QFileInfo::exists(newNotes)) {
        if (!Always)
            return;
        shown = oldNotes;
        if (!QFileInfo::exists(shown)) {
            // Asked for by the user: say why nothing opens.
            QVMessageBox(Tr(QStringLiteral("Описание изменений этой версии не найдено.")) + QLatin1Char('\n') +
                             QDir::toNativeSeparators(newNotes),
                         ProgramName, MB_ICONINFORMATION);
            return;
        }
    }
    try {
        TfmWhatsNew form(owner);
        QFile file(shown);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // setHtml receives bare text with no address, so relative images in the notes are
            // found only through this folder.
            form.viewer->setSearchPaths({QFileInfo(shown).absolutePath()});
            // The encoding comes from a byte order mark or the charset named in the HTML; a
            // charset the converter does not support falls back to UTF-8.
            QStringDecoder decoder(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
            form.viewer->setHtml(decoder.decode(bytes));
        }
        // A box hidden on demand stays unticked, so that mode never renames anything.
        form.chDel->setVisible(!Always);
        form.exec();
        if (form.chDel->isChecked()) {
            // The notes read take the name that marks them read, in place of
            // the ones read before, in one step.
            QString reason;
            // The notes may have gone while the window was open, hence the second check. A failed
            // rename is only logged; the file keeps its name and the next login shows it again.
            if (QFileInfo::exists(newNotes) && !RenameUserFile(newNotes, oldNotes, reason))
                LogFile->Write(QStringLiteral("ShowWhatsNew: ") + newNotes + QStringLiteral(" not moved: ") + reason);
        }
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("ShowWhatsNew: ") + QString::fromUtf8(e.what()));
    }
}
