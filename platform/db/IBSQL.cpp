/*
 * Runs SQL statements through the Firebird client interface and converts values both ways. Setting
 * the text finds the named parameters, preparing reads the metadata of input and output, and
 * executing builds an input message from the parameter values and then opens a cursor or runs the
 * statement directly. The current row lives in one output buffer, from which the field objects
 * decode on demand, so a field shows whatever row the statement is on. Text travels as
 * Windows-1251. Closing ends the cursor but keeps the statement prepared; only unpreparing drops
 * its handle and metadata.
 */
#include "IBSQL.h"

#include "IBInternal.h"
#include "IBParams.h"
#include "Win1251.h"

#include <ibase.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

using namespace IBInternal;

namespace IBInternal {

// A column of a statement's output: its message layout.
struct TColumn {
    QString Name;
    // The SQL type without its lowest bit, which only tells whether the column may be NULL.
    unsigned Type = 0;
    int SubType = 0;
    // Power of ten of a stored integer: -2 means that 12345 stands for 123.45.
    int Scale = 0;
    unsigned Length = 0;
    unsigned Offset = 0;
    // Where the two-byte NULL indicator lies in the row buffer; anything but 0 there means NULL.
    unsigned NullOffset = 0;
};

} // namespace IBInternal

namespace {

constexpr unsigned CharSetOctets = 1;
constexpr unsigned CharSetWin1251 = 52;
// The largest value bound as a varying string; ExecOnce refuses longer ones unless the position is
// a blob.
constexpr qsizetype MaxVarying = 32765;
// Bytes moved per blob call. AsBytes keeps a buffer of this size on the stack.
constexpr unsigned BlobChunk = 32768;

// While TZ is unset, the C library looks at /etc/localtime again (a stat
// through the file system) on every local-time conversion, and QDateTime
// converts every local date it builds: a column of dates cost a system call
// per value, half the time of reading a list of projects. Naming the system's
// own zone file in TZ keeps the same zone and lets the library keep what it
// read. A zone the user set is left alone. Set before main, while the
// process has one thread.
const bool LocalZoneKept = [] {
    if (qEnvironmentVariableIsSet("TZ"))
        return false;
    qputenv("TZ", ":/etc/localtime");
    tzset();
    return true;
}();

bool IsTextType(unsigned type) { return type == SQL_TEXT || type == SQL_VARYING; }

ISC_TIMESTAMP EncodeTimestamp(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    ISC_TIMESTAMP ts;
    ts.timestamp_date = Util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
    // Firebird counts fractions in ten-thousandths of a second, so 250 ms is passed as 2500.
    ts.timestamp_time = Util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                           unsigned(t.msec()) * 10);
    return ts;
}

QDate DecodeDate(ISC_DATE date)
{
    unsigned y = 0, m = 0, d = 0;
    Util()->decodeDate(date, &y, &m, &d);
    return QDate(int(y), int(m), int(d));
}

QTime DecodeTime(ISC_TIME time)
{
    unsigned h = 0, m = 0, s = 0, f = 0;
    Util()->decodeTime(time, &h, &m, &s, &f);
    // Ten-thousandths back to milliseconds; the last digit is dropped, so 2507 gives 250.
    return QTime(int(h), int(m), int(s), int(f / 10));
}

// Gives 1 for zero and negative n. A qint64 holds the powers up to n = 18.
qint64 Pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Reads the total length of an open blob (0 when the engine does not say).
quint64 BlobLength(TStatus &st, Firebird::IBlob *blob)
{
    const unsigned char items[] = {isc_info_blob_total_length, isc_info_end};
    unsigned char result[32] = {};
    blob->getInfo(st.get(), sizeof items, items, sizeof result, result);
    if (result[0] != isc_info_blob_total_length)
        return 0;
    // The answer is the item byte, a two-byte length with the low byte first, then the value in
    // the same byte order. Length bytes 4, 0 followed by 16, 39, 0, 0 give 16 + 39 * 256 = 10000.
    const unsigned len = unsigned(result[1]) | (unsigned(result[2]) << 8);
    quint64 value = 0;
    // Eight bytes fill the result; a further one would shift past its width.
    for (unsigned i = 0; i < len && i < 8; ++i)
        value |= quint64(result[3 + i]) << (8 * i);
    return value;
}

} // namespace

// ------------------------------------------------------------------ parameter

void TIBParam::SetNull()
{
    FKind = TKind::Null;
    FBytes.clear();
}

void TIBParam::SetInteger(qint64 value)
{
    FKind = TKind::Integer;
    FInteger = value;
}

void TIBParam::SetDouble(double value)
{
    FKind = TKind::Double;
    FDouble = value;
}

void TIBParam::SetString(const QString &value)
{
    // Converted before the kind changes: when a character has no Windows-1251 form this raises and
    // the parameter keeps its former value.
    FBytes = SqlBytes(value);
    FKind = TKind::Text;
}

void TIBParam::SetBytes(const QByteArray &value)
{
    FBytes = value;
    FKind = TKind::Bytes;
}

void TIBParam::SetDateTime(const QDateTime &value)
{
    // An invalid date-time is bound as NULL rather than refused.
    if (!value.isValid()) {
        SetNull();
        return;
    }
    FKind = TKind::Timestamp;
    FDateTime = value;
}

void TIBParam::SetDate(const QDate &value)
{
    if (!value.isValid()) {
        SetNull();
        return;
    }
    SetDateTime(QDateTime(value, QTime(0, 0)));
}

// ------------------------------------------------------------------ statement

struct TIBSQL::TImpl {
    // Owned here; null means that the statement is not prepared.
    Firebird::IStatement *Statement = nullptr;
    // Set only while a result set is open. A statement that returns its single row directly has
    // none.
    Firebird::IResultSet *Cursor = nullptr;
    Firebird::IMessageMetadata *InMeta = nullptr;
    Firebird::IMessageMetadata *OutMeta = nullptr;
    unsigned Flags = 0;
    // Decides whether affected rows are counted, whether the transaction is marked as having
    // written, and what ChangesStructure answers.
    unsigned StatementType = 0;
    std::vector<TColumn> Columns;
    std::vector<unsigned char> OutBuffer;
    // Whether OutBuffer holds a row that fields may read; FieldData raises when it does not.
    bool HasRow = false;
    // The connection broke while the cursor was open.
    bool CursorLost = false;
    // The input message built for the last execution, reused while the kinds
    // and sizes of the values stay the same.
    Firebird::IMessageMetadata *BuiltMeta = nullptr;
    // Type, length and character set of each position, three numbers apiece, as BuiltMeta
    // describes them.
    std::vector<quint32> BuiltKey;
    std::vector<unsigned char> InBuffer;

    void ReleaseMeta()
    {
        for (Firebird::IMessageMetadata **m : {&InMeta, &OutMeta, &BuiltMeta}) {
            if (*m)
                (*m)->release();
            *m = nullptr;
        }
        // Cleared together with BuiltMeta, so the next execution builds its message from the new
        // metadata.
        BuiltKey.clear();
        Columns.clear();
        OutBuffer.clear();
    }
};

TIBSQL::TIBSQL(TIBDatabase &database) : TIBSQL(database, database.DefaultTransaction()) {}

// The statement keeps references to both objects and uses the database again in its destructor, so
// both must outlive it.
TIBSQL::TIBSQL(TIBDatabase &database, TIBTransaction &transaction)
    : FDatabase(database), FTransaction(transaction), FImpl(std::make_unique<TImpl>())
{
    if (&transaction.Database() != &database)
        throw EIBError(QStringLiteral("The transaction belongs to another database"));
    // Entered last, when nothing more can fail here: a constructor that raised earlier leaves no
    // dangling pointer in the list.
    FDatabase.FStatements.push_back(this);
}

TIBSQL::~TIBSQL()
{
    Unprepare();
    auto &list = FDatabase.FStatements;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Afterwards there is no row and the end is reported, whether or not the close succeeded. The
// failure path releases the cursor by hand because only a successful close does so itself.
void TIBSQL::CloseCursor() noexcept
{
    if (FImpl->Cursor) {
        try {
            TStatus st(FDatabase);
            FImpl->Cursor->close(st.get()); // releases the cursor on success
        } catch (const Firebird::FbException &) {
            FImpl->Cursor->release();
        }
        FImpl->Cursor = nullptr;
    }
    FImpl->HasRow = false;
    FEof = true;
}

bool TIBSQL::HasCursor() const { return FImpl->Cursor != nullptr; }

// Leaves FEof false, so that a broken read does not look like the normal end of the rows; Next
// then raises. CloseCursor sets FEof to true, so calling it after this would undo that.
void TIBSQL::LoseCursor() noexcept
{
    FImpl->CursorLost = true;
    FEof = false;
}

// The cursor goes before the statement it came from, and the metadata last. The text, the
// parameters and their values stay, which lets PrepareOnce build everything again.
void TIBSQL::Unprepare() noexcept
{
    CloseCursor();
    if (FImpl->Statement) {
        try {
            TStatus st(FDatabase);
            FImpl->Statement->free(st.get()); // releases the statement on success
        } catch (const Firebird::FbException &) {
            FImpl->Statement->release();
        }
        FImpl->Statement = nullptr;
    }
    FImpl->ReleaseMeta();
}

// Keeps one parameter per distinct name and, for each marker, the index of its parameter. With "a
// = :X or b = :Y or c = :x" FParams holds X and Y and FPositions is 0, 1, 0, so one value set for
// X serves two positions.
void TIBSQL::ResetParams()
{
    FParams.clear();
    FPositions.clear();
    if (!FParamCheck)
        return; // positional parameters appear when prepared
    const TIBParsedSQL parsed = IBParseParams(FSQL);
    for (const QString &name : parsed.Names) {
        int index = -1;
        for (size_t i = 0; i < FParams.size(); ++i)
            if (FParams[i]->Name() == name)
                index = int(i);
        if (index < 0) {
            FParams.push_back(std::unique_ptr<TIBParam>(new TIBParam(name)));
            index = int(FParams.size()) - 1;
        }
        FPositions.push_back(index);
    }
}

void TIBSQL::SetSQL(const QString &sql)
{
    Close();
    // The same text keeps the prepared statement, which makes repeated execution with new values
    // cheap.
    if (sql != FSQL) {
        Unprepare();
        FSQL = sql;
        ResetParams();
        return;
    }
    // Unset is not NULL: ExecOnce refuses to run until each parameter has been given a value
    // again.
    for (auto &p : FParams)
        p->FKind = TIBParam::TKind::Unset;
}

void TIBSQL::SetParamCheck(bool on)
{
    if (on == FParamCheck)
        return;
    // The text sent to the engine depends on this switch, so a statement prepared under the other
    // setting cannot be kept. Values already set are lost with the rebuilt parameters.
    Unprepare();
    FParamCheck = on;
    ResetParams();
}

TIBParam &TIBSQL::ParamByName(const QString &name)
{
    const QString key = name.toUpper();
    for (auto &p : FParams)
        if (p->Name() == key)
            return *p;
    throw EIBError(QStringLiteral("Parameter :%1 is not in the statement").arg(name));
}

// With parameter checking off the markers are known only to the engine, so asking for the count
// prepares the statement, which can connect and start a transaction.
int TIBSQL::ParamCount()
{
    if (!FParamCheck)
        Prepare();
    return int(FParams.size());
}

TIBParam &TIBSQL::Param(int index)
{
    if (index < 0 || index >= ParamCount())
        throw EIBError(QStringLiteral("No parameter %1 in the statement").arg(index));
    return *FParams[size_t(index)];
}

bool TIBSQL::Prepared() const { return FImpl->Statement != nullptr; }

bool TIBSQL::ChangesStructure() const { return Prepared() && FImpl->StatementType == isc_info_sql_stmt_ddl; }

void TIBSQL::Prepare()
{
    FDatabase.RunReconnecting(this, [this] { PrepareOnce(); });
}

// Does nothing when already prepared. Otherwise it fills TImpl from the engine's metadata, and
// after a failure it leaves the statement wholly unprepared, never half filled. ExecOnce calls
// this directly instead of Prepare, so one reconnecting run is not nested in another.
void TIBSQL::PrepareOnce()
{
    if (Prepared())
        return;
    FDatabase.EnsureConnected();
    if (FSQL.trimmed().isEmpty())
        throw EIBError(QStringLiteral("No statement text"));
    // The engine prepares within a transaction, whose handle is passed below, so one is started if
    // needed.
    if (!FTransaction.InTransaction())
        FTransaction.StartTransaction();
    const QByteArray text = SqlBytes(FParamCheck ? IBParseParams(FSQL).Text : FSQL);
    TImpl &d = *FImpl;
    try {
        TStatus st(FDatabase);
        d.Statement = FDatabase.Attachment()->prepare(st.get(), FTransaction.Handle(), unsigned(text.size()),
                                                      text.constData(), unsigned(FDatabase.SQLDialect()),
                                                      Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        d.Flags = d.Statement->getFlags(st.get());
        d.StatementType = d.Statement->getType(st.get());
        d.InMeta = d.Statement->getInputMetadata(st.get());
        d.OutMeta = d.Statement->getOutputMetadata(st.get());
        const unsigned inCount = d.InMeta->getCount(st.get());
        // Each position needs a parameter to take its value from; a different count would leave
        // the two lists out of step in ExecOnce.
        if (FParamCheck && inCount != FPositions.size())
            throw EIBError(QStringLiteral("The statement has %1 parameters but names %2").arg(inCount).arg(FPositions.size()));
        // Prepared again (the connection was opened anew): the markers and
        // their values stay.
        if (!FParamCheck && FParams.size() != inCount) {
            FParams.clear();
            FPositions.clear();
            for (unsigned i = 0; i < inCount; ++i) {
                FParams.push_back(std::unique_ptr<TIBParam>(new TIBParam(QString())));
                FPositions.push_back(int(i));
            }
        }
        const unsigned outCount = d.OutMeta->getCount(st.get());
        d.Columns.resize(outCount);
        for (unsigned i = 0; i < outCount; ++i) {
            TColumn &c = d.Columns[i];
            c.Name = QString::fromUtf8(d.OutMeta->getAlias(st.get(), i)).trimmed();
            // A column without an alias goes by its field name.
            if (c.Name.isEmpty())
                c.Name = QString::fromUtf8(d.OutMeta->getField(st.get(), i)).trimmed();
            // Clears the nullable bit, so that the type can be compared with the plain SQL_
            // constants.
            c.Type = d.OutMeta->getType(st.get(), i) & ~1u;
            c.SubType = d.OutMeta->getSubType(st.get(), i);
            c.Scale = d.OutMeta->getScale(st.get(), i);
            c.Length = d.OutMeta->getLength(st.get(), i);
            c.Offset = d.OutMeta->getOffset(st.get(), i);
            c.NullOffset = d.OutMeta->getNullOffset(st.get(), i);
        }
        // Sized once for a whole row; each fetch overwrites it.
        d.OutBuffer.assign(d.OutMeta->getMessageLength(st.get()), 0);
    } catch (const Firebird::FbException &e) {
        const EIBError error = ErrorFrom(e, FDatabase);
        Unprepare();
        throw error;
    } catch (const EIBError &) {
        // Errors raised by the checks above need the same clean-up, or Prepared would answer true
        // for a refused statement.
        Unprepare();
        throw;
    }
}

namespace {

// What the input message holds at one position.
struct TSlot {
    unsigned Type;
    unsigned Length;
    unsigned CharSet;
    bool Blob; // the value goes into a blob created for it
};

// Doubles from 64 until the value fits: 10 gives 64, 65 gives 128, and 20000 gives 32768, cut to
// 32765. Values of similar size thus share a length, and the built message can be used again.
unsigned RoundedLength(qsizetype n)
{
    unsigned len = 64;
    while (qsizetype(len) < n)
        len *= 2;
    return unsigned(qMin<qsizetype>(len, MaxVarying));
}

} // namespace

void TIBSQL::ExecQuery()
{
    FDatabase.RunReconnecting(this, [this] { ExecOnce(); });
}

// Works in three steps: choose a type for each position from its value, rebuild the input message
// only if that layout changed, then fill the buffer and run. After a database error the cursor is
// closed but the statement stays prepared.
void TIBSQL::ExecOnce()
{
    // Ends an earlier result and also clears a lost cursor, so the statement can be used again
    // after a broken read.
    Close();
    PrepareOnce();
    TImpl &d = *FImpl;
    // Checked before any blob is created or anything is run.
    for (const auto &p : FParams)
        if (!p->IsSet())
            throw EIBError(QStringLiteral("Parameter :%1 has no value").arg(p->Name()));
    try {
        TStatus st(FDatabase);
        Firebird::IAttachment *att = FDatabase.Attachment();
        Firebird::ITransaction *tra = FTransaction.Handle();
        const unsigned inCount = unsigned(FPositions.size());

        // Decide the type of every position from its value.
        std::vector<TSlot> layout(inCount);
        std::vector<quint32> key;
        key.reserve(inCount * 3);
        for (unsigned i = 0; i < inCount; ++i) {
            const TIBParam &p = *FParams[size_t(FPositions[i])];
            const unsigned origType = d.InMeta->getType(st.get(), i) & ~1u;
            const unsigned origCharSet = d.InMeta->getCharSet(st.get(), i);
            // A NULL keeps the type that the statement itself expects at this position.
            TSlot s{origType, d.InMeta->getLength(st.get(), i), origCharSet, false};
            switch (p.FKind) {
            case TIBParam::TKind::Integer:
                // Whole numbers are sent as 64 bits whatever the column's width; the engine
                // converts them to the column's type.
                s = {SQL_INT64, 8, 0, false};
                break;
            case TIBParam::TKind::Double:
                s = {SQL_DOUBLE, 8, 0, false};
                break;
            case TIBParam::TKind::Timestamp:
                s = {SQL_TIMESTAMP, 8, 0, false};
                break;
            case TIBParam::TKind::Text:
            case TIBParam::TKind::Bytes:
                // For a blob position the message carries only an id; the bytes are stored
                // separately while the buffer is filled.
                if (origType == SQL_BLOB) {
                    s.Blob = true;
                } else {
                    if (p.FBytes.size() > MaxVarying)
                        throw EIBError(QStringLiteral("The value of :%1 is longer than %2 bytes").arg(p.Name()).arg(MaxVarying));
                    // Text was converted to Windows-1251 and is labelled so. Raw bytes take the
                    // character set of a text position, so the engine does not transliterate them,
                    // and count as octets elsewhere.
                    const unsigned cs = p.FKind == TIBParam::TKind::Text
                        ? CharSetWin1251
                        : (IsTextType(origType) ? origCharSet : CharSetOctets);
                    s = {SQL_VARYING, RoundedLength(p.FBytes.size()), cs, false};
                }
                break;
            default:
                break;
            }
            layout[i] = s;
            // The Blob flag needs no place in the key: such a slot keeps the statement's own type
            // and length, and its description is the same for a value and for NULL.
            key.push_back(s.Type);
            key.push_back(s.Length);
            key.push_back(s.CharSet);
        }

        if (!d.BuiltMeta || key != d.BuiltKey) {
            // The builder starts from the statement's own metadata, so positions skipped below
            // keep their description.
            TRef<Firebird::IMetadataBuilder> builder(d.InMeta->getBuilder(st.get()));
            for (unsigned i = 0; i < inCount; ++i) {
                const TSlot &s = layout[i];
                if (s.Blob)
                    continue;
                builder->setType(st.get(), i, s.Type);
                builder->setLength(st.get(), i, s.Length);
                // The scale is reset because the value is sent unscaled: for a column of scale -2
                // a 5 sent with the inherited scale would mean 0.05.
                if (s.Type == SQL_VARYING)
                    builder->setCharSet(st.get(), i, s.CharSet);
                else
                    builder->setScale(st.get(), i, 0);
            }
            Firebird::IMessageMetadata *meta = builder->getMetadata(st.get());
            if (d.BuiltMeta)
                d.BuiltMeta->release();
            d.BuiltMeta = meta;
            d.BuiltKey = key;
            d.InBuffer.assign(meta->getMessageLength(st.get()), 0);
        }

        Firebird::IMessageMetadata *meta = d.BuiltMeta;
        unsigned char *buf = d.InBuffer.data();
        // Clears what the previous execution left, since a NULL position writes only its
        // indicator.
        std::fill(d.InBuffer.begin(), d.InBuffer.end(), 0);
        for (unsigned i = 0; i < inCount; ++i) {
            const TIBParam &p = *FParams[size_t(FPositions[i])];
            // Values are copied with memcpy, which asks for no particular alignment of the buffer
            // position.
            unsigned char *data = buf + meta->getOffset(st.get(), i);
            auto *nullFlag = reinterpret_cast<ISC_SHORT *>(buf + meta->getNullOffset(st.get(), i));
            *nullFlag = p.IsNull() ? -1 : 0;
            if (p.IsNull())
                continue;
            switch (p.FKind) {
            case TIBParam::TKind::Integer: {
                const ISC_INT64 v = p.FInteger;
                std::memcpy(data, &v, sizeof v);
                break;
            }
            case TIBParam::TKind::Double:
                std::memcpy(data, &p.FDouble, sizeof p.FDouble);
                break;
            case TIBParam::TKind::Timestamp: {
                const ISC_TIMESTAMP ts = EncodeTimestamp(p.FDateTime);
                std::memcpy(data, &ts, sizeof ts);
                break;
            }
            case TIBParam::TKind::Text:
            case TIBParam::TKind::Bytes:
                if (layout[i].Blob) {
                    ISC_QUAD id{};
                    TRef<Firebird::IBlob> blob(att->createBlob(st.get(), tra, &id, 0, nullptr));
                    // Written in pieces: 70000 bytes go as 32768, 32768 and 4464. An empty value
                    // writes no segment and leaves an empty blob, not NULL.
                    for (qsizetype pos = 0; pos < p.FBytes.size(); pos += BlobChunk) {
                        const qsizetype n = qMin<qsizetype>(BlobChunk, p.FBytes.size() - pos);
                        blob->putSegment(st.get(), unsigned(n), p.FBytes.constData() + pos);
                    }
                    blob->close(st.get()); // releases the blob on success
                    // Only forgets the pointer, for the close has already released the blob; if
                    // the close raises, TRef releases it instead.
                    blob.release();
                    std::memcpy(data, &id, sizeof id);
                } else {
                    // A varying value is a two-byte length followed by the bytes. The size was
                    // checked against MaxVarying above, so it fits.
                    const ISC_USHORT n = ISC_USHORT(p.FBytes.size());
                    std::memcpy(data, &n, sizeof n);
                    std::memcpy(data + sizeof n, p.FBytes.constData(), n);
                }
                break;
            default:
                break;
            }
        }

        const bool hasOutput = !d.Columns.empty();
        if (d.Flags & Firebird::IStatement::FLAG_HAS_CURSOR) {
            d.Cursor = d.Statement->openCursor(st.get(), tra, meta, buf, d.OutMeta, 0);
            FRowsAffected = 0;
            // The first row is read at once, so its fields can be used and the end is known as
            // soon as ExecQuery returns.
            Fetch();
        } else {
            // Without a cursor the engine writes the single output row, if there is one, straight
            // into OutBuffer. Next later finds no cursor and ends the result.
            d.Statement->execute(st.get(), tra, meta, buf, hasOutput ? d.OutMeta : nullptr,
                                 hasOutput ? d.OutBuffer.data() : nullptr);
            d.HasRow = hasOutput;
            FEof = !hasOutput;
            const unsigned type = d.StatementType;
            FRowsAffected = (type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update ||
                             type == isc_info_sql_stmt_delete)
                ? qint64(d.Statement->getAffectedRecords(st.get()))
                : 0;
        }
        // Whatever is not a plain select counts as writing, structure changes and procedure calls
        // included.
        if (d.StatementType != isc_info_sql_stmt_select)
            FTransaction.FWrote = true;
    } catch (const Firebird::FbException &e) {
        const EIBError error = ErrorFrom(e, FDatabase);
        CloseCursor();
        throw error;
    }
}

// Needs an open cursor and lets database errors through; ExecOnce and Next each handle them in
// their own way.
void TIBSQL::Fetch()
{
    TImpl &d = *FImpl;
    TStatus st(FDatabase);
    const int r = d.Cursor->fetchNext(st.get(), d.OutBuffer.data());
    d.HasRow = r == Firebird::IStatus::RESULT_OK;
    FEof = !d.HasRow;
}

void TIBSQL::Next()
{
    // Tested before FEof: a caller that went on reading must learn that rows are missing.
    if (FImpl->CursorLost)
        throw EIBError(QStringLiteral("The connection to the database broke before the rows were read"), 0,
                       isc_lost_db_connection);
    if (FEof)
        return;
    // The only row of a statement without a cursor has been used, so this step is the end.
    if (!FImpl->Cursor) {
        FImpl->HasRow = false;
        FEof = true;
        return;
    }
    try {
        Fetch();
    } catch (const Firebird::FbException &e) {
        const EIBError error = ErrorFrom(e, FDatabase);
        CloseCursor();
        // A read broken halfway is not repeated here, because the rows already handed out cannot
        // be taken back; the caller gets the error.
        if (TIBDatabase::IsConnectionLost(error)) {
            FDatabase.DropLost();
            throw FDatabase.WhyLost(error);
        }
        throw error;
    }
}

// The statement stays prepared and the parameter values stay set.
void TIBSQL::Close()
{
    CloseCursor();
    FImpl->CursorLost = false;
}

int TIBSQL::FieldCount() const { return int(FImpl->Columns.size()); }

TIBField TIBSQL::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EIBError(QStringLiteral("No column %1 in the result").arg(index));
    return TIBField(*this, index);
}

// Ignores case and gives the first match when several columns share a name; -1 when there is none.
int TIBSQL::FieldIndex(const QString &name) const
{
    const auto &cols = FImpl->Columns;
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TIBField TIBSQL::FieldByName(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EIBError(QStringLiteral("No column %1 in the result").arg(name));
    return TIBField(*this, i);
}

// Returns null for an SQL NULL and raises when there is no row, so callers can tell the two apart.
// The pointer leads into OutBuffer and holds the value only until the next fetch or execution.
const unsigned char *TIBSQL::FieldData(int index, unsigned &type) const
{
    const TImpl &d = *FImpl;
    if (!d.HasRow)
        throw EIBError(QStringLiteral("No current row"));
    const TColumn &c = d.Columns[size_t(index)];
    type = c.Type;
    const unsigned char *buf = d.OutBuffer.data();
    if (*reinterpret_cast<const ISC_SHORT *>(buf + c.NullOffset) != 0)
        return nullptr;
    return buf + c.Offset;
}

// ---------------------------------------------------------------------- field

struct TIBField::TNumber {
    // Tells which member counts: Integer with Scale when true, Double when false.
    bool IsInteger = true;
    qint64 Integer = 0; // unscaled value
    int Scale = 0;
    double Double = 0;
};

QString TIBField::Name() const { return FSQL.FImpl->Columns[size_t(FIndex)].Name; }

int TIBField::SqlType() const { return int(FSQL.FImpl->Columns[size_t(FIndex)].Type); }

int TIBField::SqlLength() const { return int(FSQL.FImpl->Columns[size_t(FIndex)].Length); }

bool TIBField::IsNull() const
{
    unsigned type = 0;
    return FSQL.FieldData(FIndex, type) == nullptr;
}

// Text and blobs give their stored bytes, other types the bytes of their text form. AsString calls
// back here only for text and blobs, so the two never call each other in a circle.
QByteArray TIBField::AsBytes() const
{
    unsigned type = 0;
    const unsigned char *p = FSQL.FieldData(FIndex, type);
    if (!p)
        return {};
    const TColumn &c = FSQL.FImpl->Columns[size_t(FIndex)];
    switch (type) {
    case SQL_TEXT:
        // A fixed-length column comes at its full length, padding blanks included.
        return QByteArray(reinterpret_cast<const char *>(p), qsizetype(c.Length));
    case SQL_VARYING: {
        ISC_USHORT n = 0;
        std::memcpy(&n, p, sizeof n);
        return QByteArray(reinterpret_cast<const char *>(p + sizeof n), qsizetype(n));
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        // The row holds only the blob's id, and opening it takes a live transaction, so a blob
        // must be read before the commit or rollback.
        if (!FSQL.Transaction().InTransaction())
            throw EIBError(QStringLiteral("Blob %1 cannot be read: the transaction has ended").arg(c.Name));
        QByteArray out;
        try {
            TStatus st(FSQL.Database());
            TRef<Firebird::IBlob> blob(
                FSQL.Database().Attachment()->openBlob(st.get(), FSQL.Transaction().Handle(), &id, 0, nullptr));
            const quint64 total = BlobLength(st, blob.get());
            if (total > quint64(std::numeric_limits<int>::max()))
                throw EIBError(QStringLiteral("Blob %1 is too large (%2 bytes)").arg(c.Name).arg(total));
            // The declared length only sizes the first allocation.
            out.reserve(qsizetype(qMin<quint64>(total, 64u << 20)));
            char chunk[BlobChunk];
            for (;;) {
                unsigned got = 0;
                const int r = blob->getSegment(st.get(), sizeof chunk, chunk, &got);
                // RESULT_SEGMENT means that the segment is longer than the chunk and its rest
                // comes with the next call; both results bring bytes to append.
                if (r != Firebird::IStatus::RESULT_OK && r != Firebird::IStatus::RESULT_SEGMENT)
                    break;
                out.append(chunk, qsizetype(got));
            }
            blob->close(st.get()); // releases the blob on success
            blob.release();
        } catch (const Firebird::FbException &e) {
            throw ErrorFrom(e, FSQL.Database());
        }
        return out;
    }
    default:
        return ToWin1251Lossy(AsString());
    }
}

// Copies the value out by type and brings it to one of two forms. A stored 12345 of scale -2
// becomes the double 123.45, while a whole number stays an exact integer.
TIBField::TNumber TIBField::ReadNumber(unsigned type, const unsigned char *p, int scale, const QString &name, const QString &text)
{
    TIBField::TNumber n;
    n.Scale = scale;
    switch (type) {
    case SQL_SHORT: {
        ISC_SHORT v;
        std::memcpy(&v, p, sizeof v);
        n.Integer = v;
        break;
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, p, sizeof v);
        n.Integer = v;
        break;
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, p, sizeof v);
        n.Integer = v;
        break;
    }
    case SQL_BOOLEAN:
        n.Integer = *p ? 1 : 0;
        n.Scale = 0;
        break;
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, sizeof v);
        n.IsInteger = false;
        n.Double = v;
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, p, sizeof v);
        n.IsInteger = false;
        n.Double = v;
        break;
    }
    // Text is tried as an integer first, to keep all digits of a long number, then as a double.
    // Empty or other text raises.
    default: {
        bool ok = false;
        const QString t = text.trimmed();
        n.Integer = t.toLongLong(&ok);
        n.Scale = 0;
        if (!ok) {
            n.IsInteger = false;
            n.Double = t.toDouble(&ok);
        }
        if (!ok)
            throw EIBError(QStringLiteral("Column %1 does not hold a number: \"%2\"").arg(name, t));
    }
    }
    // After this an integer result has a scale of 0 or more, which is why callers may multiply by
    // Pow10(Scale).
    if (n.IsInteger && n.Scale < 0) {
        n.IsInteger = false;
        n.Double = double(n.Integer) / double(Pow10(-n.Scale));
    }
    return n;
}

int TIBField::AsInteger() const
{
    const qint64 v = AsInt64();
    // Raises rather than cutting the value to 32 bits.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EIBError(QStringLiteral("Column %1: %2 does not fit an integer").arg(Name()).arg(v));
    return int(v);
}

// False means NULL, and n is then left alone; the number readers turn that into 0.
bool TIBField::Number(TNumber &n) const
{
    unsigned type = 0;
    const unsigned char *p = FSQL.FieldData(FIndex, type);
    if (!p)
        return false;
    const TColumn &c = FSQL.FImpl->Columns[size_t(FIndex)];
    // These types do not hold a number in binary form, so their text is fetched for ReadNumber;
    // the others pass an empty string.
    const bool text = IsTextType(type) || type == SQL_BLOB;
    n = ReadNumber(type, p, c.Scale, c.Name, text ? AsString() : QString());
    return true;
}

qint64 TIBField::AsInt64() const
{
    TNumber n;
    if (!Number(n))
        return 0;
    if (n.IsInteger)
        return n.Integer * Pow10(n.Scale);
    // The bound lies just below 2^63, about 9.223e18, so llround never gets a value outside its
    // range; infinities and NaN are refused too.
    if (!std::isfinite(n.Double) || std::fabs(n.Double) >= 9.2e18)
        throw EIBError(QStringLiteral("Column %1: %2 does not fit an integer").arg(Name()).arg(n.Double));
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return qint64(std::llround(n.Double));
}

double TIBField::AsDouble() const
{
    TNumber n;
    if (!Number(n))
        return 0;
    return n.IsInteger ? double(n.Integer) * double(Pow10(n.Scale)) : n.Double;
}

QString TIBField::AsString() const
{
    unsigned type = 0;
    const unsigned char *p = FSQL.FieldData(FIndex, type);
    if (!p)
        return {};
    const TColumn &c = FSQL.FImpl->Columns[size_t(FIndex)];
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
        return FromWin1251(AsBytes());
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
        const QDateTime dt = AsDateTime();
        if (type == SQL_TYPE_DATE)
            return dt.date().toString(Qt::ISODate);
        if (type == SQL_TYPE_TIME)
            return dt.time().toString(QStringLiteral("hh:mm:ss"));
        // Whole seconds only; a fraction of a second does not appear in the text.
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default: {
        const TNumber n = ReadNumber(type, p, c.Scale, c.Name, QString());
        // The fewest digits that read back as the same double: 123.45 stays "123.45", and a stored
        // 1000 of scale -2 gives "10" without trailing zeros.
        if (!n.IsInteger)
            return QString::number(n.Double, 'g', QLocale::FloatingPointShortest);
        if (n.Scale == 0)
            return QString::number(n.Integer);
        return QString::number(n.Integer * Pow10(n.Scale));
    }
    }
}

// NULL gives an invalid QDateTime, while a type or text that holds no date raises.
QDateTime TIBField::AsDateTime() const
{
    unsigned type = 0;
    const unsigned char *p = FSQL.FieldData(FIndex, type);
    if (!p)
        return {};
    switch (type) {
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        return QDateTime(DecodeDate(ts.timestamp_date), DecodeTime(ts.timestamp_time));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return QDateTime(DecodeDate(d), QTime(0, 0));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        // A time alone gets a fixed day, because a QDateTime without a valid date would itself be
        // invalid.
        return QDateTime(QDate(1899, 12, 30), DecodeTime(t));
    }
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString text = AsString().trimmed();
        // ISO text is tried first, then the form with a blank between date and time that AsString
        // writes.
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid())
            throw EIBError(QStringLiteral("Column %1 does not hold a date: \"%2\"").arg(Name(), text));
        return dt;
    }
    default:
        throw EIBError(QStringLiteral("Column %1 does not hold a date").arg(Name()));
    }
}

// NULL gives an invalid date; the time of day is dropped.
QDate TIBField::AsDate() const { return AsDateTime().date(); }
