/*
 * Turns SIGTERM and SIGINT into an ordinary end of the Qt event loop. The handler writes one byte
 * into a process-wide socket pair; a notifier on the other end wakes the thread that built the
 * object, where a slot drains the bytes and calls quit. The instance that made the pair owns it,
 * and its destructor restores the default signal actions before closing the descriptors.
 */
#include "kcquitsignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read on the GUI thread: the only thing a handler may safely do.
int s_pipe[2] = {-1, -1};

const int kSignals[] = {SIGTERM, SIGINT};

} // namespace

KcQuitSignals::KcQuitSignals(QObject* parent)
    : QObject(parent)
{
    // A second instance returns with m_notifier still null, which keeps its destructor from
    // tearing down the first one's handlers.
    if (s_pipe[0] >= 0) {
        qWarning() << "KcQuitSignals: already installed";
        return;
    }
    // Both ends are non-blocking: the handler can't hang on a full buffer, and the drain loop ends
    // instead of waiting for another byte.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0) {
        qWarning() << "KcQuitSignals: no pipe for signals:" << std::strerror(errno);
        s_pipe[0] = s_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &KcQuitSignals::sltSignalArrived);

    struct sigaction action = {};
    action.sa_handler = &KcQuitSignals::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

KcQuitSignals::~KcQuitSignals()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void KcQuitSignals::onSignal(int signalNumber)
{
    // write may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    if (s_pipe[0] >= 0)
        (void)::write(s_pipe[0], &byte, 1);
    errno = savedErrno;
}

void KcQuitSignals::sltSignalArrived()
{
    char byte = 0;
    int last = 0;
    while (::read(s_pipe[1], &byte, 1) == 1)
        last = static_cast<unsigned char>(byte);
    if (last == 0)
        return;
    qInfo() << "VaronClass: signal" << last << "received, leaving the event loop";
    QCoreApplication::quit();
}
