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

// Three pages of a small sheet (120 × 80 mm, margins 10): a page header
// "Кошторис, сторінка N", rows "1 | Рядок 1 | 100,00" … of 20 rows in framed
// memos (eight to a page; row 17 reads "Знаки <&\"'>"), a page footer
// "- N -". Laid out with the fixed measurer unless the report has one.
inline void PrepareThreePageReport(TReport &report)
{
    TUserDataSet rows;
    rows.Name = QStringLiteral("udRows");
    rows.Fields = QStringList{QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Sum")};
    rows.RangeEndCount = 20;
    rows.OnGetValue = [](TUserDataSet &ds, const QString &field) -> QVariant {
        const int n = ds.RecNo + 1;
        if (field == QLatin1String("No"))
            return n;
        if (field == QLatin1String("Name"))
            return n == 17 ? QStringLiteral("Знаки <&\"'>") : QStringLiteral("Рядок %1").arg(n);
        return QStringLiteral("%1,00").arg(n * 100);
    };
    report.AddDataSet(&rows);
    LoadTestReport(report, TemplateXml(R"(<report><page width="120" height="80" left="10" top="10" right="10" bottom="10">
      <pageHeader name="PageHeader1" height="6">
        <memo name="mTitle" width="100" height="6" align="center">Кошторис, сторінка [Page]</memo>
      </pageHeader>
      <masterData name="mdRows" dataset="udRows" height="6">
        <memo name="mNo" left="0" width="15" height="6" frame="all" align="right">[udRows.No]</memo>
        <memo name="mName" left="15" width="55" height="6" frame="all">[udRows.Name]</memo>
        <memo name="mSum" left="70" width="30" height="6" frame="all" align="right">[udRows.Sum]</memo>
      </masterData>
      <pageFooter name="PageFooter1" height="6">
        <memo name="mFoot" width="100" height="6" align="right">- [Page] -</memo>
      </pageFooter>
    </page></report>)"));
    report.PrepareReport();
    report.RemoveDataSet(&rows);
}
