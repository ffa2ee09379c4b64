#pragma once

// The colour pair picker ("Настройка цвета отображения") and the colour
// sample it draws. An invalid QColor is the no-colour value.

#include <QColor>
#include <QDialog>

class QComboBox;
class QLabel;
class QPainter;
class QRect;

// Draws a colour sample: the rectangle shrunk by 2 pixels, a raised edge,
// filled with the background (white hatched in grey when there is none) and
// the text centred in the text colour.
void DrawSimpleSelectedColor(const QColor &textColor, const QColor &backColor, QPainter &canvas, const QRect &rect,
                             const QString &text);

class TfmSelectColors : public QDialog {
public:
    TfmSelectColors(QWidget *owner, const QColor &textColor, const QColor &backColor, const QColor &extraBack,
                    const QColor &extraText, bool noNone);

    QColor BackColor() const;
    QColor TextColor() const;
    // The sample as last drawn.
    QImage Sample() const { return FSample; }

private:
    void RedrawSample();

    QComboBox *cbBack;
    QComboBox *cbText;
    QLabel *imgSample;
    QImage FSample;
};

// Returns true when the dialog closed with "Применить"; only then are the
// two colours written back.
bool SelectColors(QWidget *owner, QColor &textColor, QColor &backColor, const QColor &extraBack,
                  const QColor &extraText, bool noNone);
