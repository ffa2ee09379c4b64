#include "IBInternal.h"

#include "IBEnvironment.h"
#include "Win1251.h"

#include <ibase.h>

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The client library takes SIGINT and SIGTERM over at its first call into
// its dispatcher. Its handlers (which call the handler they found there
// too) shut every connection and provider down from a thread of their own
// and leave the process running: that thread races whatever the program
// does on the signal, its end included, and a process that exits while
// the thread still shuts the client down dies of it. What the signals do is
// the program's to say: the client is made to put its handlers in place at
// once, by a call that opens nothing (a database without a name), and the
// handling of both signals is put back as it was before.
void KeepSignalHandling(Firebird::IMaster *master)
{
    const int handled[] = {SIGINT, SIGTERM};
    struct sigaction before[std::size(handled)] = {};
    for (size_t i = 0; i < std::size(handled); ++i)
        ::sigaction(handled[i], nullptr, &before[i]);
    Firebird::IStatus *status = master->getStatus();
    Firebird::CheckStatusWrapper wrapper(status);
    Firebird::IProvider *dispatcher = master->getDispatcher();
    Firebird::IAttachment *none = dispatcher->attachDatabase(&wrapper, nullptr, 0, nullptr);
    if (none)
        none->release();
    dispatcher->release();
    status->dispose();
    for (size_t i = 0; i < std::size(handled); ++i)
        ::sigaction(handled[i], &before[i], nullptr);
}

} // namespace

namespace IBInternal {

Firebird::IMaster *Master()
{
    static Firebird::IMaster *master = [] {
        IBEnsureEnvironment();
        Firebird::IMaster *m = Firebird::fb_get_master_interface();
        KeepSignalHandling(m);
        return m;
    }();
    return master;
}

Firebird::IUtil *Util()
{
    static Firebird::IUtil *util = Master()->getUtilInterface();
    return util;
}

TStatus::TStatus() : FStatus(Master()->getStatus()), FWrapper(FStatus) {}

TStatus::TStatus(const TIBDatabase &connection) : TStatus() { FConnection = &connection; }

TStatus::~TStatus()
{
    Firebird::IAttachment *attachment = FConnection ? FConnection->Attachment() : nullptr;
    if (attachment && (FStatus->getState() & Firebird::IStatus::STATE_ERRORS)) {
        const ISC_STATUS *errors = FStatus->getErrors();
        if (!(errors[0] == isc_arg_gds && IsConnectionLostCode(long(errors[1])))) {
            Firebird::IStatus *answer = Master()->getStatus();
            Firebird::CheckStatusWrapper wrapper(answer);
            attachment->ping(&wrapper);
            answer->dispose();
        }
    }
    FStatus->dispose();
}

bool IsDatabaseShutCode(long code) { return code == isc_shutdown; }

bool IsConnectionLostCode(long code)
{
    // A database shut by its administrator is out of reach as well, until
    // it is brought online again.
    static const long lost[] = {isc_network_error, isc_net_connect_err, isc_net_read_err,
                                isc_net_write_err, isc_lost_db_connection, isc_att_shutdown};
    return IsDatabaseShutCode(code) || std::find(std::begin(lost), std::end(lost), code) != std::end(lost);
}

namespace {

// The system's error number whose text (in the C locale, as a server
// started by the system writes it) is `text`; 0 when none is.
int OSErrorOfText(const QByteArray &text)
{
    static const QHash<QByteArray, int> numbers = [] {
        QHash<QByteArray, int> map;
        for (int e = 1; e < 256; ++e)
            if (const char *name = ::strerrordesc_np(e))
                map.insert(QByteArray(name), e);
        return map;
    }();
    return numbers.value(text.trimmed(), 0);
}

// Whether the code says that a file operation of the system failed; the
// system's reason follows it.
bool IsFileOperationCode(ISC_STATUS code) { return code >= isc_io_create_err && code <= isc_io_access_err; }

} // namespace

EIBError ErrorFromStatus(const Firebird::IStatus *status)
{
    auto *st = const_cast<Firebird::IStatus *>(status);
    const ISC_STATUS *errors = st->getErrors();
    char buffer[8192];
    const unsigned length = Util()->formatStatus(buffer, sizeof buffer - 1, st);
    const QByteArray raw(buffer, int(qMin<unsigned>(length, sizeof buffer - 1)));
    // Texts of the engine are ASCII or UTF-8; names taken from our own
    // statements may come back in the connection's Windows-1251.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(raw);
    if (utf8.hasError())
        text = FromWin1251(raw);
    // The codes in order, and the system's error number: given as such by
    // an engine of this process, as the system's text by a server.
    std::vector<long> codes;
    int osError = 0;
    bool fileOperation = false;
    for (const ISC_STATUS *p = errors; p && *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        switch (kind) {
        case isc_arg_gds:
            codes.push_back(long(*p));
            fileOperation = IsFileOperationCode(*p);
            ++p;
            break;
        case isc_arg_unix:
            if (osError == 0)
                osError = int(*p);
            ++p;
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
            if (fileOperation && osError == 0 && *p)
                osError = OSErrorOfText(QByteArray(reinterpret_cast<const char *>(*p)));
            fileOperation = false;
            ++p;
            break;
        case isc_arg_cstring:
            p += 2;
            break;
        default:
            // Every other kind carries one value.
            ++p;
            break;
        }
    }
    const int sqlCode = errors ? int(isc_sqlcode(errors)) : 0;
    return EIBError(text.trimmed(), sqlCode, std::move(codes), osError);
}

TXpb::TXpb(TStatus &status, unsigned kind)
    : FStatus(status), FBuilder(Util()->getXpbBuilder(status.get(), kind, nullptr, 0))
{
}

TXpb::~TXpb() { FBuilder->dispose(); }

unsigned TXpb::Length() { return FBuilder->getBufferLength(FStatus.get()); }

const unsigned char *TXpb::Buffer() { return FBuilder->getBuffer(FStatus.get()); }

QByteArray SqlBytes(const QString &sql)
{
    try {
        return ToWin1251(sql);
    } catch (const ECodecError &e) {
        throw EIBError(QString::fromUtf8(e.what()));
    }
}

} // namespace IBInternal
