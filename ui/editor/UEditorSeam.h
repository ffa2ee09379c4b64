#pragma once
// What the project window needs of the main window and of libraries that
// sit above it or are not built yet. The program's start-up fills each
// entry; an empty entry means the feature is missing and the step that
// needs it is skipped. Tests fill them with recording fakes.

#include "UCategoryReportHeaders.h"
#include "UReportRequest.h"

#include <QString>

#include <functional>

class QWidget;
class TCollSmetaDocument;
class TDopZatrati;
class TSmetaDocument;

struct TEditorSeam {
    // The main window is closing itself because the system suspends: a
    // modified project is then saved without a question.
    std::function<bool()> IsSuspending;
    // The main window's status text and progress line (text "@" keeps the
    // text; count 65535 keeps the total, negative adds to it).
    std::function<void(const QString &text)> StatusText;
    std::function<void(const QString &text, int count, int position)> Progress;
    // The main window's silent creation of a new form-2-П estimate in a
    // project of its own, which then opens in a window of its own.
    std::function<void()> CreateNewSmeta2PProj;
    // Opens a new normative base window at the price collection, finding
    // the rate code when one is given.
    std::function<void(const QString &bookCode, const QString &rascCode)> OpenNormBase;

    // --- Printing.
    // The printed-document chooser: the sub-type, -1 when not confirmed.
    // While it is missing the document itself (sub-type 0) is printed.
    std::function<int(QWidget *owner, int typeDoc, TSmetaDocument *smeta, int lang)> SelectPrintDocument;
    // The report window with the model and template of the request, shown
    // and freed.
    std::function<void(QWidget *owner, const TReportRequest &request)> ShowReport;
    // The report of one calculation line of the additional costs (document
    // type 5), shown and freed.
    std::function<void(QWidget *owner, TCollSmetaDocument *project, TSmetaDocument *smeta, TDopZatrati *line)>
        PrintRaschet;
    // The own preview of the page recorder, shown modally and freed.
    std::function<void(QWidget *owner, int typeDoc, TCollSmetaDocument &project, TSmetaDocument *smeta)> ShowPreview;
    // Builds the Word report of a consequence-class calculation into its
    // report stream with those title lines; false when the builder failed
    // (no input data).
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, TSmetaDocument &calc,
                       const TCategoryReportHeaders &headers)>
        CategoryReport;
};

// The process-wide table.
TEditorSeam &EditorSeam();
