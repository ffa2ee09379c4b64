/*
 * Shows a list of lines in a small tool window and hands the picked name back through a callback.
 * LoadVars fills the list, showing the window resets the result, and Choose stores the name before
 * hiding. Hiding, whether by key, double click or loss of activation, ends in hideEvent, which
 * calls the opener.
 */
#include "UfmDopZatHint.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

TfmDopZatHint::TfmDopZatHint(QWidget *owner, std::function<void(int openType)> onHidden)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), FOnHidden(std::move(onHidden))
{
    setObjectName(QStringLiteral("fmDopZatHint"));
    resize(260, 160);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    lbVars = new QListWidget(this);
    lbVars->setObjectName(QStringLiteral("lbVars"));
    QPalette cream = lbVars->palette();
    cream.setColor(QPalette::Base, QColor(255, 251, 240));
    lbVars->setPalette(cream);
    layout->addWidget(lbVars);
    connect(lbVars, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
}

void TfmDopZatHint::LoadVars(const QStringList &lines)
{
    lbVars->clear();
    lbVars->addItems(lines);
    if (lbVars->count() > 0)
        lbVars->setCurrentRow(0);
}

void TfmDopZatHint::showEvent(QShowEvent *event)
{
    // Reset on each show, so leaving with Escape reports an empty name and not the previous pick.
    CurVar.clear();
    QWidget::showEvent(event);
    activateWindow();
    lbVars->setFocus();
}

void TfmDopZatHint::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (FOnHidden)
        FOnHidden(FOpenType);
}

void TfmDopZatHint::Choose()
{
    if (const QListWidgetItem *item = lbVars->currentItem()) {
        const QString line = item->text();
        // A line "L=Length" yields "L"; a line without an equals sign is taken whole.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        CurVar = eq >= 0 ? line.left(eq) : line;
    }
    hide();
}

void TfmDopZatHint::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Choose();
        return;
    case Qt::Key_Escape:
        hide();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TfmDopZatHint::mousePressEvent(QMouseEvent *event)
{
    // A click on the form's own area outside the list empties the list.
    lbVars->clear();
    QWidget::mousePressEvent(event);
}

void TfmDopZatHint::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Hiding can itself deactivate the window, so the visibility test avoids a second hide.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        hide();
}
