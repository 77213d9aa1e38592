#include "kcclassroomprograms.h"

#include "kcprocesses.h"
#include "kcsiblingprocess.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace {

// More than a classroom ever runs; a bound against a process list that never empties.
constexpr int kMaxPrograms = 64;
// How long one forcibly ended process may take to leave the process list.
constexpr int kGoneWaitMs = 2000;
constexpr int kPollMs = 10;

bool isListed(qint64 pid)
{
    for (const KcProcesses::ProcessInfo& info : KcProcesses::listProcesses()) {
        if (info.pid == pid)
            return true;
    }
    return false;
}

bool waitGone(qint64 pid)
{
    QElapsedTimer clock;
    clock.start();
    while (isListed(pid)) {
        if (clock.elapsed() > kGoneWaitMs)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

} // namespace

namespace KcClassroomPrograms {

int end(const QString& imageName)
{
    QSet<qint64> ended;
    int count = 0;
    for (int i = 0; i < kMaxPrograms; ++i) {
        const qint64 pid = KcSiblingProcess::find(imageName);
        if (pid == 0)
            break;
        if (ended.contains(pid)) {
            qWarning().noquote() << "home: process" << pid << "of" << imageName << "does not end";
            break;
        }
        ended.insert(pid);
        if (::kill(pid_t(pid), SIGKILL) != 0) {
            qWarning().noquote() << "home: cannot end process" << pid << "of" << imageName;
            continue;
        }
        ++count;
        qInfo().noquote() << "home: ended" << imageName << "process" << pid;
        waitGone(pid);
    }
    return count;
}

} // namespace KcClassroomPrograms
