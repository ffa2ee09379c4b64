/*
 * Loads report templates from numbered .docx files into the REPORT table, packing each one into
 * its stored form on the way. One transaction spans the whole run, so a failure at one file also
 * undoes the templates written before it.
 */
#include "UReportTemplates.h"

#include "IBDatabase.h"
#include "IBSQL.h"
#include "UReportContainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int FirstReportTemplate = 6;
constexpr int LastReportTemplate = 17;
// The version mark of the templates of this program.
constexpr int ReportTemplateType = 4;

} // namespace

QString DefaultReportTemplateDir()
{
    // applicationDirPath needs an application object; without one the current directory serves as
    // the base.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return dir + QStringLiteral("/report/word");
}

QString ReportTemplateName(int reportId)
{
    // Even ids are the reports for a complex of objects, odd ones for a single object: 6 and 7
    // form such a pair.
    return reportId % 2 == 0 ? QStringLiteral("Расчет КП и КС по ДСТУ для комплекса объектов")
                             : QStringLiteral("Расчет КП и КС по ДСТУ для одиночного объекта");
}

int InstallReportTemplates(TIBDatabase &normative, const QString &folder, bool missingOnly)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int written = 0;
    TIBTransaction tr(normative);
    tr.StartTransaction();
    try {
        TIBSQL q(normative, tr);
        for (int id = FirstReportTemplate; id <= LastReportTemplate; ++id) {
            QFile file(dir.filePath(QString::number(id) + QStringLiteral(".docx")));
            if (!file.exists())
                continue;
            q.Close();
            // A row whose TEMPLATE is null counts as absent, so it is filled even with
            // missingOnly.
            q.SetSQL(QStringLiteral("select count(*) from REPORT where ID = :id and TEMPLATE is not null"));
            q.ParamByName(QStringLiteral("id")).SetInteger(id);
            q.ExecQuery();
            const bool present = q.Fields(0).AsInteger() > 0;
            q.Close();
            if (present && missingOnly)
                continue;
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("the report template cannot be read: " + file.fileName().toStdString());
            const QByteArray stored = PackReport(file.readAll());
            // The old row goes before the insert, which leaves one row per id and also resets its
            // name and type.
            q.SetSQL(QStringLiteral("delete from REPORT where ID = :id"));
            q.ParamByName(QStringLiteral("id")).SetInteger(id);
            q.ExecQuery();
            q.Close();
            q.SetSQL(QStringLiteral("insert into REPORT (ID, NAME, TEMPLATE, TYPEID) values (:id, :name, :template, :typeid)"));
            q.ParamByName(QStringLiteral("id")).SetInteger(id);
            q.ParamByName(QStringLiteral("name")).SetString(ReportTemplateName(id));
            q.ParamByName(QStringLiteral("template")).SetBytes(stored);
            q.ParamByName(QStringLiteral("typeid")).SetInteger(ReportTemplateType);
            q.ExecQuery();
            q.Close();
            ++written;
        }
        tr.Commit();
    } catch (...) {
        // The exception may come from Commit itself, so the rollback depends on whether the
        // transaction is still open.
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }
    // Counts the templates written; ids skipped for lack of a file or by missingOnly are left out.
    return written;
}
