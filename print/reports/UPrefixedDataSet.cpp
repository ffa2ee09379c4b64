/*
 * Links a report model to the engine: Create puts a user dataset into the report, and its value
 * callback moves the cursor before it reads the model's published text.
 */
#include "UPrefixedDataSet.h"

#include "RepReport.h"
#include "UReportParam.h"

TPrefixedDataSetBase::TPrefixedDataSetBase(QString name, QString prefix, int fieldCount)
    : FName(std::move(name)), FPrefix(std::move(prefix)), FFieldCount(fieldCount)
{
}

TPrefixedDataSetBase::~TPrefixedDataSetBase() { Remove(); }

void TPrefixedDataSetBase::Create(TReportParam &model, TReport &report, std::function<void(int row)> setCursor)
{
    Remove();
    auto ds = std::make_unique<TUserDataSet>();
    ds->Name = ds->UserName = FName;
    for (int i = 1; i <= FFieldCount; ++i)
        ds->Fields << QStringLiteral("N%1").arg(i);
    const QString prefix = FPrefix;
    // The callback holds the model by reference, so Remove must come before the model goes. With
    // prefix "Row", field "N3" reads the text "RowN3".
    ds->OnGetValue = [&model, prefix, setCursor = std::move(setCursor)](TUserDataSet &dataSet, const QString &field) {
        if (setCursor)
            setCursor(dataSet.RecNo);
        return QVariant(model.PublishedText(prefix + field.trimmed()));
    };
    // The report gets a bare pointer; ownership stays in FDataSet.
    report.AddDataSet(ds.get());
    FDataSet = std::move(ds);
}

void TPrefixedDataSetBase::Remove()
{
    // The dataset leaves its report, if that is still there, as it goes.
    FDataSet.reset();
}

void TPrefixedDataSetBase::Recount(int count)
{
    if (FDataSet)
        FDataSet->RangeEndCount = count;
}
