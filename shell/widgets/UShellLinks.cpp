/*
 * Checks a link first as a web address and then, where allowed, as a mailto address, and passes it
 * to the bound opener or else to the desktop.
 */
#include "UShellLinks.h"

#include "UXMLNews.h"

#include <QDesktopServices>

namespace {

std::function<void(const QUrl &)> &Opener()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

} // namespace

bool OpenWebLink(const QString &link, bool allowMail)
{
    QUrl url;
    if (const auto web = SafeWebLink(link)) {
        url = QUrl(*web);
    } else {
        const QUrl mail(link.trimmed(), QUrl::StrictMode);
        // An address without a path, such as "mailto:?subject=x", names no recipient and is
        // refused.
        if (!allowMail || !mail.isValid() || mail.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 ||
            mail.path().isEmpty())
            return false;
        url = mail;
    }
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void SetWebLinkOpener(std::function<void(const QUrl &url)> opener) { Opener() = std::move(opener); }
