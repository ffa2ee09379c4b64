#pragma once
// What the main window shows of its document windows while the program
// idles: which tabs and tool bars are there, which tab is selected, which
// actions and menus are enabled or visible. It depends only on what the
// windows tell (UMDIChildState.h), so it is worked out here and applied by
// the main window to its parts by their object names.

#include "UMDIChildState.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What the main window knows of its children when it idles.
struct TIdleInput {
    int ChildCount = 0;
    bool ProjectWindowExists = false;
    bool NormBaseWindowExists = false;
    // Some project window shows an estimate by price collections or an
    // inspection estimate (a target of "Добавить в смету").
    bool RatesTargetExists = false;
    // The active child; Other with no child.
    TMDIChildKind ActiveKind = TMDIChildKind::Other;
    bool HasActive = false;
    int ActivePage = pgNone;
    TProjectFrameActions Frame;
    int ActiveTypeSmeta = -1;
    int ActiveLangPrn = -1;
    // The favourites line of the active normative base window's focused row
    // (empty when the row cannot be added), the user's favourites, and the
    // entries of the favourites menu in use by object name.
    QString NormBaseFavorite;
    QStringList Favorites;
    struct TFavoriteShown {
        QString Code; // what the entry opens
        QString Hint; // its whole text
    };
    QMap<QString, TFavoriteShown> FavoriteMenu;
};

// The state of one part: what to set; unset members stay as they are.
struct TUiState {
    std::optional<bool> Enabled;
    std::optional<bool> Visible;
    std::optional<QString> ToolTip;
};

// Object names of the parts: actions ("act..."), tool bars ("tb_..."),
// menus ("mm..."), tool buttons ("tbtn..."), the tool bar panel and the
// tabs ("tab0" .. "tab3"), the language indicators.
using TIdleStates = QMap<QString, TUiState>;

TIdleStates ComputeIdleStates(const TIdleInput &in);

// The tab that stands for the active child: 2 a normative base window,
// 0 a project window on its structure page, 1 a project window on an
// estimate; -1 otherwise (no tab selected).
int TabForActiveChild(const TIdleInput &in);
