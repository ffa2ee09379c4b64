// What the benchmarks of a project window's Excel export share: the data
// module on a test set's databases, the lines of the window's form-2-П
// estimate, its export into a named file (the file dialog answered with it)
// and the bytes of a written workbook.
#pragma once

#include "IBDatabase.h"
#include "TestDatabases.h"
#include "UClassCollRascenkaParent.h"
#include "UClassSmetaDocumentBase.h"
#include "UfmConvExcel.h"
#include "UfmProject.h"
#include "UdmData.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

// The data module on the set's projects and normative databases; the export
// asks for no file and shows no dialog until told.
inline void ConnectExportData(TdmData &dm, const TTestDatabases &dbs)
{
    dm.DBProj.SetDatabaseName(dbs.Projects());
    dm.DBProj.SetAccount(DefaultIBAccount());
    dm.DBProj.Open();
    dm.DB.SetDatabaseName(dbs.Normative());
    dm.DB.SetAccount(DefaultIBAccount());
    dm.DB.Open();
    dmData = &dm;
    ConvExcelFileDialog = [](QWidget *, const QString &, QString &) { return false; };
    ConvExcelShowDialog = [](TfmConvExcel &) {};
}

// The lines of the window's estimate; -1 without a form-2-П estimate.
inline int EstimateLineCount(TfmProject &window)
{
    auto *smeta = dynamic_cast<TSmetaDocumentBase *>(window.Smeta());
    return smeta ? smeta->Rasc->Count() : -1;
}

// The export of the window's estimate into the file, in ms; the file dialog
// refuses again afterwards.
inline double ExportEstimate(TfmProject &window, const QString &file)
{
    ConvExcelFileDialog = [file](QWidget *, const QString &, QString &name) {
        name = file;
        return true;
    };
    QFile::remove(file);
    QElapsedTimer clock;
    clock.start();
    ConvE1(1, window.Project(), window.Smeta(), nullptr);
    const double ms = clock.nsecsElapsed() / 1e6;
    ConvExcelFileDialog = [](QWidget *, const QString &, QString &) { return false; };
    return ms;
}

inline QByteArray FileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
