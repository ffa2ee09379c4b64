#pragma once
// Maintenance tools of the package builder: they rewrite data of the
// publisher's normative database in place, or write lists out of it, before
// the publisher builds a package. Each works through the statement objects
// handed to it, commits what it writes and raises EUpgradeTool naming the
// item it failed on.

#include <QString>

#include <stdexcept>

class TIBRascenkaParent;
class TIBSQL;

class EUpgradeTool : public std::runtime_error {
public:
    explicit EUpgradeTool(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// Writes the rate into the RASC row of the old basis code: its code, its
// record and the search names of its Russian and Ukrainian names; commits.
void UpdateRasc(TIBRascenkaParent &rate, const QString &oldCode, TIBSQL &query);

// "Список сборников": every rate whose basis code holds "0ТК" (any letter
// case): a field rate gets the geodesy field kind of costs, an office rate
// the geodesy office one, every one the geodesy kind of survey. The number
// of rates written.
int ToolGeodesyRates(TIBSQL &sq, TIBSQL &sq1);
// "П72": every row of the workbook's second sheet, column A a short basis
// code, column B the Russian name on its first line and the unit in
// parentheses on its third: the rate of that code takes both. The number of
// rows read.
int ToolP72(const QString &workbook, TIBSQL &sq, TIBSQL &sq1);
// "Поправки": the corrections whose code holds "00И1" as lines "short code
// @ Russian name @ Russian print name @" into the file (Windows-1251). The
// number of lines.
int ToolCorrectionNames(TIBSQL &sq, const QString &csvFile);
// "Изыскательские": the rates whose code starts with "СОУ1", in code order,
// as lines "short code @ Russian name @ Ukrainian name" into the file. The
// number of lines.
int ToolSurveyRateNames(TIBSQL &sq, const QString &csvFile);

// The constructive-element name table of the program into CONSTELEM: every
// element with a Russian or a Ukrainian name is inserted, or its names
// updated, each committed. The number of elements written.
int WriteConstElements(TIBSQL &sq);
// "СОУ": the name table emptied, every rate whose code holds "СОУ" turns
// its kinds-of-work percentages into constructive elements, then the table
// is written. The number of rates.
int ToolSouConstElements(TIBSQL &sq, TIBSQL &sq1);
// "Конструктивы": the rate "00П10036001500000000" loses its percentage
// groups, then the name table is written.
void ToolClearConstRate(TIBSQL &sq, TIBSQL &sq1);
// "таб. П49-13": the second percentage group of every rate of table
// П49-13 is named "установка высоковольтных двигателей". The number of
// rates.
int ToolP49Table13(TIBSQL &sq, TIBSQL &sq1);
// "Коэфф.": the index coefficients of the set "D35A909F-..." and of its
// four groups copied as new KOEFF rows under the codes of the new set (the
// set and its groups fixed codes, the rest new ones), parents mapped alike.
// A row that cannot be copied is skipped. The number of rows copied.
int ToolCopyIndexKoeff(TIBSQL &sq, TIBSQL &sq1);

// "Список видов работ": a ";"-separated file of lines "number; Russian
// name; Ukrainian name; three percentages" (a run of ";" one separator)
// makes one percentage group "специальные сооружения": a kind of work is
// found by its Russian name or added under the next free ID; a line whose
// first percentage is a number other than -1 adds an item of that kind
// with its three percentages. The four rates of the special structures
// take the group as their kinds-of-work percentages. The kinds added are
// written to `newKindsFile` and loaded into VIDRAB. The number of rates.
int ToolVidRabList(const QString &listFile, const QString &newKindsFile, TIBSQL &sq, TIBSQL &sq1);
// "Виды работ из Excel": percentage groups of many rates from the first
// sheet of the workbook, columns A to G: A the row kind (1 a new
// collection of B percentage columns and its first group named C, 2 a new
// group named C, 3 the end), else a kind of work (C Russian, D Ukrainian
// name, E to G its percentages) of the last group and, in B, the ranges of
// rates ("first#last" or one code, separated by "," or ";") that take the
// groups. Ranges whose first code is no basis code are left out and listed
// in `refused`. The kinds added are written to `newKindsFile` and loaded
// into VIDRAB. The number of rates written.
int ToolVidRabWorkbook(const QString &workbook, const QString &newKindsFile, TIBSQL &sq, TIBSQL &sq1,
                       QStringList &refused);
