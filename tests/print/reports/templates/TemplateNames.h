#pragma once
// What the tests of the shipped report templates need beyond the report
// window's core: every name a template reads (includes followed), the check
// of those names against what the model answers, and the text of a PDF.

#include <QString>
#include <QStringList>

#include <vector>

class TFReportCore;

// One name a template reads: a plain name, a dataset field or the dataset
// of a data band, with the file (template or fragment) it stands in.
struct TTemplateName {
    QString File;
    QString DataSet;
    QString Name;
};

// The names of a template and of the fragments it includes, in document
// order. A file that cannot be read or parsed gives a name "<unreadable>"
// so that the check reports it.
std::vector<TTemplateName> TemplateNames(const QString &templateFile);

// Names of the template that the core's model does not answer, as "file:
// name" (or "file: dataset.field", "file: dataset"). A name is answered
// when it is a built-in (Page, PageN, StartPageN), a script variable that
// the model's BeforePrint sets, a published string property of the model,
// one of `extra` (names its GetValue answers), or a field listed by a
// dataset the model registered on the core's report.
QStringList StrayTemplateNames(const QString &templateFile, TFReportCore &core, const QStringList &extra = {});

// The text of a PDF (all pages, or page `page` from 1) as pdftotext gives
// it (in the physical layout when asked), every run of blanks, line breaks
// and no-break spaces made one blank.
QString PdfText(const QString &pdfFile, int page = 0, bool layout = false);
// The same spacing rule for a text the test expects.
QString OneSpaced(const QString &text);
