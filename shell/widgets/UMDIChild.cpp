/*
 * Ties a document window to the main window: Attached adds its menu entry and announces it,
 * closeEvent reports its end, and the destructor takes the entry away. HandleMessage turns message
 * numbers into virtual calls, so a descendant's override is what runs. While MDIFrame is null,
 * these notices are skipped.
 */
#include "UMDIChild.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>

IMDIFrame *MDIFrame = nullptr;

QString WindowMenuCaption(const QString &caption)
{
    // A caption of 49 characters keeps 48 and becomes 51 long with the dots.
    return caption.size() > 48 ? caption.left(48) + QStringLiteral("...") : caption;
}

TMDIChild::TMDIChild(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("MDIChild"));
}

TMDIChild::~TMDIChild()
{
    if (itm2 && MDIFrame)
        MDIFrame->RemoveWindowEntry(itm2);
    itm2 = nullptr;
}

void TMDIChild::Attached()
{
    // A second call would overwrite itm2, and the destructor could then no longer remove the first
    // entry.
    if (FAttached)
        return;
    FAttached = true;
    if (MDIFrame) {
        itm2 = MDIFrame->InsertWindowEntry(this, WindowMenuCaption(windowTitle()));
        MDIFrame->ChildCreated(this);
    }
}

void TMDIChild::PasteFromBuffer()
{
    PasteSMT(false);
    show();
}

void TMDIChild::RetranslateLang()
{
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &change);
}

void TMDIChild::CopyVidRabot()
{
    if (MDIFrame)
        MDIFrame->SetVidRabotIndicator(true);
}

void TMDIChild::PasteVidRabot()
{
    if (MDIFrame)
        MDIFrame->SetVidRabotIndicator(false);
}

void TMDIChild::HandleMessage(int message)
{
    switch (message) {
    case WM_PASTEFROMBUFFER:
        PasteFromBuffer();
        break;
    case WM_COPYPLUS:
        CopyPlusSMT();
        break;
    case WM_CLEARBUFFER:
        ClearBuffer();
        break;
    case WM_CREATESMETA2P:
        CreateNewSmeta2PProj();
        break;
    case WM_SEARCHFROMBUFFER:
        SearchRascFromBuffer();
        break;
    case WM_RETRANSLATE:
        RetranslateLang();
        break;
    default:
        break;
    }
}

void TMDIChild::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // An ignored event leaves the window open, so nothing is reported.
    if (event->isAccepted() && MDIFrame)
        MDIFrame->ChildClosing(this);
}
