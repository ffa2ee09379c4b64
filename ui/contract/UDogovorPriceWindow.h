#pragma once
// What both contract-price windows do alike: their reactions run guarded,
// the working copy of the project's tax variant, the tool bar, the
// reactions of the parameters page, printing, the signature lines and the
// row of a coefficient that can be set by hand.

#include <QString>

#include <functional>
#include <memory>

class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QWidget;
class TCollSmetaDocument;
class TDogovorCena;
class TDogovorPriceParamsPage;
class TNalog;

// Runs a reaction of a window; a failure is shown and logged under the
// window's name.
void DogovorGuarded(const QString &window, const std::function<void()> &action);

// The window's object name and title, and the working copy of the
// project's active tax variant with the project's additional costs (made
// empty first). False, after the message, when no variant is active: the
// window is not to be set up further.
bool DogovorWindowStart(QWidget &window, const QString &name, const QString &title, TCollSmetaDocument &proj,
                        std::unique_ptr<TNalog> &nalog);

// The window's tool bar of text buttons ("tbMain").
QToolBar *DogovorToolBar(QWidget *window);
// A text button of the tool bar under its object name; `run` on a click.
QAction *DogovorToolAction(QToolBar *bar, const char *name, const QString &text, std::function<void()> run);
// "Печать" (actPrint): off, with the reason, while nothing prints a
// contract price.
QAction *DogovorPrintAction(QToolBar *bar, std::function<void()> run);

// The parameters page bound to the window's reactions: its two switches
// (run guarded under the window's name) and its print fields.
void DogovorBindParams(QWidget *window, const QString &name, TDogovorPriceParamsPage &page,
                       std::function<void(bool)> printCalc, std::function<void(bool)> koeffDC,
                       std::function<void()> printFields);

// The switch that applies the contract coefficient inside the estimates:
// it acts on the project at once.
void DogovorKoeffDCInRasc(TCollSmetaDocument &proj, bool checked);
// The working copy printed with its tax variant, when printing is bound.
void DogovorPrint(QWidget *owner, TCollSmetaDocument &proj, const TNalog *nalog, const TDogovorCena &dc);
// The signature lines of the contract price's print options.
void DogovorSigns(QWidget *owner, TCollSmetaDocument &proj);

// A coefficient as its field shows it.
QString DogovorKoefText(double koef);
// The row under a coefficient's calculation: the caption, the coefficient's
// field (read-only until set by hand; digits and decimal separators only,
// the value taken on leaving) and the switch that sets it by hand.
struct TDogovorKoefRow {
    QLabel *Caption = nullptr;
    QLineEdit *Field = nullptr;
    QCheckBox *Manual = nullptr;
};
TDogovorKoefRow DogovorKoefRow(QWidget *parent, QBoxLayout *box, const QString &caption);
// The switch of a coefficient turned: on, the field opens with its text
// selected; off, it shows the calculated coefficient.
void DogovorKoefManual(QLineEdit *field, bool checked, double calculated);
