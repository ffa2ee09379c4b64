/*
 * Has dmData write the technical part to a file and hands that file to the desktop, stopping at
 * the first step that fails.
 */
#include "ULoadTechPart.h"

#include "UdmData.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

bool LoadTechPart(const QString &basis, QString &error)
{
    error.clear();
    if (!dmData)
        return false;
    QString fileName;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        error = dmData->GetTechPart(basis, fileName);
    } catch (...) {
        // Override cursors stack, so an exception leaving without this call would keep the
        // hourglass on the whole program.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        return false;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileName))) {
        error = QStringLiteral("There is no application associated with the given filename extension.");
        return false;
    }
    return true;
}
