// The project in the projects database and in archives: the property
// stream of the project, the rows of DOCUMENTS with their blobs, the
// PROJECTS row's totals and the archive stream.

#include "UClassSmeta.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassIspolBase.h"
#include "UClassKoefProc.h"
#include "UJobStop.h"
#include "UClassKoefficent.h"
#include "UClassLogFile.h"
#include "UClassNalog.h"
#include "UClassNorms.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmetaStadii.h"
#include "UDataServices.h"
#include "UFailureText.h"
#include "UdmData.h"
#include "Util3.h"
#include "UtilParallel.h"
#include "UtilSaveStream.h"

#include <QDateTime>
#include <QSet>

#include <exception>
#include <map>
#include <vector>

namespace {

QString &PassPhrase()
{
    static QString phrase = ProjectArchivePassPhraseDefault;
    return phrase;
}

const QString OpenErrorText = QStringLiteral("Ошибка открытия проекта");
const QString ArchiveSaveText = QStringLiteral("Сохранение проекта в архив");
const QString SaveFailedText =
    QStringLiteral("Проект не сохранен: в базе данных остался проект в том виде, в каком он был до сохранения.");
const QString ConnectionLostText = QStringLiteral("Нет связи с сервером базы данных. Проект остается открытым: "
                                                  "сохраните его, когда связь восстановится.");
const QString KeptOpenText = QStringLiteral("Проект остается открытым.");
const QString ArchiveDamagedText =
    QStringLiteral("Архив проекта поврежден или зашифрован другим ключом. Проект не восстановлен.");

void Report(const TStreamProgress &progress, const QString &text)
{
    if (!progress)
        return;
    QString out;
    progress(text, 0, 65535, out, -1);
}

// Ends the progress display however the scope is left.
struct TEndProgress {
    const TStreamProgress &Progress;
    ~TEndProgress() { Report(Progress, QString()); }
};

template <class T>
QByteArray StreamOf(const T &object)
{
    TMemoryStream s;
    object.SaveToStream(s);
    return s.Bytes();
}

// Reads a blob into the object; an empty blob changes nothing.
template <class T>
void LoadBlob(T &object, const QByteArray &blob)
{
    if (blob.isEmpty())
        return;
    TMemoryStream s(blob);
    object.LoadFromStream(s);
}

// The lines stream of an estimate is stored enciphered with the estimate's
// GUID. Blowfish in ECB mode: every blob is done apart, with a cipher of its
// own, so several blobs may be done at once on different threads.
void CipherLines(QByteArray &bytes, const QString &guid, bool encipher)
{
    TMemoryStream s(std::move(bytes));
    TStreamBF cipher;
    cipher.Init(guid);
    if (encipher)
        cipher.SaveToStream(s);
    else
        cipher.LoadFromStream(s);
    bytes = std::move(s.Bytes());
}

// A message of any failure.
QString MessageOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return db->Message();
    if (const auto *model = dynamic_cast<const EPIRExceptions *>(&e))
        return model->Message();
    return QString::fromUtf8(e.what());
}

// The blob columns of a DOCUMENTS row to write, by column name (fixed
// names of this file, never outside text).
using TBlobs = std::map<QString, QByteArray>;

// The statement's hold on the blobs' bytes let go once they are written, so
// that the caller may write the next row into the same room.
void ReleaseBlobs(TIBSQL &q, const TBlobs &blobs)
{
    for (const auto &blob : blobs)
        q.ParamByName(blob.first).SetNull();
}

// Inserts a DOCUMENTS row with its blobs.
void InsertRow(TIBSQL &q, const QString &guid, const QString &parent, int state, int typedoc, const TBlobs &blobs)
{
    QString columns = QStringLiteral("guid, parent, state, typedoc");
    QString values = QStringLiteral(":guid, :parent, :state, :typedoc");
    for (const auto &blob : blobs) {
        columns += QStringLiteral(", ") + blob.first;
        values += QStringLiteral(", :") + blob.first;
    }
    q.SetSQL(QStringLiteral("insert into documents (") + columns + QStringLiteral(") values (") + values +
             QStringLiteral(")"));
    q.ParamByName(QStringLiteral("guid")).SetString(guid);
    q.ParamByName(QStringLiteral("parent")).SetString(parent);
    q.ParamByName(QStringLiteral("state")).SetInteger(state);
    q.ParamByName(QStringLiteral("typedoc")).SetInteger(typedoc);
    for (const auto &blob : blobs)
        q.ParamByName(blob.first).SetBytes(blob.second);
    q.ExecQuery();
    q.Close();
    ReleaseBlobs(q, blobs);
}

// Updates the state, the kind and the given blobs of the project's row of
// that GUID; the state and the kind are left alone when state is negative.
void UpdateRow(TIBSQL &q, const QString &guid, const QString &parent, int state, int typedoc, const TBlobs &blobs)
{
    QStringList sets;
    if (state >= 0)
        sets << QStringLiteral("state = :state") << QStringLiteral("typedoc = :typedoc");
    for (const auto &blob : blobs)
        sets << blob.first + QStringLiteral(" = :") + blob.first;
    if (sets.isEmpty())
        return;
    q.SetSQL(QStringLiteral("update documents set ") + sets.join(QStringLiteral(", ")) +
             QStringLiteral(" where guid = :guid and parent = :parent"));
    q.ParamByName(QStringLiteral("guid")).SetString(guid);
    q.ParamByName(QStringLiteral("parent")).SetString(parent);
    if (state >= 0) {
        q.ParamByName(QStringLiteral("state")).SetInteger(state);
        q.ParamByName(QStringLiteral("typedoc")).SetInteger(typedoc);
    }
    for (const auto &blob : blobs)
        q.ParamByName(blob.first).SetBytes(blob.second);
    q.ExecQuery();
    q.Close();
    ReleaseBlobs(q, blobs);
}

// The GUIDs of the project's DOCUMENTS rows.
QSet<QString> RowsOf(TIBSQL &q, const QString &guid)
{
    QSet<QString> rows;
    q.SetSQL(QStringLiteral("select guid from documents where parent = :parent"));
    q.ParamByName(QStringLiteral("parent")).SetString(guid);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        rows.insert(q.Fields(0).AsString().trimmed());
    q.Close();
    return rows;
}

// A well-formed property stream held by the bytes: tag 1 first, every
// length within the bytes, the end mark, and behind it nothing but the
// zero padding of the cipher. What a wrong key deciphers fails this.
bool WellFormedPropertyStream(const QByteArray &bytes)
{
    TMemoryStream s(bytes);
    bool first = true;
    for (;;) {
        if (s.Size() - s.Position() < 2)
            return false;
        const uint16_t code = s.ReadValue<uint16_t>();
        if (code == END_OF_PROPERTY)
            break;
        if ((first && code != 1) || s.Size() - s.Position() < 4)
            return false;
        first = false;
        const int32_t length = s.ReadInt32();
        if (length < 0 || length > s.Size() - s.Position())
            return false;
        s.SetPosition(s.Position() + length);
    }
    const QByteArray rest = bytes.mid(qsizetype(s.Position()));
    return !first && rest.size() <= 8 && rest.count('\0') == rest.size();
}

// The organisations of a restored project refer to no row of this
// database.
void ForgetCompanyRows(std::initializer_list<TCompany *> companies)
{
    for (TCompany *company : companies) {
        company->ID = -1;
        company->ID_Bank = -1;
    }
}

} // namespace

QString ProjectArchivePassPhrase() { return PassPhrase(); }

namespace {

QString &SaverName()
{
    static QString saver;
    return saver;
}

const QString SaveConflictText = QStringLiteral("Проект уже сохранил другой пользователь (%1, %2) после того, как "
                                                "вы его открыли. Ваши изменения не записаны.");

// The edit date written by a save: later than the one it replaces, so that
// two saves never leave the same value.
QDateTime NextEditStamp(bool known, const QDateTime &previous)
{
    QDateTime now = QDateTime::currentDateTime();
    if (known && previous.isValid() && now <= previous)
        now = previous.addMSecs(1);
    return now;
}

// The condition that the stored edit date is still the one loaded, and its
// values. Dates are read in whole milliseconds, while the column keeps
// tenths of them (another tool may write such): the stored date matches
// when it falls in the millisecond loaded.
struct TEditStampMatch {
    bool Known = false;
    QDateTime Loaded;

    QString Condition() const
    {
        if (!Known)
            return QString();
        return Loaded.isValid() ? QStringLiteral(" and editdate >= :loaded and editdate < :loadedEnd")
                                : QStringLiteral(" and editdate is null");
    }
    void Bind(TIBSQL &q) const
    {
        if (!Known || !Loaded.isValid())
            return;
        q.ParamByName(QStringLiteral("loaded")).SetDateTime(Loaded);
        q.ParamByName(QStringLiteral("loadedEnd")).SetDateTime(Loaded.addMSecs(1));
    }
};

} // namespace

void SetProjectSaver(const QString &saver) { SaverName() = saver; }

QString ProjectSaver() { return SaverName(); }

void SetProjectArchivePassPhrase(const QString &passPhrase)
{
    if (!passPhrase.isEmpty())
        PassPhrase() = passPhrase;
}

// ---------------------------------------------------------------------------
// The property stream

void TCollSmetaDocument::SaveToStreamProp(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    for (const QString *text : {&Name, &Num, &Prilog, &NamePodryad, &NameZakaz, &WDate, &DopNum, &DopDate, &ZakazNum})
        StrToStream(p, *text);
    p.WriteInt32(StadSmeta);
    StrToStream(p, AdresObj);
    StrToStream(p, Prim);
    StrToStream(p, NameStrojka);
    p.WriteByte(FDigCount);
    p.WriteInt32(LangPrn);
    w.Put(1);
    Nalogs->SaveToStream(p);
    w.Put(2);
    KoefVZ->SaveToStream(p);
    w.Put(3);
    KoefProc->SaveToStream(p);
    w.Put(4);
    PodryadComp->SaveToStream(p);
    ZakazComp->SaveToStream(p);
    w.Put(5);
    ActTotal->SaveToStream(p);
    w.Put(6);
    w.PutStr(7, stKoefIndexDiscr);
    w.PutInt32(9, FTypeSmeta);
    w.PutInt32(10, CollNORMSProjIndex);
    w.PutInt32(11, FVer);
    Stadii->SaveToStream(p);
    p.WriteByte(FDigCountKoef);
    p.WriteBool(FisDigCountKoef);
    w.Put(12);
    w.PutBool(13, FCheckKoeffDCInRasc);
    w.PutInt32(14, FTypeDC);
    ExpertComp->SaveToStream(p);
    w.Put(15);
    w.End();
}

bool TCollSmetaDocument::LoadFromStreamProp(TStream &stream, const QString &guidA)
{
    try {
        if (stream.Size() - stream.Position() <= 0)
            return true;
        TMemoryStream plain;
        plain.LoadFromStream(stream);
        plain.Rewind();
        if (guidA == ProjectArchiveFormatCiphered1 || guidA == ProjectArchiveFormatCiphered2) {
            TStreamBF cipher;
            cipher.Init(ProjectArchivePassPhrase());
            cipher.LoadFromStream(plain);
            if (!WellFormedPropertyStream(plain.Bytes()))
                return false;
        }
        TMemoryStream p;
        for (uint16_t tag = GetPropertyS(plain, p); tag != END_OF_PROPERTY; tag = GetPropertyS(plain, p)) {
            switch (tag) {
            case 1:
                for (QString *text : {&Name, &Num, &Prilog, &NamePodryad, &NameZakaz, &WDate, &DopNum, &DopDate,
                                      &ZakazNum})
                    StrFromStream(p, *text);
                StadSmeta = p.ReadInt32();
                Proc->set_StadProekt(StadSmeta);
                StrFromStream(p, AdresObj);
                StrFromStream(p, Prim);
                StrFromStream(p, NameStrojka);
                FDigCount = p.ReadByte();
                LangPrn = p.ReadInt32();
                break;
            case 2: LoadProjectNalogs(*Nalogs, p); break;
            case 3: KoefVZ->LoadFromStream(p); break;
            case 4: KoefProc->LoadFromStream(p); break;
            case 5:
                PodryadComp->Clear();
                PodryadComp->LoadFromStream(p);
                ZakazComp->Clear();
                ZakazComp->LoadFromStream(p);
                if (NamePodryad.trimmed().isEmpty())
                    NamePodryad = PodryadComp->FullName;
                if (NameZakaz.trimmed().isEmpty())
                    NameZakaz = ZakazComp->FullName;
                break;
            case 6: ActTotal->LoadFromStream(p); break;
            case 7: StrFromStream(p, stKoefIndexDiscr); break;
            case 9:
                FTypeSmeta = p.ReadInt32();
                set_TypeSmeta(FTypeSmeta);
                break;
            case 10:
                CollNORMSProjIndex = p.ReadInt32();
                CollNORMSProj = CollNORMSProjIndex == 0 ? CollNORMS() : CollNORMSDSTU();
                set_TypeSmeta(FTypeSmeta);
                break;
            case 11: SetVer(p.ReadInt32()); break;
            case 12:
                Stadii->LoadFromStream(p);
                FDigCountKoef = p.ReadByte();
                FisDigCountKoef = p.ReadBool();
                break;
            case 13: FCheckKoeffDCInRasc = p.ReadBool(); break;
            case 14: SetTypeDC(p.ReadInt32()); break;
            case 15:
                ExpertComp->Clear();
                ExpertComp->LoadFromStream(p);
                break;
            default: break;
            }
        }
        return true;
    } catch (const std::exception &e) {
        LogFile->Write(Tr(OpenErrorText) + QStringLiteral(": ") + MessageOf(e));
        return false;
    }
}

// ---------------------------------------------------------------------------
// The projects database

bool TCollSmetaDocument::LoadFromBase(TIBSQL &sq, bool allRows, const TStreamProgress &progress)
{
    Clear();
    TCloseQuery close{sq};
    sq.Close();
    // The edit date as loaded: a later save of this object writes only while
    // nobody else saved in between.
    sq.SetSQL(QStringLiteral("select editdate from projects where guid = :guid"));
    sq.ParamByName(QStringLiteral("guid")).SetString(Guid);
    sq.ExecQuery();
    FEditStampKnown = !sq.Eof();
    FEditStamp = FEditStampKnown && !sq.Fields(0).IsNull() ? sq.Fields(0).AsDateTime() : QDateTime();
    sq.Close();
    sq.SetSQL(QStringLiteral("select guid, parent, smets, koefs, state, typedoc, dopzat, printopt, dc from documents "
                             "where parent = :guid and typedoc = -1"));
    sq.ParamByName(QStringLiteral("guid")).SetString(Guid);
    sq.ExecQuery();
    if (!sq.Eof()) {
        TMemoryStream smets(sq.FieldByName(QStringLiteral("smets")).AsBytes());
        if (!LoadFromStreamProp(smets)) {
            Report(progress, Tr(OpenErrorText));
            return false;
        }
        LoadBlob(*Koeff, sq.FieldByName(QStringLiteral("koefs")).AsBytes());
        LoadBlob(*DopZat, sq.FieldByName(QStringLiteral("dopzat")).AsBytes());
        DopZat->CheckNewVersionEN2();
        LoadBlob(*PrintOpt, sq.FieldByName(QStringLiteral("printopt")).AsBytes());
        LoadBlob(*DogovorCena, sq.FieldByName(QStringLiteral("dc")).AsBytes());
    }
    sq.Close();

    sq.SetSQL(allRows ? QStringLiteral("select guid, parent, smets, koefs, state, typedoc, rasc, printopt from "
                                       "documents where parent = :guid and typedoc <> -1")
                      : QStringLiteral("select guid, parent, smets, koefs, state, typedoc, rasc, printopt from "
                                       "documents where parent = :guid and typedoc <> -1 and state = 0"));
    sq.ParamByName(QStringLiteral("guid")).SetString(Guid);
    // An estimate's row as fetched.
    struct TEstimateRow {
        QString Guid, Parent;
        int State = 0, Typedoc = 0;
        QByteArray Smets, Koefs, Lines, PrintOpt;
        std::exception_ptr LinesFailure;
    };
    std::vector<TEstimateRow> rows;
    for (sq.ExecQuery(); !sq.Eof(); sq.Next()) {
        TEstimateRow &row = rows.emplace_back();
        row.Guid = sq.FieldByName(QStringLiteral("guid")).AsString().trimmed();
        row.Parent = sq.FieldByName(QStringLiteral("parent")).AsString().trimmed();
        row.State = sq.FieldByName(QStringLiteral("state")).AsInteger();
        row.Typedoc = sq.FieldByName(QStringLiteral("typedoc")).AsInteger();
        row.Smets = sq.FieldByName(QStringLiteral("smets")).AsBytes();
        row.Koefs = sq.FieldByName(QStringLiteral("koefs")).AsBytes();
        row.Lines = sq.FieldByName(QStringLiteral("rasc")).AsBytes();
        row.PrintOpt = sq.FieldByName(QStringLiteral("printopt")).AsBytes();
    }
    sq.Close();

    // Deciphering the lines is a third of a load and touches nothing but
    // its row, so the rows are deciphered on several threads. A failure is
    // kept and raised where reading in row order meets it. The estimates
    // themselves are read on this thread, in order: their readers share the
    // rates context, the rate records' cipher, the log and the progress.
    ParallelFor(
        rows.size(),
        [&rows](size_t i) {
            try {
                CipherLines(rows[i].Lines, rows[i].Guid, false);
            } catch (...) {
                rows[i].LinesFailure = std::current_exception();
            }
        });

    for (TEstimateRow &row : rows) {
        std::unique_ptr<TSmetaDocument> smeta = CreateSmeta(row.Typedoc);
        if (!smeta)
            continue;
        auto fromRow = [&] {
            smeta->CodeSelf = row.Guid;
            smeta->Parent = row.Parent;
            smeta->Project = this;
            smeta->StateDoc = row.State;
        };
        fromRow();
        if (row.LinesFailure)
            std::rethrow_exception(row.LinesFailure);
        TMemoryStream rasc(std::move(row.Lines));
        LoadBlob(*smeta, row.Smets);
        if (rasc.Size() > 0)
            smeta->LoadFromStreamRasc(rasc, progress);
        LoadBlob(*smeta->Koeff, row.Koefs);
        if (row.PrintOpt.isEmpty())
            smeta->PrintOpt->Assign(*PrintOpt);
        else
            LoadBlob(*smeta->PrintOpt, row.PrintOpt);
        // The estimate's own streams must not override what the row says,
        // and reading them changed nothing that is not stored.
        fromRow();
        smeta->ParamModify = smeta->RascModify = smeta->ModifyKoef = false;
        Add(std::move(smeta));
        row = TEstimateRow();
    }

    // Reading the properties went through the setters of the method and the
    // version; as loaded, the project holds what is stored.
    StateDoc = 0;
    ModifyProp = ModifyKoef = ModifyDopZat = ModifyPrnOpt = ModifyDCena = false;
    SetDigCount(FDigCount);
    KoeffToSmet(FTypeSmeta == 3 ? 3 : -1);
    return true;
}

void TCollSmetaDocument::SaveToBase(TIBDatabase &db, const TStreamProgress &progress,
                                    const std::function<void(TIBSQL &)> &first)
{
    // What was written, cleared once the transaction is committed.
    std::vector<TSmetaDocument *> written;
    TIBTransaction tr(db);
    try {
        tr.StartTransaction();
        TIBSQL q(db, tr);
        if (first) {
            first(q);
            q.Close();
        }
        const QDateTime stamp = NextEditStamp(FEditStampKnown, FEditStamp);
        // A loaded project is written only over the row it was loaded from:
        // the update takes the row's lock, so of two saves that met the same
        // edit date only the first finds it.
        const TEditStampMatch unchanged{FEditStampKnown, FEditStamp};
        q.SetSQL(QStringLiteral("update projects set editdate = :editdate, shifr = :shifr, typeprg = :typeprg, "
                                "SUM_ALL=:SUM_ALL, SUM_DC=:SUM_DC, compname = :compname where guid = :guid") +
                 unchanged.Condition());
        q.ParamByName(QStringLiteral("editdate")).SetDateTime(stamp);
        q.ParamByName(QStringLiteral("shifr")).SetString(Num);
        q.ParamByName(QStringLiteral("typeprg")).SetInteger(FTypeSmeta);
        q.ParamByName(QStringLiteral("SUM_ALL")).SetDouble(FSummaAll);
        q.ParamByName(QStringLiteral("SUM_DC")).SetDouble(DogovorCena->FSummaDC_full);
        q.ParamByName(QStringLiteral("compname")).SetString(ProjectSaver().left(256));
        q.ParamByName(QStringLiteral("guid")).SetString(Guid);
        unchanged.Bind(q);
        q.ExecQuery();
        const qint64 updated = q.RowsAffected();
        q.Close();
        if (FEditStampKnown && updated == 0)
            RefuseConflictingSave(q);

        const QSet<QString> rows = RowsOf(q, Guid);
        const bool whole = !rows.contains(Guid);
        TBlobs blobs;
        if (whole || ModifyProp) {
            TMemoryStream s;
            SaveToStreamProp(s);
            blobs[QStringLiteral("smets")] = s.Bytes();
        }
        if (whole || ModifyKoef)
            blobs[QStringLiteral("koefs")] = StreamOf(*Koeff);
        if (whole || ModifyDopZat)
            blobs[QStringLiteral("dopzat")] = StreamOf(*DopZat);
        if (whole || ModifyPrnOpt)
            blobs[QStringLiteral("printopt")] = StreamOf(*PrintOpt);
        if (whole || ModifyDCena)
            blobs[QStringLiteral("dc")] = StreamOf(*DogovorCena);
        if (whole)
            InsertRow(q, Guid, Guid, 0, tdProject, blobs);
        else
            UpdateRow(q, Guid, Guid, -1, tdProject, blobs);

        // The estimates' rows are built, their lines enciphered and the row
        // written one after the other, each on this thread while its bytes
        // are fresh in the processor's cache. Enciphered by a thread aside
        // while this one built the next rows, a save of 20 estimates with
        // 5 000 lines (2.75 MB of them) took 1 to 5 ms more processor time
        // besides the enciphering's 5 than it takes here (two processors;
        // 9.3 to 12.8 ms now): the two threads slowed each other's work, and
        // the thread's start and the hand-offs cost their own, for 3 to 5 ms
        // less of waiting on a save that waits 40 ms and more for its forced
        // writes.
        bool firstRow = true;
        // The room of an estimate's lines, taken again by the next one's.
        QByteArray linesRoom;
        for (const auto &item : FItem) {
            TSmetaDocument &smeta = *item;
            if (smeta.StateDoc != 1 && smeta.StateDoc != 2)
                continue;
            const bool exists = rows.contains(smeta.CodeSelf.trimmed());
            if (smeta.StateDoc == 1 && !exists)
                continue;
            const bool all = !exists;
            TBlobs rowBlobs;
            if (all || smeta.ParamModify) {
                rowBlobs[QStringLiteral("smets")] = StreamOf(smeta);
                rowBlobs[QStringLiteral("printopt")] = StreamOf(*smeta.PrintOpt);
            }
            if (all || smeta.RascModify) {
                TMemoryStream lines(std::move(linesRoom));
                lines.Empty();
                smeta.SaveToStreamRasc(lines, progress);
                QByteArray &bytes = rowBlobs[QStringLiteral("rasc")];
                bytes = std::move(lines.Bytes());
                CipherLines(bytes, smeta.CodeSelf, true);
            }
            if (all || smeta.ModifyKoef)
                rowBlobs[QStringLiteral("koefs")] = StreamOf(*smeta.Koeff);
            // Each row written is a step of the progress (a row of many
            // lines takes a while).
            if (!firstRow)
                Report(progress, QStringLiteral("@"));
            firstRow = false;
            const int state = smeta.StateDoc == 1 ? 1 : 0;
            if (exists)
                UpdateRow(q, smeta.CodeSelf, Guid, state, smeta.TypeSmeta, rowBlobs);
            else
                InsertRow(q, smeta.CodeSelf, Guid, state, smeta.TypeSmeta, rowBlobs);
            if (const auto lines = rowBlobs.find(QStringLiteral("rasc")); lines != rowBlobs.end())
                linesRoom = std::move(lines->second);
            if (smeta.StateDoc == 2)
                smeta.SaveReport(q);
            written.push_back(&smeta);
        }
        tr.Commit();
        FEditStamp = stamp;
        FEditStampKnown = true;
    } catch (const EProjectSaveConflict &e) {
        tr.Drop();
        LogFile->Write(QStringLiteral("Проект ") + Guid + QStringLiteral(" не сохранен: ") + MessageOf(e));
        throw;
    } catch (const EJobStopped &) {
        // Stopped by its progress (the program ends): nothing of it stays.
        tr.Drop();
        throw;
    } catch (const std::exception &e) {
        const QString reason = MessageOf(e);
        tr.Drop();
        LogFile->Write(QStringLiteral("Проект ") + Guid + QStringLiteral(" не сохранен: ") + reason);
        const auto *db_error = dynamic_cast<const EIBError *>(&e);
        const bool lost = (db_error && TIBDatabase::IsConnectionLost(*db_error)) || db.Lost();
        // The cause as the engine's codes tell it (a database shut by its
        // administrator is told as shut, not as a server away; a disk full
        // as such; a connection opened again after a restart by what
        // refused it); a connection lost for no other cause as lost.
        const TDatabaseFailureCause cause = FailureCause(e);
        QString causeWording;
        if (lost && (cause == TDatabaseFailureCause::OutOfReach || cause == TDatabaseFailureCause::Other))
            causeWording = Tr(ConnectionLostText);
        else if (cause != TDatabaseFailureCause::Other)
            causeWording = CauseWording(cause) + (lost ? QLatin1Char(' ') + Tr(KeptOpenText) : QString());
        throw EProjectSave(WorkFailureText(Tr(SaveFailedText), FromDatabase(e) || lost ? db.DatabaseName() : QString(),
                                           causeWording, reason));
    }

    StateDoc = 0;
    ModifyProp = ModifyKoef = ModifyDopZat = ModifyPrnOpt = ModifyDCena = false;
    for (TSmetaDocument *smeta : written) {
        if (smeta->StateDoc == 2)
            smeta->StateDoc = 0;
        smeta->ParamModify = smeta->RascModify = smeta->ModifyKoef = false;
    }
}

void TCollSmetaDocument::SaveToBaseAsCopy(TIBDatabase &db, const TStreamProgress &progress)
{
    // Where the stored project lives, read before anything changes.
    int32_t folder = 0;
    QString owner;
    QDateTime created;
    int32_t number = 0;
    {
        TIBSQL q(db);
        TCloseQuery close{q};
        try {
            q.SetSQL(QStringLiteral("select codepar, ownername, createdate from projects where guid = :guid"));
            q.ParamByName(QStringLiteral("guid")).SetString(Guid);
            q.ExecQuery();
            if (!q.Eof()) {
                folder = q.Fields(0).AsInteger();
                owner = q.Fields(1).AsString().trimmed();
                if (!q.Fields(2).IsNull())
                    created = q.Fields(2).AsDateTime();
            }
            q.Close();
            q.SetSQL(QStringLiteral("select max(num) from projects where guid <> :sentinel"));
            q.ParamByName(QStringLiteral("sentinel")).SetString(QStringLiteral("00000000-0000-0000-0000-000000000000"));
            q.ExecQuery();
            number = (q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger()) + 1;
            q.Close();
            if (q.Transaction().InTransaction())
                q.Transaction().Commit();
        } catch (const std::exception &e) {
            q.Transaction().Drop();
            throw EProjectSave(Tr(SaveFailedText) + QLatin1Char('\n') + MessageOf(e));
        }
    }
    if (!created.isValid())
        created = QDateTime::currentDateTime();

    // Everything the copy changes, to be put back should it fail.
    struct TEstimateMarks {
        TSmetaDocument *Smeta;
        QString CodeSelf;
        int32_t StateDoc;
        bool ParamModify, RascModify, ModifyKoef;
    };
    std::vector<TEstimateMarks> marks;
    for (const auto &item : FItem)
        marks.push_back({item.get(), item->CodeSelf, item->StateDoc, item->ParamModify, item->RascModify,
                         item->ModifyKoef});
    const QString oldGuid = Guid, oldName = Name;
    const int32_t oldNumInBase = NumInBase;
    const bool oldKnown = FEditStampKnown;
    const QDateTime oldStamp = FEditStamp;
    const uint8_t oldState = StateDoc;
    const bool mp = ModifyProp, mk = ModifyKoef, md = ModifyDopZat, mo = ModifyPrnOpt, mc = ModifyDCena;

    SetNewProject();
    for (const TEstimateMarks &m : marks)
        if (m.StateDoc == 1)
            m.Smeta->StateDoc = 1; // a deleted estimate has no row to copy
    Name = Tr(QStringLiteral("Копия - ")) + oldName;
    NumInBase = number;
    StateDoc = 2;
    ModifyProp = ModifyKoef = ModifyDopZat = ModifyPrnOpt = ModifyDCena = true;
    TInsertProjectRow row = InsertProjectRowOf(*this);
    try {
        SaveToBase(db, progress, [&](TIBSQL &q) { InsertProjectRow(q, row, folder, owner, created); });
    } catch (...) {
        Guid = oldGuid;
        Name = oldName;
        NumInBase = oldNumInBase;
        FEditStampKnown = oldKnown;
        FEditStamp = oldStamp;
        StateDoc = oldState;
        ModifyProp = mp;
        ModifyKoef = mk;
        ModifyDopZat = md;
        ModifyPrnOpt = mo;
        ModifyDCena = mc;
        for (const TEstimateMarks &m : marks) {
            m.Smeta->Parent = oldGuid;
            m.Smeta->CodeSelf = m.CodeSelf;
            m.Smeta->StateDoc = m.StateDoc;
            m.Smeta->ParamModify = m.ParamModify;
            m.Smeta->RascModify = m.RascModify;
            m.Smeta->ModifyKoef = m.ModifyKoef;
        }
        throw;
    }
}

void TCollSmetaDocument::RefuseConflictingSave(TIBSQL &q) const
{
    q.SetSQL(QStringLiteral("select editdate, compname from projects where guid = :guid"));
    q.ParamByName(QStringLiteral("guid")).SetString(Guid);
    q.ExecQuery();
    QDateTime savedAt;
    QString savedBy;
    if (!q.Eof()) {
        if (!q.Fields(0).IsNull())
            savedAt = q.Fields(0).AsDateTime();
        savedBy = q.Fields(1).AsString().trimmed();
    }
    q.Close();
    const QString who = savedBy.isEmpty() ? Tr(QStringLiteral("неизвестно кто")) : savedBy;
    const QString when = savedAt.isValid() ? savedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    throw EProjectSaveConflict(Tr(SaveConflictText).arg(who, when), savedBy, savedAt);
}

void TCollSmetaDocument::LoadFromBaseProjectProperties(TIBSQL &sq)
{
    Clear();
    TCloseQuery close{sq};
    sq.Close();
    sq.SetSQL(QStringLiteral("select guid,smets from documents  where parent = :parent and typedoc = -1 "));
    sq.ParamByName(QStringLiteral("parent")).SetString(Guid);
    sq.ExecQuery();
    if (!sq.Eof()) {
        TMemoryStream smets(sq.FieldByName(QStringLiteral("smets")).AsBytes());
        LoadFromStreamProp(smets);
    }
}

void TCollSmetaDocument::SaveToBaseProjectProperties(TIBSQL &sq, const CDataProject &record)
{
    TIBDatabase &db = sq.Database();
    TIBTransaction tr(db);
    tr.StartTransaction();
    try {
        TIBSQL q(db, tr);
        q.SetSQL(QStringLiteral("select count(*) from projects where guid = :guid"));
        q.ParamByName(QStringLiteral("guid")).SetString(Guid);
        q.ExecQuery();
        const bool project = q.Fields(0).AsInteger() > 0;
        q.Close();
        if (project) {
            q.SetSQL(QStringLiteral("update projects set editdate = :editdate, num = :num,  shifr = :shifr, "
                                    "name = :name  where guid = :guid"));
            q.ParamByName(QStringLiteral("editdate")).SetDateTime(QDateTime::currentDateTime());
            q.ParamByName(QStringLiteral("num")).SetInteger(record.Num);
            q.ParamByName(QStringLiteral("shifr")).SetString(record.Shifr);
            q.ParamByName(QStringLiteral("name")).SetString(record.Name);
            q.ParamByName(QStringLiteral("guid")).SetString(Guid);
            q.ExecQuery();
            q.Close();
            if (!RowsOf(q, Guid).isEmpty()) {
                Num = record.Shifr;
                TMemoryStream s;
                SaveToStreamProp(s);
                q.SetSQL(QStringLiteral("update documents set  smets = :smets where guid = :guid"));
                q.ParamByName(QStringLiteral("smets")).SetBytes(s.Bytes());
                q.ParamByName(QStringLiteral("guid")).SetString(Guid);
                q.ExecQuery();
                q.Close();
            }
        }
        tr.Commit();
    } catch (...) {
        tr.Drop();
        throw;
    }
}

void TCollSmetaDocument::LoadFromBaseProjectDopzat(TIBSQL &sq)
{
    TCloseQuery close{sq};
    sq.Close();
    sq.SetSQL(QStringLiteral("select dopzat  from documents where guid = :guid"));
    sq.ParamByName(QStringLiteral("guid")).SetString(Guid);
    sq.ExecQuery();
    if (!sq.Eof())
        LoadBlob(*DopZat, sq.FieldByName(QStringLiteral("dopzat")).AsBytes());
}

void TCollSmetaDocument::SaveToBaseProjectDopzat(TIBSQL &sq)
{
    TCloseQuery close{sq};
    sq.Close();
    if (RowsOf(sq, Guid).isEmpty())
        return;
    sq.SetSQL(QStringLiteral("update documents set dopzat = :dopzat where guid = :guid"));
    sq.ParamByName(QStringLiteral("dopzat")).SetBytes(StreamOf(*DopZat));
    sq.ParamByName(QStringLiteral("guid")).SetString(Guid);
    sq.ExecQuery();
    sq.Close();
    sq.Transaction().CommitRetaining();
}

void TCollSmetaDocument::DeleteAllSmetsFromBaseProject(TIBSQL &sq)
{
    TCloseQuery close{sq};
    sq.Close();
    sq.SetSQL(QStringLiteral("delete from documents where (parent = :guid) AND (STATE = 1)"));
    sq.ParamByName(QStringLiteral("guid")).SetString(Guid);
    sq.ExecQuery();
    sq.Close();
    sq.Transaction().CommitRetaining();
}

// ---------------------------------------------------------------------------
// Archives

void TCollSmetaDocument::SaveToArhiv(TStream &stream, const TStreamProgress &progress, TArhivIspols ispols)
{
    Report(progress, Tr(ArchiveSaveText));
    TEndProgress end{progress};
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    SaveToStreamProp(p);
    w.Put(1);
    Koeff->SaveToStream(p);
    w.Put(2);
    DopZat->SaveToStream(p);
    w.Put(3);
    PrintOpt->SaveToStream(p);
    w.Put(4);
    p.WriteInt32(GetCount() - 1);
    for (const auto &smeta : FItem) {
        TMemoryStream record;
        smeta->SaveToStreamArchiv(record, progress);
        p.WriteInt32(smeta->TypeSmeta);
        p.WriteInt32(int32_t(record.Size()));
        record.SaveToStream(p);
    }
    w.Put(5);
    DogovorCena->SaveToStream(p);
    w.Put(6);
    if (ispols == TArhivIspols::FromBase && dmData && dmData->DBProj.Connected())
        LoadIspolsFromBase(*dmData, false, Guid, FTypeSmeta)->SaveToStream(p);
    else
        CollIspBase->SaveToStream(p);
    w.Put(7);
    w.End();
}

void TCollSmetaDocument::LoadFromArhiv(TStream &stream, const QString &guidA, const TStreamProgress &progress)
{
    Clear();
    try {
        bool properties = false;
        TMemoryStream p;
        for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
            switch (tag) {
            case 1:
                if (!LoadFromStreamProp(p, guidA))
                    throw EProjectArchive(QStringLiteral("the project's properties cannot be read"));
                ForgetCompanyRows({ActTotal->PodryadComp.get(), ActTotal->ZakazComp.get(), PodryadComp.get(),
                                   ZakazComp.get(), ExpertComp.get()});
                properties = true;
                break;
            case 2: Koeff->LoadFromStream(p); break;
            case 3: DopZat->LoadFromStream(p); break;
            case 4: PrintOpt->LoadFromStream(p); break;
            case 5: {
                const int32_t last = p.ReadInt32();
                if (last < -1 || (int64_t(last) + 1) * 8 > p.Size() - p.Position())
                    throw EProjectArchive(QStringLiteral("a wrong count of estimates"));
                for (int32_t i = 0; i <= last; ++i) {
                    const int32_t typedoc = p.ReadInt32();
                    const int32_t length = p.ReadInt32();
                    if (length < 0 || length > p.Size() - p.Position())
                        throw EProjectArchive(QStringLiteral("an estimate record cut short"));
                    QByteArray bytes(length, Qt::Uninitialized);
                    p.ReadBuffer(bytes.data(), length);
                    std::unique_ptr<TSmetaDocument> smeta = CreateSmeta(typedoc);
                    if (!smeta)
                        continue;
                    smeta->TypeSmeta = typedoc;
                    smeta->Parent = Guid;
                    TMemoryStream record(bytes);
                    smeta->LoadFromStreamArchiv(record, progress);
                    Add(std::move(smeta));
                }
                break;
            }
            case 6: DogovorCena->LoadFromStream(p); break;
            case 7: CollIspBase->LoadFromStream(p); break;
            default: break;
            }
        }
        if (!properties)
            throw EProjectArchive(QStringLiteral("no project properties"));
    } catch (const EJobStopped &) {
        // Stopped by its progress, not damaged.
        Clear();
        throw;
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("Архив проекта не прочитан: ") + MessageOf(e));
        Clear();
        throw EProjectArchive(Tr(ArchiveDamagedText));
    }
}
