#pragma once
// Steps of an administrator in the users window, as the window's models
// take them (shared by the window's tests and the scenarios that set users
// up for the main program).

#include "UfmListUsers.h"

#include <QAbstractItemModel>
#include <QTabBar>
#include <QTableView>

// A new group of the name, current in the window; its key (empty when the
// window refused it).
inline QString AddGroupNamed(TfmListUsers &users, const QString &name)
{
    QAbstractItemModel *groups = users.GroupsModel();
    users.AddGroup();
    if (!groups->setData(groups->index(groups->rowCount() - 1, 0), name, Qt::EditRole))
        return QString();
    return users.CurrentGroupKey();
}

// A new user of the current group, its password typed before its login;
// whether the window took both.
inline bool AddUserWithPassword(TfmListUsers &users, const QString &login, const QString &password)
{
    QAbstractItemModel *list = users.UsersModel();
    users.AddUser();
    const int r = list->rowCount() - 1;
    return list->setData(list->index(r, 1), password, Qt::EditRole)
        && list->setData(list->index(r, 0), login, Qt::EditRole);
}

// The current group's right on a domain of the tab (0 "Проекты", 1
// "Нормы"), chosen from the column's menu; the letter the list shows
// afterwards.
inline QString SetDomainRight(TfmListUsers &users, int tab, const QString &domainKey, const QString &letter)
{
    users.findChild<QTabBar *>(QStringLiteral("tabDomains"))->setCurrentIndex(tab);
    QAbstractItemModel *domains = users.DomainsModel();
    const auto row = [&] {
        for (int r = 0; r < domains->rowCount(); ++r)
            if (domains->index(r, 0).data().toString() == domainKey)
                return r;
        return -1;
    };
    if (row() < 0)
        return QString();
    users.findChild<QTableView *>(QStringLiteral("gridDomains"))->setCurrentIndex(domains->index(row(), 0));
    users.SetRightOfCurrentDomain(letter);
    return row() < 0 ? QString() : domains->index(row(), 1).data().toString();
}
