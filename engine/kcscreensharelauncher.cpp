/*
 * Hands a record to the screen-share program by one of two routes, chosen by whether a process of
 * it is found. A new process gets the record on its command line, and nothing waits for it. A
 * running one gets it through shared memory: wait for its endpoint, write the segment, then post
 * the message. These waits sleep in the calling thread.
 */
#include "kcscreensharelauncher.h"

#include "kcengineconstants.h"
#include "kcenginelog.h"

#include <kchandoversegment.h>
#include <kcsiblingprocess.h>
#include <kcwindowmessages.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QVariant>

namespace {

constexpr int kRetryPauseMs = 50;

} // namespace

KcScreenShareLauncher::KcScreenShareLauncher() = default;

// Defined here because the header only declares KcHandOverSegment, and the unique_ptr needs the
// full type to delete it.
KcScreenShareLauncher::~KcScreenShareLauncher() = default;

int KcScreenShareLauncher::configuredWaitMs()
{
    using namespace KcEngineConstants;
    const QVariant setting =
        QCoreApplication::instance() ? QCoreApplication::instance()->property(kPropScreenShareWaitMs) : QVariant();
    if (!setting.isValid() || setting.toString().trimmed().isEmpty())
        return kScreenShareWaitMs;
    bool ok = false;
    const int ms = setting.toString().trimmed().toInt(&ok);
    if (!ok || ms <= 0 || ms > kScreenShareWaitMaxMs) {
        qCWarning(lcKcEngine).noquote() << kPropScreenShareWaitMs << "\"" + setting.toString().left(40) + "\""
                                        << "is not a wait of 1 to" << kScreenShareWaitMaxMs << "ms; using"
                                        << kScreenShareWaitMs;
        return kScreenShareWaitMs;
    }
    return ms;
}

bool KcScreenShareLauncher::handOver(const QByteArray& recordText)
{
    // Read anew for each hand-over, so a changed setting counts from the next one on.
    m_waitMs = configuredWaitMs();
    const qint64 pid = KcSiblingProcess::find(QLatin1String(KcEngineConstants::kScreenShareProgram));
    return pid == 0 ? startProgram(recordText) : feedRunning(pid, recordText);
}

bool KcScreenShareLauncher::startProgram(const QByteArray& recordText)
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program = QDir(folder).filePath(QLatin1String(KcEngineConstants::kScreenShareProgram));
    // Base64 leaves only letters, digits, '+', '/' and '=', so quotes, spaces and line breaks in
    // the record cannot upset the command line. The bytes inside are in the local 8-bit encoding,
    // not UTF-8.
    const QString argument = QString::fromLatin1(QString::fromUtf8(recordText).toLocal8Bit().toBase64());
    if (!QProcess::startDetached(program, {argument}, folder)) {
        qCWarning(lcKcEngine) << "cannot start the screen-share program" << program;
        return false;
    }
    return true;
}

bool KcScreenShareLauncher::feedRunning(qint64 pid, const QByteArray& recordText)
{
    // One clock bounds both loops below: with a bound of 1000 ms and an endpoint that appears
    // after 700 ms, about 300 ms are left for posting. Each loop tries once before it looks at the
    // clock.
    QElapsedTimer clock;
    clock.start();
    while (!KcWindowMessages::hasEndpoint(pid)) {
        if (clock.elapsed() >= m_waitMs) {
            qCWarning(lcKcEngine) << "the screen-share program" << pid << "opened no endpoint within" << m_waitMs << "ms";
            return false;
        }
        QThread::msleep(kRetryPauseMs);
    }

    QByteArray buffer;
    {
        QDataStream stream(&buffer, QIODevice::WriteOnly);
        // The segment holds a serialised QString, a 32-bit byte length followed by UTF-16, unlike
        // the Base64 text of the command line. "ab" takes 4 + 4 = 8 bytes. A reader has to extract
        // a QString in the same way.
        stream << QString::fromUtf8(recordText);
    }
    if (!m_segment)
        m_segment = std::make_unique<KcHandOverSegment>(QLatin1String(KcEngineConstants::kScreenShareSegment));
    if (!m_segment->write(buffer)) {
        qCWarning(lcKcEngine) << "cannot write the screen-share record";
        return false;
    }

    // Posted only after the write succeeded, so the message does not announce a record that is not
    // in the segment yet.
    while (!KcWindowMessages::post(pid, KcWindowMessages::ScreenShareInit)) {
        if (clock.elapsed() >= m_waitMs) {
            qCWarning(lcKcEngine) << "the screen-share program" << pid << "took no message within" << m_waitMs << "ms";
            return false;
        }
        QThread::msleep(kRetryPauseMs);
    }
    return true;
}

int KcScreenShareLauncher::broadcastStop()
{
    return KcWindowMessages::broadcast(KcWindowMessages::ScreenShareStop);
}
