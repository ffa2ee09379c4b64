#pragma once
// The preview of a contract price that is not yet applied: the contract-
// price windows' "Печать" shows the printed contract price as it would be
// with the edits, and the project keeps its own contract price.

#include <functional>
#include <memory>

class QWidget;
class TClassPrintDogCena;
class TCollSmetaDocument;
class TDogovorCena;
class TNalog;

// Shows a model of the contract price: the report window loads the
// template of document type 4 (with the model's sub-type) and, when that
// succeeded, shows the preview modally; the model is freed before it
// returns. Start-up binds the report window; unbound, nothing is shown.
using TDogCenaPreview = std::function<void(QWidget *owner, std::unique_ptr<TClassPrintDogCena> model)>;
TDogCenaPreview &DogCenaPreview();

// The project's contract price is replaced by a copy of dc (with the tax
// lines of the variant) for the time of the preview, the project and its
// documents are calculated with it (print flag set), and the model of the
// project's contract price goes to DogCenaPreview. Whatever happens, the
// project gets its own contract price object back untouched (its sums
// too) and its documents are calculated again with it; an error of the
// preview passes on after that.
void PrintDocDogovorPriceOn(QWidget *owner, TCollSmetaDocument &proj, const TNalog *nalog, const TDogovorCena &dc);

// The print of an unapplied contract price that the contract-price windows
// call; start-up points it to PrintDocDogovorPriceOn (with the program's
// message on an error).
using TPrintDocDogovorPriceProc =
    std::function<void(QWidget *owner, TCollSmetaDocument &proj, const TNalog *nalog, const TDogovorCena &dc)>;
extern TPrintDocDogovorPriceProc PrintDocDogovorPrice;
