#pragma once
// The consequence-class calculation, document kind 6 of a project: no cost
// lines, the list of construction objects with their criteria and results
// (TCollBuildClass), the variant of the norm it follows and the copy of its
// Word report that travels with it through the clipboard and archives.
//
// The report copies live in the projects database; the document reaches
// them through IBuildClassReportStore, which the Word report library
// implements and start-up installs. Without a store the document carries no
// report.

#include "UClassSmetaDocument.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TCollBuildClass;
class TIBSQL;

// The template a copy that names none was made from: the Ukrainian main
// document of the 2013 norm.
inline constexpr int BuildClassDefaultReportId = 6;

class IBuildClassReportStore {
public:
    virtual ~IBuildClassReportStore() = default;
    // The stored copy of the document's report and the template it was made
    // from; empty bytes (and -1) when there is none.
    virtual QByteArray LoadReport(const QString &projectId, const QString &estimId, int &reportId) = 0;
    // Whether the document has a stored copy, asked through the statement
    // (in its transaction).
    virtual bool HasReport(TIBSQL &q, const QString &projectId, const QString &estimId) = 0;
    // Replaces the document's copy with the bytes under the template id:
    // deletes its rows and inserts one through the statement, in the
    // statement's transaction. A failure raises and keeps the old copy.
    virtual void StoreReport(TIBSQL &q, const QString &projectId, const QString &estimId, int reportId,
                             const QByteArray &bytes) = 0;
    // The same in a transaction of its own, committed.
    virtual void StoreReportNow(const QString &projectId, const QString &estimId, int reportId,
                                const QByteArray &bytes) = 0;
};

// The store the documents use; none by default. Not owned.
void SetBuildClassReportStore(IBuildClassReportStore *store);
IBuildClassReportStore *BuildClassReportStore();

class TSmetaDocumentCategory : public TSmetaDocument {
public:
    // TypeSmeta 6, variant 0, an empty list with its defaults, no report.
    explicit TSmetaDocumentCategory(TCollSmetaDocument *project);
    ~TSmetaDocumentCategory() override;

    TCollBuildClass &CollBuildClass() { return *FCollBuildClass; }
    const TCollBuildClass &CollBuildClass() const { return *FCollBuildClass; }

    int GetTypeRascheta() const override { return TypeRascheta; }
    void SetTypeRascheta(int32_t value) override { TypeRascheta = value; }
    // The document's result class.
    int GetClassResult() const override;

    // Entry 9 of the print options.
    TPrintDoc *getCurrentPrintOpt() override;
    // 22 and 26 are shown, 27 unless the variant is 2; only 22 is edited.
    bool GetCanShowByNum(int num) override;
    bool GetCanEditByNum(int num) override { return num == 22; }
    // 22 the construction name, 26 "CC" and the class, 27 the category.
    bool GetPropByNum(int num, QString &name, QString &value) override;
    // 22 sets the construction name; every call marks the document changed.
    QString SetPropByNum(int num, const QString &value) override;

    // Record 1: the list's stream, Name, Num; record 2: the variant.
    void SaveToStream(TStream &stream) const override;
    // Empties the list and reads it back; the construction name becomes the
    // result's object name.
    void LoadFromStream(TStream &stream) override;
    // Record 1: the document's stream, the print options, CodeSelf, Parent,
    // the report (length and bytes) and the template id of the report.
    void SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress) override;
    // A record that ends before the report reads as a document without
    // one; one without the template id as a copy of template 6. A report
    // read this way is stored with the document's next save.
    void LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress = {}) override;
    // Stores a report that came with the document (clipboard, archive)
    // under the project and the document's id, through the statement of the
    // project's save, unless the document has a stored copy already (the
    // carried one was stored by an earlier save, or a newer copy was made
    // since): a later save never overwrites the copy the user edits.
    void SaveReport(TIBSQL &q) override;
    // Appends the length and the bytes of the document's report: the one
    // waiting to be stored, else the stored copy (length 0 for none).
    void SaveReportToStream(TStream &stream) override;
    // Reads a report written by SaveReportToStream into memReport.
    void LoadReportFromStream(TStream &stream) override;

    // The report that waits to be stored, if any, goes to the store now:
    // a calculator or a report must find it there.
    void StorePendingReport();
    bool ReportPending() const { return FReportPending; }
    int ReportId() const { return FReportId; }
    // The project's GUID (empty without a project).
    QString ProjectGuid() const;

    int32_t TypeRascheta = 0;
    QByteArray memReport;

private:
    std::unique_ptr<TCollBuildClass> FCollBuildClass;
    // The template memReport was made from.
    int32_t FReportId = BuildClassDefaultReportId;
    // memReport came with the document and is not stored yet.
    bool FReportPending = false;
};

// Registers kind 6 with the project's document factory.
void RegisterSmetaDocumentCategory();
