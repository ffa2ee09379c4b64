#pragma once
// A dataset of a form's model whose fields are "N1" ... "Nk": the engine's
// request for field F reads the model's published text "<prefix>F" (""
// when there is none) after the dataset's row became the current one. It
// keeps the rows of the dataset (the model's row records, not owned) and
// the current row.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TReport;
class TReportParam;
struct TUserDataSet;

class TPrefixedDataSetBase {
public:
    TPrefixedDataSetBase(QString name, QString prefix, int fieldCount);
    ~TPrefixedDataSetBase();
    TPrefixedDataSetBase(const TPrefixedDataSetBase &) = delete;
    TPrefixedDataSetBase &operator=(const TPrefixedDataSetBase &) = delete;

    // Makes the dataset in the report (the one of an earlier report leaves
    // it first); a row request first moves the cursor through setCursor.
    void Create(TReportParam &model, TReport &report, std::function<void(int row)> setCursor);
    // Leaves the report.
    void Remove();
    // The dataset; none before Create.
    TUserDataSet *DataSet() const { return FDataSet.get(); }
    // Sets the dataset's row count to the count of rows (nothing without a
    // dataset).
    void Recount(int count);

    int RecNo = -1;

private:
    QString FName;
    QString FPrefix;
    int FFieldCount;
    std::unique_ptr<TUserDataSet> FDataSet;
};

template <class Row>
class TPrefixedDataSet : public TPrefixedDataSetBase {
public:
    using TPrefixedDataSetBase::TPrefixedDataSetBase;

    // The row at the cursor; none outside the rows.
    Row *Current() const { return At(RecNo); }
    Row *At(int index) const { return index >= 0 && index < int(Rows.size()) ? Rows[size_t(index)] : nullptr; }
    int Count() const { return int(Rows.size()); }
    using TPrefixedDataSetBase::Recount;
    void Recount() { TPrefixedDataSetBase::Recount(Count()); }

    std::vector<Row *> Rows;
};
