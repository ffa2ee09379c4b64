#pragma once
// Spreadsheet files read back by outside programs (test-only packages that
// scripts/deps.sh installs): python3-xlrd for Excel 97-2003 files, and
// LibreOffice (libreoffice-calc-nogui) converting any of them to CSV or to
// another format. Failures are reported as test failures.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// The workbook as xls_probe.py dumps it: {"user", "fonts": [...], "sheets":
// [{"name", "cells": [{"row", "col", "type", "value", "xf", "font",
// "format", "h", "v", "wrap", "borders"}], "merges": [[rlo, rhi, clo, chi]],
// "heights": {"row": twips}, "widths": {"col": width}}]}. Null on failure.
nlohmann::json ReadXls(const QString &file);

// A member of a zip package as text; empty on failure.
QString ZipMember(const QString &file, const QString &member);

// Converts every file in one LibreOffice run into outDir (format "csv",
// "ods", "xlsx", ...). A CSV conversion writes one file per sheet, named
// "<base>-<sheet>.csv"; returns false (and fails the test) when the run
// fails.
bool SofficeConvert(const QStringList &files, const QString &format, const QString &outDir);

// The CSV rows of one converted sheet (fields split at commas, quotes
// removed); empty when the file is missing.
QList<QStringList> ReadCsv(const QString &file);

// The cell value for checks: a cell of the dump, found by row and column;
// null when absent.
const nlohmann::json *XlsCell(const nlohmann::json &sheet, int row, int col);
