/*
 * Drives the separate canvas program from the listener classroom by sending texts over one KcIPC
 * channel and by starting or killing the process when needed. open() stores the speaker's message
 * and either sends it at once to a running program or starts one; in the second case handleText()
 * sends it after the program's start reply. The next reply makes handleText() ask the event centre
 * for stroke history. The open flag lives both in an application property and in the event centre,
 * and m_startedProgram must last from open() until that history request.
 */
#include "kclistenercanvaslink.h"

#include "ikceventcenter.h"
#include "kccanvasipcmessage.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kclistenerteachconstants.h"
#include "kcprocesses.h"
#include "kcsiblingprocess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace {
using namespace KcListenerTeach;

void setAppProperty(const char* name, const QVariant& value)
{
    QCoreApplication::instance()->setProperty(name, value);
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Polls every 10 ms and gives up once more than 2000 ms have passed, so the calling thread can
// block for about two seconds. True means the process is gone, false that it was still listed at
// the deadline.
bool waitGone(qint64 pid)
{
    QElapsedTimer clock;
    clock.start();
    while (KcProcesses::isPidAlive(pid)) {
        bool listed = false;
        for (const KcProcesses::ProcessInfo& info : KcProcesses::listProcesses())
            listed = listed || info.pid == pid;
        // An ended process its parent has not reaped yet is gone as far as we care.
        if (!listed)
            return true;
        if (clock.elapsed() > CanvasGoneWaitMs)
            return false;
        QThread::msleep(CanvasGonePollMs);
    }
    return true;
}
} // namespace

KcListenerCanvasLink::KcListenerCanvasLink(QObject* parent)
    : QObject(parent)
    , m_ipc(new KcIPC(KcIpcChannels::Canvas, false, this))
    , m_programPath(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(CanvasProgram)))
    , m_canvasProportion(QLatin1String(DefaultCanvasProportion))
{
}

KcListenerCanvasLink::~KcListenerCanvasLink() = default;

void KcListenerCanvasLink::send(const QString& text)
{
    if (m_ipc)
        m_ipc->sentInfo(text);
}

void KcListenerCanvasLink::setCanvasOpen(bool open)
{
    setAppProperty(PropOnNetCanvas, open);
    if (m_eventCenter)
        m_eventCenter->setNetCanvasOpen(open);
}

// Builds the text from what open() stored, so it can run later, when the start reply arrives, and
// still carry the speaker's message.
void KcListenerCanvasLink::sendOpen()
{
    using namespace KcCanvasIpc;
    const QJsonObject open{{EventIdKey, QLatin1String(OpenNetCanvasByListener)},
                           {NetCanvasPropKey, m_canvasProportion},
                           {UidKey, QCoreApplication::instance()->property(PropUid).toInt()},
                           {PropertyKey, m_openCanvasMessage}};
    send(compact(open));
}

void KcListenerCanvasLink::open(const QJsonObject& message)
{
    m_openCanvasMessage = message;
    m_canvasProportion = message.value(QLatin1String(KcCanvasIpc::PropertyKey))
                                 .toObject()
                                 .value(QLatin1String(KcCanvasIpc::ProportionKey))
                                 .toString();
    setCanvasOpen(true);
    if (isProgramRunning(QLatin1String(CanvasImage))) {
        sendOpen();
        return;
    }
    // The open message follows the program's start reply.
    const QString uid = QString::number(QCoreApplication::instance()->property(PropUid).toInt());
    // The uid goes on the command line and the program's own folder becomes its working directory.
    // Success only means that the process was launched; the canvas opens later through
    // handleText().
    m_startedProgram = QProcess::startDetached(m_programPath, {QLatin1String(KcCanvasIpc::ListenerOpenNetCanvas), uid},
                                               QFileInfo(m_programPath).absolutePath());
    if (!m_startedProgram) {
        // Left set, the flag would drop the speaker's whiteboard data until the next close.
        qWarning().noquote() << "listener canvas: cannot start the canvas program" << m_programPath
                             << "; the whiteboard stays closed";
        setCanvasOpen(false);
    }
}

void KcListenerCanvasLink::close()
{
    // Only the property is cleared here; the event centre's flag goes down in handleText() when
    // CloseNetCanvasFromExe arrives.
    setAppProperty(PropOnNetCanvas, false);
    send(QLatin1String(KcCanvasIpc::CloseNetCanvasByListenerNoEnd));
}

void KcListenerCanvasLink::hideKeepProgram()
{
    if (isProgramRunning(QLatin1String(CanvasImage)))
        send(QLatin1String(KcCanvasIpc::CloseNetCanvasByListenerNoEnd));
}

void KcListenerCanvasLink::closeOnLeaving()
{
    if (isProgramRunning(QLatin1String(CanvasImage)))
        send(QLatin1String(KcCanvasIpc::CloseNetCanvasByListener));
}

void KcListenerCanvasLink::sendNetworkState(bool online)
{
    // IsShowKey is the inverse of online: losing the network sends true, getting it back sends
    // false.
    send(compact(QJsonObject{{KcCanvasIpc::EventIdKey, QLatin1String(KcCanvasIpc::NetworkChangedShowExit)},
                             {KcCanvasIpc::IsShowKey, !online}}));
}

void KcListenerCanvasLink::handleText(const QString& text)
{
    using namespace KcCanvasIpc;
    const KcCanvasIpcMessage message(text);
    if (message.is(CanvasWidthAndHeight)) {
        setAppProperty(PropCanvasWidth, message.intMember(CanvasWidthKey));
        setAppProperty(PropCanvasHeight, message.intMember(CanvasHeightKey));
    } else if (message.is(ListenerOpenNetCanvasSuccess)) {
        // The start reply of a program launched by open(), which has not had the open message yet.
        sendOpen();
    } else if (message.is(MousePressedCanvas)) {
        emit canvasPressed();
    } else if (message.is(OpenNetCanvasByListenerSuccess)) {
        // A program this link started holds nothing: the strokes an earlier one took out of the
        // stroke segment are in the room only.
        if (m_eventCenter && m_startedProgram)
            m_eventCenter->requestWholeHistory();
        else if (m_eventCenter)
            m_eventCenter->requestHistoryData();
        // Cleared after one use, so a later open() on the same process asks with
        // requestHistoryData() instead.
        m_startedProgram = false;
    } else if (message.is(CloseNetCanvasFromExe)) {
        setCanvasOpen(false);
    }
}

bool KcListenerCanvasLink::isProgramRunning(const QString& imageName)
{
    return KcSiblingProcess::find(imageName) != 0;
}

void KcListenerCanvasLink::endProgram(const QString& imageName)
{
    // find() is asked again after each kill, so several copies are ended in turn. A pid that comes
    // back after it was signalled, whether kill() failed or the wait ran out, is found in this set
    // and stops the loop, which could otherwise go on without end.
    QSet<qint64> ended;
    while (const qint64 pid = KcSiblingProcess::find(imageName)) {
        if (ended.contains(pid)) {
            qWarning().noquote() << "listener canvas: process" << pid << "of" << imageName << "does not end";
            return;
        }
        ended.insert(pid);
        if (::kill(pid_t(pid), SIGKILL) != 0) {
            qWarning().noquote() << "listener canvas: cannot end process" << pid << "of" << imageName;
            continue;
        }
        waitGone(pid);
    }
}
