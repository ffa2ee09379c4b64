/*
 * Turns the column state of a grid into one line of text and applies such a text to a grid again.
 * Columns are found by name, so their order in the text does not matter, and a column the text
 * does not mention keeps its own settings. Band visibility is not stored but derived from the
 * columns at the end.
 */
#include "UGridSetus.h"

#include <QStringList>

#include <algorithm>

TGridColumnState *TGridState::Column(const QString &name)
{
    for (TGridColumnState &c : Columns)
        if (c.Name == name)
            return &c;
    return nullptr;
}

void TGridState::UpdateBands()
{
    for (size_t b = 0; b < Bands.size(); ++b)
        Bands[b].Visible = std::any_of(Columns.begin(), Columns.end(),
                                       [b](const TGridColumnState &c) { return c.Band == int(b) && c.Visible; });
}

QString GetGridSetus(const TGridState &grid, bool withWidths)
{
    QString text = grid.Name + u';';
    for (const TGridColumnState &c : grid.Columns) {
        text += c.Name + u'=' + (c.Visible ? u'1' : u'0') + u'*' + QString::number(c.Sort);
        if (withWidths)
            text += u'@' + QString::number(c.Width);
        text += u';';
    }
    return text;
}

void SetGridSetus(TGridState &grid, const QString &text)
{
    QStringList items = text.split(u';');
    // A trailing empty piece is no item; empty pieces between two ";" are.
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    // Starts at 1 because piece 0 is the grid's name, which is not compared with grid.Name.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QString &item = items[i];
        const qsizetype eq = item.indexOf(u'=');
        const QString name = eq < 0 ? item : item.left(eq);
        TGridColumnState *column = grid.Column(name);
        if (!column)
            continue;
        // "Price=1*2@80" is cut at "@" into width "80" and "1*2", then at "*" into visible "1" and
        // sort "2", which is gsUp.
        QString value = eq < 0 ? QString() : item.mid(eq + 1);
        QString width;
        if (const qsizetype at = value.indexOf(u'@'); at >= 0) {
            width = value.mid(at + 1);
            value = value.left(at).trimmed();
        }
        QString sort;
        QString visible = value;
        if (const qsizetype star = value.indexOf(u'*'); star >= 0) {
            sort = value.mid(star + 1);
            visible = value.left(star).trimmed();
        }
        if (!column->DisableCustomizing)
            column->Visible = visible == QStringLiteral("1");
        // A missing or unknown sort clears the sorting.
        column->Sort = sort == QStringLiteral("1") ? gsDown : sort == QStringLiteral("2") ? gsUp : gsNone;
        if (!width.isEmpty()) {
            bool ok = false;
            const int w = width.toInt(&ok);
            // A width of 20 with MinWidth 40 becomes 40; one that is no number changes nothing.
            if (ok && column->Sizable)
                column->Width = std::max(w, column->MinWidth);
        }
        if (column->Visible && column->Band >= 0 && column->Band < int(grid.Bands.size()))
            grid.Bands[size_t(column->Band)].Visible = true;
    }
    grid.UpdateBands();
}
