/*
 * Runs a modal calendar on the stack and copies the picked date to the caller only after exec()
 * reports acceptance, so cancelling leaves the caller's date as it was.
 */
#include "UfmSelectDate.h"

#include "Translation.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmSelectDate::TfmSelectDate(QWidget *owner, const QDate &date) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmSelectDate"));
    setWindowTitle(Tr(QStringLiteral("Выбор даты")));
    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    // An invalid date, such as a default-constructed QDate, opens the calendar on today instead.
    Calendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    Calendar->setGridVisible(true);
    auto *apply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    apply->setObjectName(QStringLiteral("btApply"));
    apply->setDefault(true);
    auto *cancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activation (a double click or Enter on a day) accepts the dialog just as the apply button
    // does.
    connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Calendar);
    layout->addLayout(buttons);
}

QDate TfmSelectDate::Date() const { return Calendar->selectedDate(); }

bool QVGSelectDate2(QDate &date, QWidget *owner, int x, int y, bool rightAligned)
{
    TfmSelectDate form(owner, date);
    form.adjustSize();
    const QSize size = form.sizeHint();
    // Right-aligned, the window is shifted by its own size: x = 500, y = 400 and a 300 by 200 hint
    // put its top left at (200, 200).
    form.move(rightAligned ? QPoint(x - size.width(), y - size.height()) : QPoint(x, y));
    if (form.exec() != QDialog::Accepted)
        return false;
    date = form.Date();
    return true;
}
