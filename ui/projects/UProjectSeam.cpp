/*
 * Holds the single table of window functions and derives from its empty entries why a command is
 * unavailable. ProjectSeam hands out a reference to the same object each time, so whatever is
 * bound through it is seen by MissingWindowReason on its next call.
 */
#include "UProjectSeam.h"

#include "Translation.h"

TProjectSeam &ProjectSeam()
{
    // Built on the first call with its entries empty, so it exists even for a caller running
    // during static initialisation.
    static TProjectSeam seam;
    return seam;
}

QString MissingWindowReason(const QString &frameAction)
{
    const TProjectSeam &seam = ProjectSeam();
    // A command is on as soon as its window is bound at start-up.
    if (frameAction == QLatin1String("actDogovorCena"))
        return seam.DogovorPriceChange ? QString() : Tr(QStringLiteral("Окно договорной цены еще не входит в программу"));
    if (frameAction == QLatin1String("actDogCena"))
        return seam.DogovorPrice ? QString() : Tr(QStringLiteral("Окно договорной цены еще не входит в программу"));
    if (frameAction == QLatin1String("actDogovorCenaPokaz"))
        return seam.DCPokaz ? QString() : Tr(QStringLiteral("Окно договорной цены еще не входит в программу"));
    if (frameAction == QLatin1String("actAct"))
        return seam.Act1 ? QString() : Tr(QStringLiteral("Окно акта выполненных работ еще не входит в программу"));
    if (frameAction == QLatin1String("actPacketPrint"))
        return seam.PacketPrint ? QString() : Tr(QStringLiteral("Пакетная печать еще не входит в программу"));
    if (frameAction == QLatin1String("actSmetaCategoryCreate") || frameAction == QLatin1String("actSmetaCategoryCreate_8855"))
        return seam.SmetaCategoryDlg ? QString()
                                   : Tr(QStringLiteral("Окно расчета класса последствий еще не входит в программу"));
    // Unmatched names count as available, so a new window command needs a test above as well as
    // its row in WindowCommands.
    return QString();
}
