#include "ShutdownSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

namespace {

// The pipe of the process: written by the handler, read on the GUI thread.
int ShutdownPipe[2] = {-1, -1};
// Posted by the handler at each arrival (and once by the object's end),
// waited for by the thread that tells the first arrival.
sem_t ArrivalSem;
bool ArrivalSemMade = false;
std::atomic<bool> ArrivalWaitEnds{false};

extern "C" void ShutdownSignalHandler(int signo)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe loses the signal: one waiting already ends the program.
    [[maybe_unused]] const ssize_t written = ::write(ShutdownPipe[1], &byte, 1);
    if (ArrivalSemMade)
        ::sem_post(&ArrivalSem);
    errno = saved;
}

void InstallShutdownHandlers()
{
    struct sigaction action = {};
    action.sa_handler = ShutdownSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : ShutdownSignalNumbers)
        ::sigaction(signo, &action, nullptr);
}

} // namespace

TShutdownSignals::TShutdownSignals(std::function<void(int)> onSignal, QObject *parent,
                                   std::function<void()> onArrival)
    : QObject(parent), FOnSignal(std::move(onSignal))
{
    if (ShutdownPipe[0] < 0 && ::pipe2(ShutdownPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (onArrival && !ArrivalSemMade && ::sem_init(&ArrivalSem, 0, 0) == 0)
        ArrivalSemMade = true;
    if (onArrival && ArrivalSemMade) {
        ArrivalWaitEnds = false;
        FArrival = std::thread([arrival = std::move(onArrival)] {
            while (::sem_wait(&ArrivalSem) != 0 && errno == EINTR)
                ;
            if (!ArrivalWaitEnds.load())
                arrival();
        });
    }
    FNotifier = std::make_unique<QSocketNotifier>(ShutdownPipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Receive(); });
    InstallShutdownHandlers();
    FActive = true;
}

TShutdownSignals::~TShutdownSignals()
{
    if (FActive) {
        for (int signo : ShutdownSignalNumbers)
            ::signal(signo, SIG_DFL);
        FNotifier.reset();
    }
    if (FArrival.joinable()) {
        ArrivalWaitEnds = true;
        ::sem_post(&ArrivalSem);
        FArrival.join();
    }
}

void TShutdownSignals::Receive()
{
    unsigned char byte = 0;
    while (::read(ShutdownPipe[0], &byte, 1) == 1)
        if (FOnSignal)
            FOnSignal(byte);
}

