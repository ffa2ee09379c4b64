#pragma once
// The storage of Word reports: the templates in REPORT of the normative
// database and each estimate's copy in PROJECTREPORT of the projects
// database (at most one row per project and estimate), in their stored
// form (UReportContainer.h). Every write runs in a transaction of its own
// (or in the one of the statement given) and is committed whole.

#include "USmetaDocumentCategory.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

class TIBDatabase;
class TIBSQL;
class TStream;
class TWordDocument;

// A template that is missing or empty: the copy it was to replace is kept.
class EReportTemplate : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A template that is there but is no readable report (a cut-short or
// damaged package, no main document, a part too large): the copy it was to
// replace is kept too. The text holds the reader's reason, for the log.
class EReportTemplateDamaged : public EReportTemplate {
public:
    using EReportTemplate::EReportTemplate;
};

// The document of a template in its stored form. Every template is read
// through here before it is used or stored anywhere: one that cannot be
// read raises EReportTemplateDamaged.
TWordDocument ReadReportTemplate(const QByteArray &stored, int reportId);

class TdmReport : public IBuildClassReportStore {
public:
    TdmReport(TIBDatabase *projects, TIBDatabase *normative);

    void SetDatabases(TIBDatabase *projects, TIBDatabase *normative);
    TIBDatabase *Projects() const { return lDataBase; }
    TIBDatabase *Normative() const { return lDataBaseNDI; }

    // The estimate has a copy.
    bool GetReportLoaded(const QString &projectId, const QString &estimId);
    // The template of the estimate's copy; -1 when there is none, it is
    // NULL, or the query fails.
    int GetLangMsWordReportsByProjectId(const QString &projectId, const QString &estimId);
    // The estimate's copy becomes a copy of the template, in one
    // transaction. A missing or empty template raises EReportTemplate, one
    // that cannot be read EReportTemplateDamaged; either keeps the old
    // copy. Database errors pass on.
    void CopyMsWordTemplate(int reportId, const QString &projectId, const QString &estimId);
    // Deletes every copy of the project.
    void DeleteMsWordReportsByProjectId(const QString &projectId);
    // Appends the copy's stored bytes to the stream (nothing without one).
    void SaveReportToStream(const QString &projectId, const QString &estimId, TStream &stream);
    // The stored bytes of a template; empty when it is missing.
    QByteArray LoadTemplate(int reportId);
    // The stored bytes of the estimate's copy and its template; empty (and
    // -1) without one.
    QByteArray LoadCopy(const QString &projectId, const QString &estimId, int &reportId);
    // Writes a document back over the estimate's copy; raises when the copy
    // is gone or the database refuses.
    void WriteBack(const QString &projectId, const QString &estimId, const QByteArray &stored);

    // IBuildClassReportStore.
    QByteArray LoadReport(const QString &projectId, const QString &estimId, int &reportId) override;
    bool HasReport(TIBSQL &q, const QString &projectId, const QString &estimId) override;
    void StoreReport(TIBSQL &q, const QString &projectId, const QString &estimId, int reportId,
                     const QByteArray &bytes) override;
    void StoreReportNow(const QString &projectId, const QString &estimId, int reportId, const QByteArray &bytes) override;

private:
    TIBDatabase &ProjectsDb() const;
    TIBDatabase &NormativeDb() const;

    TIBDatabase *lDataBase;
    TIBDatabase *lDataBaseNDI;
};
