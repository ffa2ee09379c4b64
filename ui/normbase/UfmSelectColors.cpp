/*
 * Lets the user choose a background and a text colour from two drop-down lists and redraws a
 * sample at each change. Every list item carries its colour as item data, so BackColor and
 * TextColor simply read the current item and no selection is stored elsewhere. SelectColors runs
 * the form modally with the caller's colours preselected. DrawSimpleSelectedColor paints on any
 * painter given to it, independently of the form.
 */
#include "UfmSelectColors.h"

#include "Translation.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Built at the first call and kept, so the reference stays valid; the order here is the order in
// the lists.
const QList<QColor> &StandardColors()
{
    static const QList<QColor> colors{Qt::black,  Qt::white,  Qt::red,      Qt::green,    Qt::blue,
                                      Qt::yellow, Qt::cyan,   Qt::magenta,  Qt::gray,     Qt::darkRed,
                                      Qt::darkGreen, Qt::darkBlue, Qt::darkYellow, Qt::darkCyan, Qt::darkMagenta,
                                      Qt::lightGray};
    return colors;
}

QIcon Swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color.isValid() ? color : QColor(Qt::white));
    return QIcon(pixmap);
}

// A picker: optional no-colour item, the standard colours and the extra
// colour under "Дополнительно ...". Each item holds its colour.
QComboBox *MakePicker(QWidget *parent, const QString &name, const QString &noneCaption, bool noNone,
                      const QColor &extra, const QColor &current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    if (!noNone)
        box->addItem(Tr(noneCaption), QColor());
    for (const QColor &color : StandardColors())
        box->addItem(Swatch(color), color.name(), color);
    box->addItem(Swatch(extra), Tr(QStringLiteral("Дополнительно ...")), extra);
    // The first match wins, so a current colour that equals both a standard and the extra one
    // selects the standard item.
    int index = box->findData(current);
    if (index < 0 && current.isValid()) {
        // A colour not in the list gets its own item just before the last one. With the no-colour
        // item there are 1 + 16 + 1 = 18 items, so it goes in at 17; the count becomes 19 and 19 -
        // 2 = 17 selects it.
        box->insertItem(box->count() - 1, Swatch(current), current.name(), current);
        index = box->count() - 2;
    }
    // An invalid current colour that has no matching item leaves -1, and the first item is taken:
    // black when `noNone` is set.
    box->setCurrentIndex(std::max(index, 0));
    return box;
}

} // namespace

void DrawSimpleSelectedColor(const QColor &textColor, const QColor &backColor, QPainter &canvas, const QRect &rect,
                             const QString &text)
{
    const QRect r = rect.adjusted(2, 2, -2, -2);
    // Saved and restored so that the caller's pen and background mode are unchanged afterwards.
    canvas.save();
    // White goes first because a pattern brush paints only its lines and would leave the gaps
    // showing what was there before.
    canvas.fillRect(r, backColor.isValid() ? backColor : QColor(Qt::white));
    if (!backColor.isValid())
        canvas.fillRect(r, QBrush(QColor(128, 128, 128), Qt::BDiagPattern));
    // Raised flat edge: light top-left, dark bottom-right.
    canvas.setPen(QColor(Qt::white));
    canvas.drawLine(r.topLeft(), r.topRight());
    canvas.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the light lines, so the shared corners at bottom left and top right end up dark.
    canvas.setPen(QColor(128, 128, 128));
    canvas.drawLine(r.bottomLeft(), r.bottomRight());
    canvas.drawLine(r.topRight(), r.bottomRight());
    canvas.setPen(textColor.isValid() ? textColor : QColor(Qt::black));
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    canvas.restore();
}

TfmSelectColors::TfmSelectColors(QWidget *owner, const QColor &textColor, const QColor &backColor,
                                 const QColor &extraBack, const QColor &extraText, bool noNone)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("fmSelectColors"));
    setWindowTitle(Tr(QStringLiteral("Настройка цвета отображения")));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(Tr(QStringLiteral("Цвет фона")), this), 0, 0);
    cbBack = MakePicker(this, QStringLiteral("cbBack"), QStringLiteral("Нет заливки"), noNone, extraBack, backColor);
    grid->addWidget(cbBack, 0, 1);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Цвет текста")), this), 1, 0);
    cbText = MakePicker(this, QStringLiteral("cbText"), QStringLiteral("авто"), noNone, extraText, textColor);
    grid->addWidget(cbText, 1, 1);
    layout->addLayout(grid);
    imgSample = new QLabel(this);
    imgSample->setObjectName(QStringLiteral("imgSample"));
    // The fixed size takes effect at once, which gives RedrawSample its 220 by 40 image before the
    // dialog is ever shown.
    imgSample->setFixedSize(220, 40);
    layout->addWidget(imgSample);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnOK = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto *btnCancel = new QPushButton(Tr(QStringLiteral("Выход")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // RedrawSample reads both lists, so it is connected only once both exist. Filling them has
    // therefore drawn nothing, and the call below makes the first sample.
    connect(cbBack, &QComboBox::currentIndexChanged, this, [this] { RedrawSample(); });
    connect(cbText, &QComboBox::currentIndexChanged, this, [this] { RedrawSample(); });
    RedrawSample();
}

QColor TfmSelectColors::BackColor() const { return cbBack->currentData().value<QColor>(); }
QColor TfmSelectColors::TextColor() const { return cbText->currentData().value<QColor>(); }

void TfmSelectColors::RedrawSample()
{
    FSample = QImage(imgSample->size(), QImage::Format_RGB32);
    // The sample is drawn 2 pixels inside its rectangle, here 216 by 36; the window colour makes
    // the rim left around it blend into the dialog.
    FSample.fill(palette().color(QPalette::Window));
    QPainter painter(&FSample);
    DrawSimpleSelectedColor(TextColor(), BackColor(), painter, FSample.rect(), Tr(QStringLiteral("Образец")));
    // Painting must be finished before the image is turned into a pixmap.
    painter.end();
    imgSample->setPixmap(QPixmap::fromImage(FSample));
}

bool SelectColors(QWidget *owner, QColor &textColor, QColor &backColor, const QColor &extraBack,
                  const QColor &extraText, bool noNone)
{
    TfmSelectColors form(owner, textColor, backColor, extraBack, extraText, noNone);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Either colour may come back invalid when the no-colour item was chosen, so the caller must
    // be ready for that unless `noNone` was set.
    backColor = form.BackColor();
    textColor = form.TextColor();
    return true;
}
