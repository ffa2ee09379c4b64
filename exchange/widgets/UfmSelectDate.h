#pragma once
// "Выбор даты": a small calendar that picks one date.

#include <QDate>
#include <QDialog>

class QCalendarWidget;

class TfmSelectDate : public QDialog {
public:
    TfmSelectDate(QWidget *owner, const QDate &date);
    QDate Date() const;

private:
    QCalendarWidget *Calendar = nullptr;
};

// Shows the picker at the screen position (with its right edge at x and its
// bottom at y when right-aligned, else its top left there) preset to the
// date; true with the new date when the user applied.
bool QVGSelectDate2(QDate &date, QWidget *owner, int x, int y, bool rightAligned);
