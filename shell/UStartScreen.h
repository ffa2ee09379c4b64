#pragma once
// What the main window's start screen and its run-time menus show, worked
// out without a window: the page of recent projects, the entries of the
// favourite collections and of the help documents, the captions of the
// open estimates that can take rates; and the backup copy that opening a
// project leaves in the user's reserve folder.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TCollLastProj;

// Titles of the groups of recent projects, 0 today .. 5 more than a year.
QString LastProjGroupTitle(int group);
// The fixed style sheet of the start page.
QString StartPageStyle();
// The body of the recent-projects page: per group of edit days, its title
// and one line per project (number, edit date, a link whose address is the
// project GUID and whose text is the name), all texts escaped; headed by
// "Недавно открытые проекты" when not empty.
QString LastProjectsBody(const TCollLastProj &projects, const QDate &today);
// The whole page around a body (and the news block's style and body, when
// the user reads news).
QString StartPageHtml(const QString &body, const QString &extraStyle = QString(),
                      const QString &extraBody = QString());

// One entry of the favourites menu.
struct TFavoriteEntry {
    QString Code;    // the code part, trimmed (what a click opens)
    QString Caption; // the text, cut to 50 characters and "..."
    QString Hint;    // the whole text
    int Tag = -1;    // the list position
};
// The entries of the first 30 favourites ("code : Russian@Ukrainian"),
// empty ones skipped, each named in the language of the normative base (the
// other one when that name is empty).
QList<TFavoriteEntry> FavoriteEntries(const QStringList &favorites, int language);
inline constexpr int FavoriteEntriesMax = 30;

// The documents of the help folder shown in the Help menu: ".doc",
// ".docx" and ".pdf" files (by case) whose names hold no "~", folders left
// out, by name.
QStringList HelpDocuments(const QString &folder);
inline constexpr int HelpEntriesMax = 10;

// The caption of an open estimate that can take rates: the text cut to 30
// characters and "..."; with the prefix "Добавить в " and the text between
// double quotation marks.
QString RatesTargetCaption(const QString &text, bool withPrefix);

// The backup copy of an opened project: "<reserve>/<number>/<number>-<name>
// (<GUID>).spr", every part made file-safe so that it stays inside the
// reserve folder whatever the number and the name hold; the name part is
// shortened so that the full path has at most 259 characters. Empty when
// no such name fits.
QString ProjectBackupFileName(const QString &reserveFolder, const QString &num, const QString &name,
                              const QString &guid);
// The previous backup of that name is copied into its ".bak" (an older
// ".bak" replaced whole): it keeps its own name until the new backup has
// taken its place whole, so that a backup that cannot be written leaves it
// there. A copy that fails is logged and changes nothing.
void RotateProjectBackup(const QString &fileName);
