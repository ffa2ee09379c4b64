#pragma once
// Printing on a machine without a printer: the printer then writes a PDF
// file, which the print dialog offers under a name made from the document;
// and why a print job could not begin, for the user.

class QPrinter;
class QString;

// "<project>-<form>.pdf" in the user's documents folder (the home folder
// when there is none); "Borvina" for a document without a project name.
QString DefaultPrintPdfFile(const QString &project, const QString &form);
// Before a print dialog on the printer is made: when the printer writes a
// PDF file (the machine has no printer) and no file is chosen yet, the
// default file becomes the printer's, its folder made. True when the
// dialog must offer printing to a file.
bool OfferPrintToFile(QPrinter &printer, const QString &defaultFile);
// The message of a job that did not begin on the printer: no file chosen,
// the file's folder missing, the file not writable, or the printer not
// available.
QString PrintJobFailure(const QPrinter &printer);
