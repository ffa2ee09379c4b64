#include "IBServices.h"

#include "IBInternal.h"
#include "Win1251.h"

#include <ibase.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace IBInternal;

namespace {

QString DecodeLine(const QByteArray &raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(raw);
    if (utf8.hasError())
        text = FromWin1251(raw);
    return text;
}

QByteArray FileName(const QString &path) { return QFile::encodeName(path); }

// The embedded engine's restore asks for the next volume of a backup that
// ends too early on the controlling terminal, or without one on the standard
// input, and waits there for an answer: a repack of a damaged archive by a
// program started from a terminal would hang. None of our programs reads
// either, so before its first local restore the process gives its terminal
// up and reads its standard input from /dev/null; such a restore then fails
// at once. Ctrl+C still reaches the process through its process group, and
// its output still goes to the terminal. A session leader keeps its
// terminal: giving it up would hang up its whole foreground group (programs
// started by a shell are not session leaders).
void DetachFromTerminal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (::getsid(0) != ::getpid()) {
            const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (tty >= 0) {
                ::ioctl(tty, TIOCNOTTY);
                ::close(tty);
            }
        }
        const int null = ::open("/dev/null", O_RDONLY);
        if (null > STDIN_FILENO) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
    });
}

} // namespace

TIBServices::TIBServices(const QString &server, const TIBAccount &account) : FServer(server.trimmed()), FAccount(account)
{
}

TIBServices::~TIBServices() { Detach(); }

void TIBServices::Attach()
{
    if (Attached())
        return;
    const QString name = FServer.isEmpty() ? QStringLiteral("service_mgr") : FServer + QStringLiteral(":service_mgr");
    try {
        TStatus st;
        TXpb spb(st, Firebird::IXpbBuilder::SPB_ATTACH);
        if (!FAccount.UserName.isEmpty())
            spb->insertString(st.get(), isc_spb_user_name, FAccount.UserName.toUtf8().constData());
        if (!FAccount.Password.isEmpty())
            spb->insertString(st.get(), isc_spb_password, FAccount.Password.toUtf8().constData());
        TRef<Firebird::IProvider> provider(Master()->getDispatcher());
        FService = provider->attachServiceManager(st.get(), name.toUtf8().constData(), spb.Length(), spb.Buffer());
    } catch (const Firebird::FbException &e) {
        throw ErrorFrom(e);
    }
}

void TIBServices::Detach() noexcept
{
    if (!FService)
        return;
    try {
        TStatus st;
        FService->detach(st.get()); // releases the handle on success
    } catch (const Firebird::FbException &) {
        FService->release();
    }
    FService = nullptr;
}

QStringList TIBServices::Run(const QByteArray &spb, const TIBServiceOutput &output)
{
    Attach();
    QStringList lines;
    try {
        TStatus st;
        FService->start(st.get(), unsigned(spb.size()), reinterpret_cast<const unsigned char *>(spb.constData()));
        const unsigned char request[] = {isc_info_svc_line};
        unsigned char buffer[16384];
        for (;;) {
            FService->query(st.get(), 0, nullptr, sizeof request, request, sizeof buffer, buffer);
            if (buffer[0] != isc_info_svc_line)
                break;
            const unsigned len = unsigned(buffer[1]) | (unsigned(buffer[2]) << 8);
            if (len == 0 || len > sizeof buffer - 3)
                break;
            const QString line = DecodeLine(QByteArray(reinterpret_cast<const char *>(buffer + 3), int(len)));
            lines << line;
            if (output)
                output(line);
        }
    } catch (const Firebird::FbException &e) {
        const EIBError error = ErrorFrom(e);
        Detach();
        throw error;
    }
    return lines;
}

namespace {

// The start parameters of one service action.
class TStartBlock {
public:
    TStartBlock(TStatus &st, unsigned char action) : FStatus(st), FXpb(st, Firebird::IXpbBuilder::SPB_START)
    {
        FXpb->insertTag(st.get(), action);
    }
    void Text(unsigned char tag, const QByteArray &value) { FXpb->insertString(FStatus.get(), tag, value.constData()); }
    void Int(unsigned char tag, int value) { FXpb->insertInt(FStatus.get(), tag, value); }
    void Tag(unsigned char tag) { FXpb->insertTag(FStatus.get(), tag); }
    void Byte(unsigned char tag, unsigned char value) { FXpb->insertBytes(FStatus.get(), tag, &value, 1); }
    QByteArray Bytes() { return QByteArray(reinterpret_cast<const char *>(FXpb.Buffer()), int(FXpb.Length())); }

private:
    TStatus &FStatus;
    TXpb FXpb;
};

template <typename Fill>
QByteArray BuildStart(unsigned char action, Fill fill)
{
    try {
        TStatus st;
        TStartBlock block(st, action);
        fill(block);
        return block.Bytes();
    } catch (const Firebird::FbException &e) {
        throw ErrorFrom(e);
    }
}

} // namespace

QStringList TIBServices::Backup(const QString &databaseFile, const QString &backupFile, bool verbose,
                                const TIBServiceOutput &output)
{
    const QByteArray spb = BuildStart(isc_action_svc_backup, [&](TStartBlock &b) {
        b.Text(isc_spb_dbname, FileName(databaseFile));
        b.Text(isc_spb_bkp_file, FileName(backupFile));
        if (verbose)
            b.Tag(isc_spb_verbose);
    });
    return RunOn(databaseFile, spb, output);
}

// The engine winds a database that a service used down on a thread of its
// own after the service has ended; a process that exits meanwhile crashes
// inside the engine. Attaching to the file waits for that work; whether the
// attachment succeeds does not matter here.
void TIBServices::Settle(const QString &databaseFile) noexcept
{
    if (!FServer.isEmpty() || !QFileInfo::exists(databaseFile))
        return;
    try {
        TIBDatabase db;
        db.SetDatabaseName(databaseFile);
        db.SetAccount(FAccount);
        db.Open();
        db.Close();
    } catch (const std::exception &) {
    }
}

QStringList TIBServices::RunOn(const QString &databaseFile, const QByteArray &spb, const TIBServiceOutput &output)
{
    struct TSettle {
        TIBServices &Services;
        const QString &File;
        ~TSettle() { Services.Settle(File); }
    } settle{*this, databaseFile};
    return Run(spb, output);
}

namespace {

// The closing line of the engine's verbose restore. The engine reports a
// restore that ran out of backup before its end as a success (only its own
// console hears "Backup incomplete"), so a restore without this line failed.
bool RestoreReachedItsEnd(const QStringList &lines)
{
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->contains(QLatin1String("finishing, closing, and going home")))
            return true;
    return false;
}

} // namespace

QStringList TIBServices::Restore(const QString &backupFile, const QString &databaseFile, bool replace, bool verbose,
                                 const TIBServiceOutput &output)
{
    if (FServer.isEmpty())
        DetachFromTerminal();
    // Always verbose: the report is how the end of the backup is told.
    const QByteArray spb = BuildStart(isc_action_svc_restore, [&](TStartBlock &b) {
        b.Text(isc_spb_bkp_file, FileName(backupFile));
        b.Text(isc_spb_dbname, FileName(databaseFile));
        b.Int(isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
        b.Tag(isc_spb_verbose);
    });
    const QStringList lines = RunOn(databaseFile, spb, verbose ? output : TIBServiceOutput());
    if (!RestoreReachedItsEnd(lines))
        throw EIBError(QStringLiteral("The backup %1 ends before its last record: the restore of %2 is incomplete")
                           .arg(backupFile, databaseFile));
    return verbose ? lines : QStringList();
}

QStringList TIBServices::Validate(const QString &databaseFile, const TIBServiceOutput &output)
{
    const QByteArray spb = BuildStart(isc_action_svc_repair, [&](TStartBlock &b) {
        b.Text(isc_spb_dbname, FileName(databaseFile));
        b.Int(isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_check_db | isc_spb_rpr_full);
    });
    return RunOn(databaseFile, spb, output);
}

void TIBServices::Shutdown(const QString &databaseFile, int waitSeconds)
{
    const QByteArray spb = BuildStart(isc_action_svc_properties, [&](TStartBlock &b) {
        b.Text(isc_spb_dbname, FileName(databaseFile));
        b.Byte(isc_spb_prp_shutdown_mode, isc_spb_prp_sm_full);
        b.Int(isc_spb_prp_attachments_shutdown, waitSeconds);
    });
    Run(spb, {});
}

void TIBServices::BringOnline(const QString &databaseFile)
{
    const QByteArray spb = BuildStart(isc_action_svc_properties, [&](TStartBlock &b) {
        b.Text(isc_spb_dbname, FileName(databaseFile));
        b.Byte(isc_spb_prp_online_mode, isc_spb_prp_sm_normal);
    });
    Run(spb, {});
}
