/*
 * Shows the about window, whose HTML view switches between two pages built in code. The links in
 * the pages drive it: a click reaches OnLink, which either changes the page or passes an outside
 * address to the desktop. A replacement for the desktop call is kept in one function object shared
 * by all windows of the process. The constructor prepares the view, its picture and its link
 * handling before it shows the first page.
 */
#include "UfmListDilers.h"

#include "Translation.h"
#include "UAdminHelpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace {

// The maker's notice as the program stores it (scrambled).
const char AboutMakerRu[] = "\xa1\x83\x3f\x0f\x1c\x78\x77\xf2\xef\xa3\x57\xa3\x04\xb3\x67\xce\x40\xae\x76\xbe\x9f\xb8"
                            "\xf2\xed\xe5\x83\xdd";
const char AboutMakerUa[] = "\xa1\xbb\x3f\x0f\xdd\x78\xf6\xe8\xd5\xe8\x01\x2d\xd9\xb0\x10\xab\x9d\xaf\xe7\x2e\xbc\x7b"
                            "\x79\xe0\x77";

// The function-local static is created on first use and outlives the windows, so an opener set
// once stays in force for later ones.
std::function<void(const QUrl &)> &AboutLinkOpener()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

// Translated texts are escaped before they join the markup, so a "<" or "&" in a translation is
// shown as a character. The link target "partners" is a word that OnLink compares, not a real
// address.
QString AboutSupportPage()
{
    return QStringLiteral("<html><body><p align=center><img src=\"icon.bmp\"></p>") + QStringLiteral("<p><b>")
         + Tr(QStringLiteral("Администратор Борвина")).toHtmlEscaped() + QStringLiteral("</b></p><p>")
         + Tr(QStringLiteral("Пользователи, группы и их права, базы данных, служба и расписание обслуживания баз "
                             "данных сервера Борвина."))
               .toHtmlEscaped()
         + QStringLiteral("</p><p>")
         + Tr(QStringLiteral("Консультации по работе программы предоставляет служба поддержки в рабочие дни с "
                             "9:00 до 18:00: "))
               .toHtmlEscaped()
         + QStringLiteral("<a href=\"mailto:support@borvina.example\">support@borvina.example</a></p><p><a "
                          "href=\"partners\">")
         + Tr(QStringLiteral("Партнеры")).toHtmlEscaped() + QStringLiteral("</a></p></body></html>");
}

// Its "support" link leads back through OnLink in the same way.
QString AboutPartnersPage()
{
    return QStringLiteral("<html><body><p><b>") + Tr(QStringLiteral("Партнеры")).toHtmlEscaped()
         + QStringLiteral("</b></p><table border=1 cellspacing=0 cellpadding=3><tr><td>")
         + Tr(QStringLiteral("Служба поддержки Борвина")).toHtmlEscaped() + QStringLiteral("</td><td>")
         + QStringLiteral("<a href=\"mailto:support@borvina.example\">support@borvina.example</a><br>"
                          "<a href=\"http://borvina.example\">http://borvina.example</a>")
         + QStringLiteral("</td></tr></table><p><a href=\"support\">") + Tr(QStringLiteral("Назад")).toHtmlEscaped()
         + QStringLiteral("</a></p></body></html>");
}

} // namespace

TfmListDilers::TfmListDilers(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmListDilers"));
    setWindowTitle(Tr(QStringLiteral("О программе")));
    resize(560, 460);
    viewer = new QTextBrowser(this);
    viewer->setObjectName(QStringLiteral("viewer"));
    // Keeps the view from loading a clicked target itself; it would look for a document called
    // "partners". The click still arrives as anchorClicked.
    viewer->setOpenLinks(false);
    viewer->document()->setDefaultFont(QFont(QStringLiteral("Verdana"), 10));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    // The name must equal the image source in the support page, and the picture is registered
    // before that page is first set.
    viewer->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("icon.bmp")),
                                    icon.pixmap(32, 32).toImage());
    connect(viewer, &QTextBrowser::anchorClicked, this, &TfmListDilers::OnLink);
    // BORVINA_VERSION has to be a string literal, since QStringLiteral accepts nothing else.
    lbName = new QLabel(Tr(QStringLiteral("Администратор Борвина")) + QStringLiteral(", ")
                            + Tr(QStringLiteral("версия")) + QLatin1Char(' ') + QStringLiteral(BORVINA_VERSION),
                        this);
    lbName->setObjectName(QStringLiteral("lbName"));
    // The lengths are given explicitly, less one for the closing zero of each array, so the byte
    // strings are not measured by searching for a zero.
    lbMaker = new QLabel(UnscrambleText(QByteArray(AboutMakerRu, sizeof AboutMakerRu - 1),
                                        QByteArray(AboutMakerUa, sizeof AboutMakerUa - 1)),
                         this);
    lbMaker->setObjectName(QStringLiteral("lbMaker"));
    auto *exit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    exit->setObjectName(QStringLiteral("btnExit"));
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    auto *labels = new QVBoxLayout;
    labels->addWidget(lbName);
    labels->addWidget(lbMaker);
    bottom->addLayout(labels, 1);
    bottom->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(viewer, 1);
    layout->addLayout(bottom);
    ShowPage(QStringLiteral("support"));
}

void TfmListDilers::ShowPage(const QString &page)
{
    // Any name other than "partners" gives the support page, so the view is not left blank by an
    // unknown one.
    viewer->setHtml(page == QLatin1String("partners") ? AboutPartnersPage() : AboutSupportPage());
}

// An empty function restores opening through the desktop.
void TfmListDilers::SetLinkOpener(std::function<void(const QUrl &)> opener) { AboutLinkOpener() = std::move(opener); }

// Outside links are told by their prefix and leave the window's page as it is. Of the rest, the
// two page names switch the page and other targets are ignored.
void TfmListDilers::OnLink(const QUrl &url)
{
    const QString target = url.toString();
    if (target.startsWith(QStringLiteral("http://")) || target.startsWith(QStringLiteral("https://"))
        || target.startsWith(QStringLiteral("mailto:"))) {
        if (AboutLinkOpener())
            AboutLinkOpener()(url);
        else
            QDesktopServices::openUrl(url);
        return;
    }
    if (target == QLatin1String("partners") || target == QLatin1String("support"))
        ShowPage(target);
}

// The window lives on the stack and exec returns when it is closed, so nothing remains to be
// freed.
void ShowAboutWindow(QWidget *owner)
{
    TfmListDilers form(owner);
    form.exec();
}
