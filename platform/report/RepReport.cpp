/*
 * Keeps what a report owns between runs (pages, styles, variables, functions) and its links to
 * datasets it does not own. A link has two ends, the report's list and the dataset's FReport;
 * AddDataSet and RemoveDataSet change both together, and either destructor cuts it. Variables and
 * functions are stored under a trimmed, case-folded key, so code that looks them up must build the
 * key the same way.
 */
#include "RepInternal.h"

#include "Translation.h"

#include <algorithm>

TReportError::TReportError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString BandKindName(TBandKind kind)
{
    switch (kind) {
    case TBandKind::ReportTitle:
        return QStringLiteral("reportTitle");
    case TBandKind::ReportSummary:
        return QStringLiteral("reportSummary");
    case TBandKind::PageHeader:
        return QStringLiteral("pageHeader");
    case TBandKind::PageFooter:
        return QStringLiteral("pageFooter");
    case TBandKind::ColumnHeader:
        return QStringLiteral("columnHeader");
    case TBandKind::ColumnFooter:
        return QStringLiteral("columnFooter");
    case TBandKind::MasterData:
        return QStringLiteral("masterData");
    case TBandKind::DetailData:
        return QStringLiteral("detailData");
    case TBandKind::SubdetailData:
        return QStringLiteral("subdetailData");
    case TBandKind::DataHeader:
        return QStringLiteral("dataHeader");
    case TBandKind::DataFooter:
        return QStringLiteral("dataFooter");
    case TBandKind::GroupHeader:
        return QStringLiteral("groupHeader");
    case TBandKind::GroupFooter:
        return QStringLiteral("groupFooter");
    case TBandKind::Child:
        return QStringLiteral("child");
    }
    return QString();
}

TReportPage::TReportPage() : Bands(std::make_unique<TBands>()) {}
// Defined here rather than in the header, where TBands is only declared: unique_ptr needs the
// complete type to delete it.
TReportPage::~TReportPage() = default;

// FReport is left out on purpose: the report's list holds the original's address, not the copy's.
TUserDataSet::TUserDataSet(const TUserDataSet &other)
    : Name(other.Name), UserName(other.UserName), Fields(other.Fields), RangeEndCount(other.RangeEndCount),
      RecNo(other.RecNo), OnGetValue(other.OnGetValue)
{
}

// The target keeps its own registration, since the report's list still holds its address.
TUserDataSet &TUserDataSet::operator=(const TUserDataSet &other)
{
    Name = other.Name;
    UserName = other.UserName;
    Fields = other.Fields;
    RangeEndCount = other.RangeEndCount;
    RecNo = other.RecNo;
    OnGetValue = other.OnGetValue;
    return *this;
}

TUserDataSet::~TUserDataSet()
{
    if (FReport)
        FReport->RemoveDataSet(this);
}

TReport::TReport() = default;

TReport::~TReport()
{
    // Without this, a dataset that outlives the report would call RemoveDataSet on a destroyed
    // object.
    for (TUserDataSet *ds : FDataSets)
        ds->FReport = nullptr;
}

void TReport::Clear()
{
    // Checked before anything is cleared, so a refused call changes nothing.
    if (FRun)
        throw TReportError(Tr(QStringLiteral("отчет нельзя очистить во время его построения")));
    FPages.clear();
    FStyles.clear();
    FVariables.clear();
    FPrepared.Clear();
    FileName.clear();
}

TReportStyle *TReport::FindStyle(const QString &name)
{
    for (TReportStyle &style : FStyles)
        if (style.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &style;
    return nullptr;
}

void TReport::AddDataSet(TUserDataSet *dataSet)
{
    if (!dataSet || dataSet->FReport == this)
        return;
    // Must come before the new link is made, because RemoveDataSet resets FReport to null.
    if (dataSet->FReport)
        dataSet->FReport->RemoveDataSet(dataSet);
    FDataSets.push_back(dataSet);
    dataSet->FReport = this;
}

void TReport::RemoveDataSet(TUserDataSet *dataSet)
{
    if (!dataSet || dataSet->FReport != this)
        return;
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
    dataSet->FReport = nullptr;
}

TUserDataSet *TReport::FindDataSet(const QString &name) const
{
    // Only the wanted name is trimmed, not the dataset's own. When two datasets share a name, the
    // one registered first is found.
    const QString wanted = name.trimmed();
    for (TUserDataSet *ds : FDataSets)
        if ((ds->UserName.isEmpty() ? ds->Name : ds->UserName).compare(wanted, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

void TReport::SetVariable(const QString &name, const QVariant &value)
{
    // " Total " and "TOTAL" both become "total", so the later call replaces the earlier value.
    FVariables.insert(name.trimmed().toCaseFolded(), value);
}

bool TReport::HasVariable(const QString &name) const
{
    return FVariables.contains(name.trimmed().toCaseFolded());
}

QVariant TReport::Variable(const QString &name) const
{
    // An unknown name gives an invalid QVariant; HasVariable tells that apart from a variable set
    // to an invalid value.
    return FVariables.value(name.trimmed().toCaseFolded());
}

void TReport::RegisterFunction(const QString &name, std::function<void(TPrintBand &)> function)
{
    FFunctions.insert(name.trimmed().toCaseFolded(), std::move(function));
}
