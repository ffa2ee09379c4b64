/*
 * Dims the main window with a translucent child widget while a modal dialog runs its own event
 * loop.
 */
#include "UVeil.h"

#include "UfmMain.h"

#include <QDialog>
#include <QPainter>

#include <memory>

TfmVual::TfmVual(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("fmVual"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(owner->rect());
    // A child created under a visible parent stays hidden until shown; raising puts it above its
    // siblings.
    show();
    raise();
}

void TfmVual::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 140));
}

int ShowModalWithVeil(QDialog &form)
{
    std::unique_ptr<TfmVual> veil;
    if (QWidget *main = AdminMainWindow())
        veil = std::make_unique<TfmVual>(main);
    return form.exec();
}
