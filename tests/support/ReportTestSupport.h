#pragma once
// Helpers of the tests of report templates and models: a measurer with a
// fixed advance per character, so that line breaks and heights are known in
// advance, templates loaded from a text, and prepared pages written out as
// text.

#include "RepReport.h"
#include "TestSupport.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Every character advances Size × 0.2 mm (2 mm at 10 pt); a line is
// Size × 0.4 mm high (4 mm at 10 pt).
class TFixedMeasurer : public ITextMeasurer {
public:
    double TextWidth(const TReportFont &font, const QString &text) override
    {
        ++Calls;
        return text.size() * font.Size * 0.2;
    }
    double LineHeight(const TReportFont &font) override { return font.Size * 0.4; }
    int Calls = 0;
};

// A template's text written in the test.
inline QString TemplateXml(const char *text) { return QString::fromUtf8(text); }

// A report with the fixed measurer and the template text (file name
// "test.rep" unless given); a load error fails the test.
inline void LoadTestReport(TReport &report, const QString &xml, const QString &fileName = QStringLiteral("test.rep"))
{
    if (!report.Measurer())
        report.SetMeasurer(std::make_shared<TFixedMeasurer>());
    try {
        report.LoadFromBytes(xml.toUtf8(), fileName);
    } catch (const TReportError &e) {
        ADD_FAILURE() << e.what();
    }
}

// The prepared pages as text: per page "page N", per band its kind, name,
// top and height, per visible memo its name and lines joined by "|".
inline QString DumpPreparedPages(const TPreparedPages &pages)
{
    QString out;
    for (int i = 0; i < pages.Count(); ++i) {
        out += QStringLiteral("page %1\n").arg(i + 1);
        for (const TPreparedBand &band : pages.Page(i).Bands) {
            out += QStringLiteral("  %1 %2 y=%3 h=%4\n")
                       .arg(BandKindName(band.Kind), band.Name)
                       .arg(band.Top, 0, 'g', 6)
                       .arg(band.Height, 0, 'g', 6);
            for (const TReportObject &o : band.Objects)
                if (o.IsMemo())
                    out += QStringLiteral("    %1 \"%2\"\n").arg(o.Name, o.Lines.join(QLatin1Char('|')));
        }
    }
    return out;
}

// The texts of the memos of a page, in the order printed.
inline QStringList PageTexts(const TPreparedPage &page)
{
    QStringList texts;
    for (const TPreparedBand &band : page.Bands)
        for (const TReportObject &o : band.Objects)
            if (o.IsMemo())
                texts << o.Lines.join(QLatin1Char('|'));
    return texts;
}
