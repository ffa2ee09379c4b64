#pragma once
// The entries of the contract-price windows: the plain contract price
// (fmDogovorPriceDLG), the one by averaged indicators (fmDCPokazDLG), the
// window of the project's own kind (fmDogovorPriceChangeDLG), and what the
// windows reach beyond themselves (printing), bound at start-up.

#include "UClassVidZatrat.h"

#include <functional>

class QWidget;
class TCollSmetaDocument;
class TDogovorCena;
class TNalog;

struct TContractSlots {
    // Prints the working copy of a contract price with its tax variant
    // through the report window; the project's own contract price is
    // neither used nor changed. Empty: the windows cannot print ("Печать"
    // is off).
    std::function<void(QWidget *owner, TCollSmetaDocument &project, const TNalog *nalog, const TDogovorCena &dc)>
        PrintDogovorPrice;
};
TContractSlots &ContractSlots();

// The project's contract price becomes a plain one (a price by averaged
// indicators is replaced by a fresh plain one) and opens in its window,
// on the page of the kind of costs. True when applied: the project then
// holds the window's contract price and is marked changed.
bool fmDogovorPriceDLG(QWidget *owner, TCollSmetaDocument &project, TVidZatrat vzK, int lang);
// The same for the contract price by averaged indicators.
bool fmDCPokazDLG(QWidget *owner, TCollSmetaDocument &project, TVidZatrat vzK, int lang);
// The window of the project's own kind; nothing is switched.
bool fmDogovorPriceChangeDLG(QWidget *owner, TCollSmetaDocument &project, TVidZatrat vzK, int lang);

// Binds the project structure's contract-price entries (ProjectSeam) to
// these windows.
void BindContractWindows();
