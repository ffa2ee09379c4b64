#pragma once
// Window helpers of the program's forms.

#include <QFont>
#include <QString>

class QAbstractItemView;
class QWidget;

// The item-data role under which a grid's model gives the field name of a
// column (horizontal header data).
inline constexpr int FieldNameRole = Qt::UserRole + 1;

// Stops redrawing the window (none: the main window).
void BeginScreenUpdate(QWidget *window = nullptr);
// Resumes redrawing and redraws the window with all its children (none: the
// main window); with `erase` its background is painted anew as well.
void EndScreenUpdate(QWidget *window = nullptr, bool erase = false);
// Shows or hides the panel and each widget directly on it.
void PanelShowHide(QWidget *panel, bool visible);
// The column of the grid whose field name (FieldNameRole) equals the name,
// letter case ignored; -1 when none.
int GetColumnByFieldName(const QAbstractItemView *grid, const QString &fieldName);
// With `always`, shows the window and brings it to the top of the stacking
// order without moving or resizing it, and returns whether there was a
// window; without it, returns true.
bool MoveToTheTopOfApplication(QWidget *window, bool always);
// Gives the widget its object name (by which tests and the settings find it)
// and returns it, so that a form can name a control where it makes it.
template <class T>
T *Named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Height of the text drawn word-wrapped within the width in the font; for an
// empty text, the height of «Йр».
int HeigthRow(const QString &text, const QFont &font, int width);
