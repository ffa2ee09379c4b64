// Fuzz target of report templates (libFuzzer; built and run by
// scripts/fuzz.sh): the templates beside the program can be edited and
// replaced. A template is loaded and, when it loads, run without data into
// at most a few pages; a fault is a TReportError, never a crash, a hang or
// a leak.

#include "RepReport.h"

#include <memory>

namespace {

// Every character advances Size × 0.2 mm; a line is Size × 0.4 mm high.
class TFuzzMeasurer : public ITextMeasurer {
public:
    double TextWidth(const TReportFont &font, const QString &text) override { return text.size() * font.Size * 0.2; }
    double LineHeight(const TReportFont &font) override { return font.Size * 0.4; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    TReport report;
    report.SetMeasurer(std::make_shared<TFuzzMeasurer>());
    report.OnProgress = [&report](int pages) {
        if (pages >= 20)
            report.Terminate();
    };
    try {
        report.LoadFromBytes(xml, QStringLiteral("/nonexistent/fuzz.rep"));
        report.PrepareReport();
    } catch (const TReportError &) {
    }
    return 0;
}
