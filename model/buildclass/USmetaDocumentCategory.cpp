/*
 * Holds a project document built around a construction object list and its result class, and
 * carries a binary report copy along with it. The plain stream saves the list, names and variant;
 * the archive stream wraps that stream and adds print options, ids and the report. A report read
 * from an archive waits in memReport, and while FReportPending is set the save methods take it
 * from there instead of asking the store. SaveReport or StorePendingReport later hands it to the
 * store that start-up installed.
 */
#include "USmetaDocumentCategory.h"

#include "UBuildClassReportSlots.h"
#include "UClassBuildClass.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "USmetaKinds.h"
#include "UtilSaveStream.h"

namespace {

// Null until a store is set, so each use below tests it first. The pointer is not owned: the store
// must outlive the documents that save through it.
IBuildClassReportStore *GBuildClassReportStore = nullptr;

// The printed-document kind of the calculation in the print options.
constexpr int PrintKindCategory = 9;

} // namespace

void SetBuildClassReportStore(IBuildClassReportStore *store) { GBuildClassReportStore = store; }
IBuildClassReportStore *BuildClassReportStore() { return GBuildClassReportStore; }

TSmetaDocumentCategory::TSmetaDocumentCategory(TCollSmetaDocument *project)
    : TSmetaDocument(project), FCollBuildClass(std::make_unique<TCollBuildClass>())
{
    TypeSmeta = tdCategory;
}

// Defined here because the header only forward-declares TCollBuildClass, and destroying the
// unique_ptr needs the complete type.
TSmetaDocumentCategory::~TSmetaDocumentCategory() = default;

int TSmetaDocumentCategory::GetClassResult() const { return FCollBuildClass->BuildClassResult->Classresult; }

TPrintDoc *TSmetaDocumentCategory::getCurrentPrintOpt() { return PrintOpt->Item(PrintKindCategory); }

bool TSmetaDocumentCategory::GetCanShowByNum(int num)
{
    return num == 22 || num == 26 || (num == 27 && TypeRascheta != 2);
}

bool TSmetaDocumentCategory::GetPropByNum(int num, QString &name, QString &value)
{
    // The caption is filled in before the visibility test, so a hidden number returns false with a
    // name and an empty value.
    name = PropName(num);
    value.clear();
    if (!GetCanShowByNum(num))
        return false;
    const TBuildClassParams &result = *FCollBuildClass->BuildClassResult;
    switch (num) {
    case 22: value = NameStrojka; break;
    case 26: value = QStringLiteral("CC") + QString::number(result.Classresult); break;
    case 27: value = QString::number(result.Categorycomplexity); break;
    default: break;
    }
    return true;
}

QString TSmetaDocumentCategory::SetPropByNum(int num, const QString &value)
{
    if (num == 22)
        NameStrojka = value;
    MarkParamModify();
    return QString();
}

void TSmetaDocumentCategory::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    // These three parts have no tags between them, so LoadFromStream must read them in exactly
    // this order.
    FCollBuildClass->SaveToStream(w.Payload());
    StrToStream(w.Payload(), Name);
    StrToStream(w.Payload(), Num);
    w.Put(1);
    w.PutInt32(2, TypeRascheta);
    w.End();
}

void TSmetaDocumentCategory::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            FCollBuildClass->Clear();
            FCollBuildClass->LoadFromStream(p);
            Name = StrFromStream(p);
            Num = StrFromStream(p);
            NameStrojka = FCollBuildClass->BuildClassResult->ObjectName;
            break;
        // A stream without this record leaves the variant as it was.
        case 2: TypeRascheta = p.ReadInt32(); break;
        default: break;
        }
    }
}

void TSmetaDocumentCategory::SaveToStreamArchiv(TStream &stream, const TStreamProgress &)
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // The nested stream ends with its own end marker. That is where LoadFromStream stops, leaving
    // the print options next in the payload.
    SaveToStream(p);
    PrintOpt->SaveToStream(p);
    StrToStream(p, CodeSelf);
    StrToStream(p, Parent);
    // Older readers stop after the report; the template id follows it.
    int reportId = BuildClassDefaultReportId;
    QByteArray report;
    // A waiting report may not be in the store yet, so it takes precedence.
    if (FReportPending) {
        report = memReport;
        reportId = FReportId;
    } else if (IBuildClassReportStore *store = BuildClassReportStore()) {
        report = store->LoadReport(ProjectGuid(), CodeSelf, reportId);
    }
    p.WriteInt32(int32_t(report.size()));
    p.WriteBytes(report);
    // A store with no copy gives empty bytes and -1; the record then holds length 0 and id 6.
    p.WriteInt32(report.isEmpty() || reportId < 0 ? BuildClassDefaultReportId : reportId);
    w.Put(1);
    w.End();
}

void TSmetaDocumentCategory::LoadFromStreamArchiv(TStream &stream, const TStreamProgress &)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code != 1)
            continue;
        LoadFromStream(p);
        PrintOpt->LoadFromStream(p);
        CodeSelf = StrFromStream(p);
        Parent = StrFromStream(p);
        LoadReportFromStream(p);
        // When the report was cut short nothing remains here, so the default id is used.
        FReportId = p.Remaining() >= 4 ? p.ReadInt32() : BuildClassDefaultReportId;
        FReportPending = !memReport.isEmpty();
    }
}

void TSmetaDocumentCategory::SaveReport(TIBSQL &q)
{
    IBuildClassReportStore *store = BuildClassReportStore();
    // The store is queried last, only when there is a report to save. FReportPending stays set
    // afterwards, and on later saves HasReport prevents a second write.
    if (!FReportPending || memReport.isEmpty() || !store || store->HasReport(q, ProjectGuid(), CodeSelf))
        return;
    store->StoreReport(q, ProjectGuid(), CodeSelf, FReportId, memReport);
}

void TSmetaDocumentCategory::SaveReportToStream(TStream &stream)
{
    QByteArray report;
    if (FReportPending) {
        report = memReport;
    } else if (IBuildClassReportStore *store = BuildClassReportStore()) {
        int reportId = -1;
        report = store->LoadReport(ProjectGuid(), CodeSelf, reportId);
    }
    stream.WriteInt32(int32_t(report.size()));
    stream.WriteBytes(report);
}

void TSmetaDocumentCategory::LoadReportFromStream(TStream &stream)
{
    memReport.clear();
    if (stream.Remaining() < 4)
        return;
    const int32_t length = stream.ReadInt32();
    // A record that ends before the report reads as one without a report.
    if (length > stream.Remaining()) {
        // With length 500 and 120 bytes left, skipping to the end keeps the caller from reading
        // report bytes as a template id.
        stream.SetPosition(stream.Size());
        return;
    }
    if (length <= 0)
        return;
    memReport.resize(length);
    stream.ReadBuffer(memReport.data(), length);
}

void TSmetaDocumentCategory::StorePendingReport()
{
    IBuildClassReportStore *store = BuildClassReportStore();
    if (!FReportPending || memReport.isEmpty() || !store)
        return;
    store->StoreReportNow(ProjectGuid(), CodeSelf, FReportId, memReport);
    // Cleared only after the store call returns, so an exception leaves the report waiting.
    FReportPending = false;
}

// Without a project, the Parent string read from the archive serves as the project id.
QString TSmetaDocumentCategory::ProjectGuid() const { return Project ? Project->Guid : Parent; }

void RegisterSmetaDocumentCategory()
{
    RegisterSmetaKind(tdCategory, [](TCollSmetaDocument &project) -> std::unique_ptr<TSmetaDocument> {
        return std::make_unique<TSmetaDocumentCategory>(&project);
    });
}

TBuildClassReportSlots &BuildClassReportSlots()
{
    // Built on the first call and shared by all callers.
    static TBuildClassReportSlots table;
    return table;
}
