// The characteristic cell's texts.

#include "Translation.h"
#include "UClassRascenkaBase.h"
#include "URatesContext.h"
#include "USmetaBaseCells.h"

#include <gtest/gtest.h>

namespace {

TEST(SmetaBaseCells, CharacteristicPartsInTheirOrder)
{
    ResetRatesContext();
    // The labels are taken through the same translation as the cell's texts, so the expected
    // strings hold in whichever language is current.
    const QString prim = Tr(QStringLiteral("Прим.:"));
    const QString obem = Tr(QStringLiteral("Основной показатель"));
    const QString count = Tr(QStringLiteral("Количество"));
    // A quantity of 1 is left out and 3 is shown; a note of blanks counts as none, and a real one
    // loses its outer spaces.
    struct Case {
        const char *what;
        const char *note;
        const char *obem;
        int n;
        QString text;
    } cases[] = {
        {"name alone", "", "", 1, QStringLiteral("Работа")},
        {"blank note left out", "  ", "", 1, QStringLiteral("Работа")},
        {"note", " проверить ", "", 1, QStringLiteral("Работа\n") + prim + QStringLiteral(" проверить")},
        {"indicator and quantity", "", "12,5", 3,
         QStringLiteral("Работа\n") + obem + QStringLiteral(" = 12,5\n") + count + QStringLiteral(" = 3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TRascenkaBase line(tpBase);
        line.NameUser = QStringLiteral("Работа");
        line.Prim = QString::fromUtf8(c.note);
        line.SetObem(QString::fromUtf8(c.obem));
        line.RascN = c.n;
        // The cell and the measuring function must give the same text, otherwise a height measured
        // from one would not fit the other.
        EXPECT_EQ(HaracterCellText(line, 0), c.text);
        EXPECT_EQ(HaracterMeasureText(line), c.text);
    }
}

} // namespace
