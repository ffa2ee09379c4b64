#pragma once
// Building blocks of the export tests: rate lines with given texts, a
// workbook saved and read back with xlrd, and the cells of one row.

#include "ExcelReadBack.h"
#include "TestSupport.h"

#include "UClassRascenkaParent.h"
#include "UfmConvExcel.h"
#include "vteExcel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

// A rate line whose printed texts are given.
class TExportLine : public TRascenkaParent {
public:
    TExportLine(const QString &num, const QString &text, double sum, TRascenkaClassType kind = tpBase)
        : TRascenkaParent(kind), Num(num), Text(text)
    {
        FIsCalculate = true;
        FSumma = sum;
        FDigCount = 2;
    }
    double CalcRasc(Parametr &, TCollRascAnalytic *, int) override { return FSumma; }
    void SaveToStream(TStream &, const TStreamProgress & = {}) override {}
    void LoadFromStream(TStream &, const TStreamProgress & = {}) override {}
    QString GetNumber() override { return Num; }
    QString get_HarakterForPrint(int, bool, bool) override { return Text; }
    QString get_NameForPrint(int, bool, QString &) override { return Basis; }
    QString get_ProcItog(int, const IPrintProcOptions *) override { return QString(); }
    QString GetRaschetString() override { return Raschet; }
    void Off() { FIsCalculate = false; }

    QString Num;
    QString Text;
    QString Basis = QStringLiteral("СЦП#табл. 5");
    QString Raschet = QStringLiteral("1500 * 1");
};

// The workbook saved into a temporary folder and read back with xlrd: the
// first sheet's cells by row, each row's texts by column.
class TSavedSheet {
public:
    explicit TSavedSheet(TvteXLSWorkbook &workbook, const QString &name = QStringLiteral("export.xls"))
    {
        File = Dir.filePath(name);
        workbook.SaveAsXLSToFile(File);
        Book = ReadXls(File);
        if (!Book.is_object() || Book["sheets"].empty()) {
            ADD_FAILURE() << "the workbook could not be read back";
            return;
        }
        Sheet = Book["sheets"][0];
        for (const auto &cell : Sheet["cells"])
            Cells[cell["row"].get<int>()][cell["col"].get<int>()] = cell;
    }

    // The value of a cell as text (numbers in their shortest form); empty
    // for a blank or missing cell.
    QString Text(int row, int col) const
    {
        const auto r = Cells.find(row);
        if (r == Cells.end())
            return QString();
        const auto c = r->second.find(col);
        if (c == r->second.end())
            return QString();
        const nlohmann::json &v = c->second["value"];
        if (v.is_string())
            return QString::fromStdString(v.get<std::string>());
        return QString::number(v.get<double>(), 'g', 15);
    }
    const nlohmann::json *Cell(int row, int col) const
    {
        const auto r = Cells.find(row);
        if (r == Cells.end())
            return nullptr;
        const auto c = r->second.find(col);
        return c == r->second.end() ? nullptr : &c->second;
    }
    // The rows that hold a non-empty value.
    std::vector<int> FilledRows() const
    {
        std::vector<int> rows;
        for (const auto &[row, cells] : Cells)
            for (const auto &[col, cell] : cells)
                if (!(cell["value"].is_string() && cell["value"].get<std::string>().empty())) {
                    rows.push_back(row);
                    break;
                }
        return rows;
    }
    double Height(int row) const
    {
        const auto &h = Sheet["heights"];
        const std::string key = std::to_string(row);
        return h.contains(key) ? h[key].get<int>() / 20.0 : 12.75;
    }
    const nlohmann::json &Font(int row, int col) const { return Book["fonts"][(*Cell(row, col))["font"].get<int>()]; }
    // A merged area as xlrd gives it: the last row and column exclusive.
    bool Merged(int rlo, int rhi, int clo, int chi) const
    {
        for (const auto &m : Sheet["merges"])
            if (m[0] == rlo && m[1] == rhi && m[2] == clo && m[3] == chi)
                return true;
        return false;
    }

    QTemporaryDir Dir;
    QString File;
    nlohmann::json Book;
    nlohmann::json Sheet;
    std::map<int, std::map<int, nlohmann::json>> Cells;
};
