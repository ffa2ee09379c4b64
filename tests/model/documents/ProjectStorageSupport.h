#pragma once
// Projects of estimates by price collections for the tests and the
// benchmark of the project's storage: built in memory, their PROJECTS row,
// and what the projects database holds of them, byte for byte. No test
// framework here: the helper process and the benchmark use it too.

#include "IBSQL.h"
#include "UClassRascenkaBase.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UDocumentsModel.h"
#include "URatesContext.h"
#include "USmetaKinds.h"
#include "Util.h"

#include <QCryptographicHash>

#include <memory>

// The program's own kinds and rate lines; new projects of the method.
inline void PrepareProjectKinds(int32_t method = 1)
{
    ResetRatesContext();
    ResetSmetaKinds();
    DefaultProjectType = [method] { return method; };
}

// A rate A + B * X of design works, on, at 2 decimals.
inline void AppendRate(TCollRascenkaParent &list, double a, double b, double x)
{
    auto line = std::make_unique<TRascenkaBase>(tpBase);
    line->FObosnov = QStringLiteral("П1-1-1");
    line->FA = a;
    line->FB = b;
    line->FObem = x;
    line->SetVidZatrat(vzProj);
    line->SetDigCount(2);
    line->FIsCalculate = true;
    list.Add(std::move(line));
}

// A new estimate by price collections with `lines` rates, appended to the
// project, new and changed in every part.
inline TSmetaDocumentBase &AppendEstimate(TCollSmetaDocument &p, int number, int lines)
{
    auto made = p.CreateSmeta(tdBase);
    auto &smeta = static_cast<TSmetaDocumentBase &>(*made);
    smeta.CodeSelf = GetNewId();
    smeta.Num = QString::number(number);
    smeta.NameStrojka = QStringLiteral("Кошторис %1").arg(number);
    for (int i = 0; i < lines; ++i)
        AppendRate(*smeta.Rasc, 10 + i % 7, 1.5, 1 + i % 5);
    p.Add(std::move(made));
    smeta.StateDoc = 2;
    smeta.ParamModify = smeta.RascModify = smeta.ModifyKoef = true;
    return smeta;
}

// A new project of that GUID: `estimates` estimates holding `lines` lines
// in all, nothing of it saved yet.
inline std::unique_ptr<TCollSmetaDocument> MakeProject(const QString &guid, int estimates, int lines)
{
    auto p = std::make_unique<TCollSmetaDocument>();
    p->Guid = guid;
    p->Name = QStringLiteral("Проєкт для збереження");
    p->Num = QStringLiteral("ШИФР-1");
    p->SetDigCount(2);
    for (int e = 0; e < estimates; ++e)
        AppendEstimate(*p, e + 1, lines / estimates + (e < lines % estimates ? 1 : 0));
    p->CalcDocument(nullptr, nullptr, false);
    p->StateDoc = 2;
    p->ModifyProp = p->ModifyKoef = p->ModifyDopZat = p->ModifyPrnOpt = p->ModifyDCena = true;
    return p;
}

// The PROJECTS row that the project manager creates before the project is
// first saved.
inline void InsertProjectsRow(TIBDatabase &db, const QString &guid)
{
    TIBSQL q(db);
    q.SetSQL(QStringLiteral("insert into projects (guid, num, name) values (:guid, 1, :name)"));
    q.ParamByName(QStringLiteral("guid")).SetString(guid);
    q.ParamByName(QStringLiteral("name")).SetString(QStringLiteral("Проєкт"));
    q.ExecQuery();
    q.Close();
    q.Transaction().CommitRetaining();
}

// Loads the project of that GUID from the database, every row or only the
// live ones.
inline std::unique_ptr<TCollSmetaDocument> LoadProject(TIBDatabase &db, const QString &guid, bool allRows = false)
{
    auto p = std::make_unique<TCollSmetaDocument>();
    p->Guid = guid;
    TIBSQL q(db);
    if (!p->LoadFromBase(q, allRows))
        return nullptr;
    return p;
}

// Everything the database holds of the project: its DOCUMENTS rows with
// their blobs, in a fixed order, and its PROJECTS row (which every save
// touches) when asked; equal digests, equal stored projects.
inline QByteArray StoredDigest(TIBDatabase &db, const QString &guid, bool projectsRow = true)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    TIBSQL q(db);
    if (projectsRow) {
        q.SetSQL(QStringLiteral("select editdate, shifr, typeprg, sum_all, sum_dc from projects where guid = :guid"));
        q.ParamByName(QStringLiteral("guid")).SetString(guid);
        for (q.ExecQuery(); !q.Eof(); q.Next())
            for (int i = 0; i < 5; ++i)
                hash.addData(q.Fields(i).AsString().toUtf8() + '|');
        q.Close();
    }
    q.SetSQL(QStringLiteral("select guid, state, typedoc, smets, koefs, dopzat, printopt, rasc, dc from documents "
                            "where parent = :guid order by guid"));
    q.ParamByName(QStringLiteral("guid")).SetString(guid);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        for (int i = 0; i < 3; ++i)
            hash.addData(q.Fields(i).AsString().toUtf8() + '|');
        for (int i = 3; i < 9; ++i) {
            const QByteArray blob = q.Fields(i).AsBytes();
            hash.addData(QByteArray::number(blob.size()) + ':' + blob + '|');
        }
    }
    q.Close();
    q.Transaction().CommitRetaining();
    return hash.result();
}
