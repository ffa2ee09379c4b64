#pragma once

// Which tabs the coefficients window shows for its context, which one it
// opens on, and which KOEFF rows a coefficient tab reads. No widgets here.

#include "UKoeffBase.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// Tab kinds.
inline constexpr int ktUser = 0;
inline constexpr int ktDbn2000 = 1;
inline constexpr int ktIndex = 2;
inline constexpr int ktNormative = 3;
inline constexpr int ktDstu2013 = 4;
inline constexpr int ktDstu2013Amended = 5;
inline constexpr int ktGuidance = 6;
inline constexpr int ktTechPart = 500;
inline constexpr int ktGeneralInstructions = 510;
inline constexpr int ktAsuTechPart = 600;
inline constexpr int ktSelected = 1000;

// Roots: the CODEPAR of the top-level rows of each group.
inline const QString KoefDbn2000Root = QStringLiteral("600D57F0-27AD-4BCF-AF66-04153AB40A8A");
inline const QString KoefDstu2013Root = QStringLiteral("4EB149A8-CD37-4A42-9665-669FB5228F84");
inline const QString KoefNormativeRoot = QStringLiteral("AF379E36-100F-43A4-A5E9-9A530E0B458B");
inline const QString KoefDstuAmendedRoot = QStringLiteral("5D1E75A3-A2BC-45FD-AF10-CF2D3B45ECB3");
inline const QString KoefGuidanceRoot = QStringLiteral("3DF422AA-1E0D-4D48-A23F-FC468510B408");

// What the window is opened for.
struct TKoefWindowContext {
    int Mode = 0;       // 0 browse, 1 choose, 2 index set, 3 choose for a kind of design work
    int DocOwner = -1;  // kind of the object being edited
    int TypeProj = -1;  // estimating method
    int SmetaKind = 0;
    int SmetaType = -1; // -1 without an estimate
};

// The tab kinds in the order the window shows them.
std::vector<int> MakeKoefTabs(const TKoefWindowContext &context);
// The untranslated caption of a tab kind; empty for an unknown kind.
QString KoefTabCaption(int tabKind);
// The kind of the tab at index; throws for an index without a tab.
int KoefTabKindAt(const std::vector<int> &tabs, int index);
// The index of the tab the window opens on before loading it.
// callerHasItems: the caller passed at least one coefficient or correction.
int KoefOpeningTab(const TKoefWindowContext &context, const std::vector<int> &tabs, bool callerHasItems);

// The rows a coefficient tab (kinds 0 to 6) reads: every level below the top
// one takes the rows of KIND in [KindFrom, KindTo]; the top level has
// CODEPAR = TopParent and KIND in [TopKindFrom, TopKindTo].
struct TKoefTabRows {
    QString TopParent;
    int KindFrom = 0, KindTo = 0;
    int TopKindFrom = 0, TopKindTo = 0;
};
// Empty for tab kinds that do not read KOEFF. curFolder is the chosen
// index set (the user root is used when it is empty).
std::optional<TKoefTabRows> KoefTabRows(int tabKind, const QString &curFolder);
