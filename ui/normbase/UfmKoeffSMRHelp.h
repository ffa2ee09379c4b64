#pragma once
// Small tool windows that quote a clause of a normative document (or a
// short note) beside the field it concerns. Each opening function makes a
// new window over the owner, places it by a point of the owner (in the
// owner's coordinates) and shows it without taking the focus; the window
// stays on top of the program's windows and frees itself when closed.

#include <QPoint>
#include <QString>
#include <QWidget>

class QTextBrowser;

class TfmKoeffSMRHelp : public QWidget {
public:
    explicit TfmKoeffSMRHelp(QWidget *owner);

    // Loads CurrentStr into the view and shows the window at the rectangle
    // without activating it.
    void ShowAt(const QRect &frame);

    QTextBrowser *viewer = nullptr;
    QString CurrentStr; // the HTML text
};

// Design size of the window.
inline constexpr int HelpDesignWidth = 561;
inline constexpr int HelpDesignHeight = 298;

// The coefficient 0,91 of the cost of construction works from averaged
// indicators: clause 2.4 of the guidance No. 281 for estimating method 5,
// else clause 5.2.1 of ДСТУ Б Д.1.1-7:2013.
TfmKoeffSMRHelp *fmKoeffSMRHelpDlg(QWidget *owner, const QPoint &point, int methodType);
// Clause 4.6 of ДБН А.2.2-3:2014: the design stages.
TfmKoeffSMRHelp *fmStadiiSMRHelpDlg(QWidget *owner, const QPoint &point);
// Clause 2.5 of the guidance No. 281: the share of equipment.
TfmKoeffSMRHelp *fmOborudHelpDlg(QWidget *owner, const QPoint &point);
// The rounding operands of formulas; the owner's window keeps the focus.
TfmKoeffSMRHelp *fmFormulaCalcHelpDlg(QWidget *owner, const QPoint &point);
// The total of social losses from emergencies; the owner's window keeps the
// focus.
TfmKoeffSMRHelp *fmFormulaLossSocialHelpDlg(QWidget *owner, const QPoint &point);
