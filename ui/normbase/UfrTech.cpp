/*
 * Shows one section of a basis code's technical part in a text browser, with a toolbar to switch
 * sections, open a larger modal copy or pass the code to LoadTechPart. The section buttons,
 * outside callers and the modal window end in TfrTech::LoadTech, which stores the request, asks
 * dmData which sections exist and which document code belongs to the wanted one, and refills the
 * view when that code differs from the last one. The toolbar handlers reuse the stored request, so
 * they act on the latest LoadTech call.
 */
#include "UfrTech.h"

#include "Translation.h"
#include "UConstStr.h"
#include "UPravaOfCurrentUser.h"
#include "ULoadTechPart.h"
#include "UdmData.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"

#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const char *SectionCaption(int section)
{
    switch (section) {
    case 10: return "Общие указания";
    case 20: return "Глава";
    case 30: return "Таблица";
    case 40: return "Виды работ";
    // Section 50 is served by the default branch, so an unknown number would get this caption too.
    default: return "Примечания к таблице";
    }
}

bool IsSection(int s) { return s == 10 || s == 20 || s == 30 || s == 40 || s == 50; }

// A view that shows local content only: links to other places stay unopened.
class TTechBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
};

} // namespace

void LoadHtml2(QTextBrowser *view, const QString &html)
{
    try {
        // The check sits inside the try block, so a missing view is reported under the same
        // caption line as a failing setHtml.
        if (!view)
            throw std::runtime_error("no view");
        view->setHtml(html);
    } catch (const std::exception &e) {
        throw std::runtime_error((Tr(QStringLiteral("Ошибка при загрузке html")) + QLatin1Char('\n')
                                  + QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

TfrTech::TfrTech(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frTech"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tbTech = new QToolBar(this);
    tbTech->setObjectName(QStringLiteral("tbTech"));
    tbTech->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actExpand = tbTech->addAction(Tr(QStringLiteral("Развернуть")));
    actExpand->setObjectName(QStringLiteral("actExpand"));
    actWord = tbTech->addAction(Tr(QStringLiteral("Открыть MS Word")));
    actWord->setObjectName(QStringLiteral("actWord"));
    tbTech->addSeparator();
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < 5; ++i) {
        const int section = TechSections[i];
        QAction *a = tbTech->addAction(Tr(QString::fromUtf8(SectionCaption(section))));
        a->setObjectName(QStringLiteral("btnTech%1").arg(section));
        a->setCheckable(true);
        a->setData(section);
        group->addAction(a);
        FSections[i] = a;
        // The click repeats the last request with another section. Errors end in a message box
        // here, because an exception must not leave a handler run by Qt's event loop.
        connect(a, &QAction::triggered, this, [this, section] {
            try {
                LoadTech(FCurrentObosnov, FCurrentVidIz, section);
            } catch (const std::exception &e) {
                QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_ICONERROR);
            }
        });
    }
    // TechSections begins with 10, the initial FCurrentType, so button and state agree before the
    // first load.
    FSections[0]->setChecked(true);
    actSave = tbTech->addAction(Tr(QStringLiteral("Сохранить файл в техчасть")));
    actSave->setObjectName(QStringLiteral("actSaveTch"));
    actSave->setVisible(flDevelMode && PravaOfCurrentUser.CanEditNb);
    layout->addWidget(tbTech);
    wbTech = new TTechBrowser(this);
    wbTech->setObjectName(QStringLiteral("wbTech"));
    wbTech->setOpenLinks(false);
    layout->addWidget(wbTech, 1);

    // The modal window has a frame of its own and starts at the section shown here. If its load
    // fails, the window is not opened.
    connect(actExpand, &QAction::triggered, this, [this] {
        TfmTech window(nullptr);
        window.resize(900, 700);
        try {
            window.LoadTech(FCurrentObosnov, FCurrentVidIz, FCurrentType);
        } catch (const std::exception &e) {
            QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_ICONERROR);
            return;
        }
        window.exec();
    });
    connect(actWord, &QAction::triggered, this, [this] {
        QString error;
        // A false result with an empty error text stays silent.
        if (!LoadTechPart(FCurrentObosnov, error) && !error.isEmpty())
            QVMessageBox(Tr(error), ProgramName, MB_ICONERROR);
    });
}

// Finds a button by the section number kept in its data; null for a number outside TechSections.
// LoadTech uses the result for 40 without a check, so 40 has to stay in that list.
QAction *TfrTech::SectionAction(int section) const
{
    for (QAction *a : FSections)
        if (a->data().toInt() == section)
            return a;
    return nullptr;
}

void TfrTech::LoadTech(const QString &obosnov, TVidIzisk vidIz, int section)
{
    SectionAction(40)->setText(Tr(vidIz != viNone ? QStringLiteral("Характеристика категорий сложности")
                                                   : QStringLiteral("Виды работ")));
    FCurrentVidIz = vidIz;
    FCurrentObosnov = obosnov;
    if (IsSection(section))
        FCurrentType = section;
    if (QAction *a = SectionAction(FCurrentType))
        a->setChecked(true);
    QStringList available;
    // -1 stands for no document. Without a connection or a basis code it leads to the hint text
    // below, and the empty list gives the five buttons the cancel icon.
    int code = -1;
    if (dmData && dmData->DB.Connected() && !obosnov.isEmpty()) {
        dmData->GetTechPathAvailableTypes(obosnov, &available);
        code = dmData->GetTechPathCode(obosnov, FCurrentType);
    }
    const QIcon yes = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon no = style()->standardIcon(QStyle::SP_DialogCancelButton);
    for (QAction *a : FSections) {
        const bool has = available.contains(QString::number(a->data().toInt()));
        a->setIcon(has ? yes : no);
        a->setProperty("available", has);
    }
    actSave->setVisible(flDevelMode && PravaOfCurrentUser.CanEditNb);
    // The icons are refreshed even when the document code is unchanged. Returning here leaves the
    // view as it is, with the reader's scroll position.
    if (code == FCurrentTchCode)
        return;
    FCurrentTchCode = code;
    bool fileMode = false;
    const QString html = code >= 0 && dmData ? dmData->GetTechPathHtmlFile(code, fileMode) : QString();
    ++FLoadCount;
    if (html.isEmpty()) {
        LoadHtml2(wbTech, QStringLiteral("<html><head></head><body>")
                              + Tr(QStringLiteral("Чтобы просмотреть техчасть нажмите \"Открыть в MS WORD\""))
                              + QStringLiteral("</body></html>"));
        return;
    }
    // Qt stacks override cursors, so this call needs exactly one restore on either way out.
    // Without the one in the catch block a failed load would leave the wait cursor on the whole
    // application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (fileMode) {
            // The file keeps the document's Windows-1251 bytes; its pictures
            // are found beside it.
            QFile file(html);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            wbTech->document()->setBaseUrl(QUrl::fromLocalFile(html));
            LoadHtml2(wbTech, FromWin1251(file.readAll()));
        } else {
            LoadHtml2(wbTech, html);
        }
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

TfmTech::TfmTech(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTech"));
    setWindowTitle(Tr(QStringLiteral("Техническая часть")));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    fr = new TfrTech(this);
    // With this button hidden the window cannot open a further copy of itself.
    fr->ExpandAction()->setVisible(false);
    layout->addWidget(fr);
}
