/*
 * Registers itself as the report store for as long as it lives and keeps reports in two places
 * that are not synchronised. LoadReport and StoreReportNow work on the map, while HasReport and
 * StoreReport work on the table through the caller's query. A report saved by StoreReport is
 * therefore not found by LoadReport. Both ways of storing raise the same counter.
 */
#pragma once
// A report store of the tests: the copies in memory by project and
// document; the statement of a save writes PROJECTREPORT when one is given
// a database, so that the copy goes with the save's transaction.

#include "IBSQL.h"
#include "USmetaDocumentCategory.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>

class TBuildClassStoreFake : public IBuildClassReportStore {
public:
    struct TCopy {
        int ReportId = -1;
        QByteArray Bytes;
    };
    using TKey = std::pair<QString, QString>;

    // Registration is global and holds a plain pointer, so keep one instance at a time: the
    // destructor sets null and does not restore an earlier store.
    TBuildClassStoreFake() { SetBuildClassReportStore(this); }
    ~TBuildClassStoreFake() override { SetBuildClassReportStore(nullptr); }

    QByteArray LoadReport(const QString &projectId, const QString &estimId, int &reportId) override
    {
        const auto it = Copies.find({projectId, estimId});
        if (it == Copies.end()) {
            reportId = -1;
            return {};
        }
        reportId = it->second.ReportId;
        return it->second.Bytes;
    }
    bool HasReport(TIBSQL &q, const QString &projectId, const QString &estimId) override
    {
        q.Close();
        q.SetSQL(QStringLiteral("select count(*) from PROJECTREPORT where PROJECTID = :p and ESTIMID = :e"));
        q.ParamByName(QStringLiteral("p")).SetString(projectId);
        q.ParamByName(QStringLiteral("e")).SetString(estimId);
        q.ExecQuery();
        // count(*) gives exactly one row even when nothing matches, so the field can be read
        // without testing for the end.
        const bool found = q.Fields(0).AsInteger() > 0;
        q.Close();
        return found;
    }
    // Deleting first leaves one row per project and document. Nothing is committed here, so both
    // statements stand or fall with the caller's transaction, and a throwing insert leaves the
    // counter unchanged.
    void StoreReport(TIBSQL &q, const QString &projectId, const QString &estimId, int reportId,
                     const QByteArray &bytes) override
    {
        q.Close();
        q.SetSQL(QStringLiteral("delete from PROJECTREPORT where PROJECTID = :p and ESTIMID = :e"));
        q.ParamByName(QStringLiteral("p")).SetString(projectId);
        q.ParamByName(QStringLiteral("e")).SetString(estimId);
        q.ExecQuery();
        q.Close();
        q.SetSQL(QStringLiteral("insert into PROJECTREPORT (PROJECTID, ESTIMID, REPORTID, TEMPLATE) values (:p, :e, :r, :t)"));
        q.ParamByName(QStringLiteral("p")).SetString(projectId);
        q.ParamByName(QStringLiteral("e")).SetString(estimId);
        q.ParamByName(QStringLiteral("r")).SetInteger(reportId);
        q.ParamByName(QStringLiteral("t")).SetBytes(bytes);
        q.ExecQuery();
        q.Close();
        ++Stored;
    }
    void StoreReportNow(const QString &projectId, const QString &estimId, int reportId, const QByteArray &bytes) override
    {
        Copies[{projectId, estimId}] = {reportId, bytes};
        ++Stored;
    }

    std::map<TKey, TCopy> Copies;
    int Stored = 0;
};
