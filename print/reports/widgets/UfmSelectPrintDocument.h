#pragma once
// The printed-form chooser: before a project or an estimate is printed the
// user picks the document itself or one of its other printed forms
// (contract price, the estimate from construction cost as form 2-П, the
// checking form 2-П, form 3-На, the simplified form 3-П or the appendix-4
// form, the form by inspection guidance No. 67). Only the forms that apply
// to the document's type and kind are shown.

#include <QDialog>

class QRadioButton;
class TSmetaDocument;

// The forms, as SelectPrintDocument answers them.
enum TPrintFormChoice : int {
    pfCurrentDoc = 0,
    pfDogPrice = 1,
    pfDoc2PForSMR = 2,
    pfProverka = 3,
    pf2P3Na = 4,
    pf3POP = 5,
    pfObmer = 6,
};

class TfmSelectPrintDocument : public QDialog {
public:
    // Type of the document (0 the project), the estimate (none for the
    // project) and the print language of the current document's caption.
    TfmSelectPrintDocument(QWidget *owner, int typeDoc, TSmetaDocument *smeta, int lang);

    // The number of the first selected form, -1 when none is.
    int Choice() const;
    // The radio button of a form.
    QRadioButton *Button(int choice) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the forms of the document's type and kind.
    void FormShow();
    void Confirm();

    QRadioButton *FButtons[7] = {};
    int FTypeDoc = 0;
    TSmetaDocument *FSmt = nullptr;
    int FLang = 0;
};

// Asks which printed form to make: the chosen number, -1 when the user
// cancelled. On confirmation the estimate's current print options are
// marked as a contract-price print exactly when the choice is 1, and the
// designer flag is cleared; cancelling leaves both as they were.
int SelectPrintDocument(QWidget *owner, int typeDoc, TSmetaDocument *smeta, bool &designer, int lang);
