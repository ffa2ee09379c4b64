#pragma once
// The veil: a translucent cover laid over the main window while a modal
// window of the program runs above it.

#include <QWidget>

class QDialog;

class TfmVual : public QWidget {
public:
    // Covers the owner exactly (140 of 255 opaque).
    explicit TfmVual(QWidget *owner);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Lays the veil over the main window (when there is one), shows the form
// modally and takes the veil away, also when the form raises; the form's
// result.
int ShowModalWithVeil(QDialog &form);
