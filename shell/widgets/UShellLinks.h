#pragma once
// Links that the program's HTML views hand to the desktop. Only web
// addresses (http, https) and, where a window allows it, e-mail addresses
// leave the program; every other link stays where it is.

#include <QString>
#include <QUrl>

#include <functional>

// Opens the link with the desktop's handler when it is an http or https
// address (or a mailto: address with `allowMail`); true when it was handed
// on.
bool OpenWebLink(const QString &link, bool allowMail = false);

// The opener behind OpenWebLink (tests record instead of opening); none
// restores the desktop's.
void SetWebLinkOpener(std::function<void(const QUrl &url)> opener);
