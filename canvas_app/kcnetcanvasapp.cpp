/*
 * Turns the classroom program's text messages into calls on the canvas windows, and the windows'
 * signals into messages back. Incoming text reaches sltRecvMsg(), which picks the operation by
 * message id and keeps flags for the kind of canvas, the role and whether the program ends after
 * the next close. The closing slots read those flags later, so they have to be set before a window
 * is hidden. A final close and the loss of the classroom program both lead to endProgram(), which
 * stops the watchdog and the stroke sending before it leaves the event loop.
 */
#include "kcnetcanvasapp.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikcnetstrokecontroller.h"
#include "kccanvasappconstants.h"
#include "kccanvasipcmessage.h"
#include "kccanvasipctexts.h"
#include "kcframeactionmanager.h"
#include "kcframefactory.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kctimerthread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Maps a start request to its success text; any other id gives an empty string, which startWith()
// sends all the same.
QString startReplyFor(const QString& requestId)
{
    if (requestId == QLatin1String(KcCanvasIpc::SpeakerOpenNetCanvas))
        return QLatin1String(KcCanvasIpc::SpeakerOpenNetCanvasSuccess);
    if (requestId == QLatin1String(KcCanvasIpc::SpeakerOpenVisualizerCanvas))
        return QLatin1String(KcCanvasIpc::SpeakerOpenVisualizerCanvasSuccess);
    if (requestId == QLatin1String(KcCanvasIpc::ListenerOpenNetCanvas))
        return QLatin1String(KcCanvasIpc::ListenerOpenNetCanvasSuccess);
    return {};
}

// Builds one clear command inside a command array. An invalid uid leaves the uid member out, as
// for del_as; a valid one is written even when it is 0.
QString clearMessage(const char* eventId, const char* command, const QVariant& uid, QJsonDocument::JsonFormat format)
{
    QJsonObject clear{{QStringLiteral("m_type"), QLatin1String(command)}};
    if (uid.isValid())
        clear.insert(QLatin1String(KcCanvasIpc::UidKey), uid.toInt());
    const QJsonObject message{{QLatin1String(KcCanvasIpc::CmdArrKey), QJsonArray{clear}},
                              {QLatin1String(KcCanvasIpc::EventIdKey), QLatin1String(eventId)}};
    return QString::fromUtf8(QJsonDocument(message).toJson(format));
}

} // namespace

KcNetCanvasApp::KcNetCanvasApp(const QString& watchedProgram, int watchIntervalMs, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    // Read once, so the application property has to be set before this object is built; without it
    // the factor becomes 0, not the member's default 1.0.
    m_scaleFactor = qApp->property("scalefactor").toDouble();

    m_userActions = Slatecore::KcSlatecoreFactory::getFrameUserActionController(nullptr, this);
    m_actionManager = new Slatecore::KcActionManager(m_userActions, this);

    m_ipc = new KcIPC(KcIpcChannels::Canvas, false, this);
    connect(m_ipc, &KcIPC::sigRecvInfo, this, &KcNetCanvasApp::sltRecvMsg, Qt::QueuedConnection);

    m_watchdog = new KcTimerThread(watchedProgram, watchIntervalMs, this);
    // The signal is emitted on the watchdog thread. Queued, slotAppExit() runs on this object's
    // thread, which can join the watchdog; called directly, the watchdog would have to wait for
    // itself.
    connect(m_watchdog, &KcTimerThread::signalKillProcess, this, &KcNetCanvasApp::slotAppExit, Qt::QueuedConnection);
    m_watchdog->start();
}

KcNetCanvasApp::~KcNetCanvasApp()
{
    // Joins the thread while this object is still whole; after endProgram() it has already
    // finished and this returns at once.
    m_watchdog->stop();
}

void KcNetCanvasApp::setWindowHost(IKcCanvasWindowHost* host)
{
    m_host = host;
    if (!host)
        return;
    if (QObject* net = host->netCanvasObject()) {
        // The host hands out plain QObjects, so signals and slots are matched by their text at run
        // time. Renaming one still compiles, but the connection then fails with only a warning.
        connect(net, SIGNAL(signalExitBtnClicked()), this, SLOT(slotCloseNetCanvas()));
        connect(net, SIGNAL(signalNetCanvasClose()), this, SLOT(slotKillNetCanvas()));
        connect(net, SIGNAL(signalClearAllBtnClicked()), this, SLOT(slotClearAll()));
        connect(net, SIGNAL(signalClearOwnBtnClicked()), this, SLOT(slotClearOwn()));
        connect(net, SIGNAL(signalClearOtherBtnClicked()), this, SLOT(slotClearOther()));
        connect(net, SIGNAL(signalPressOnCanvas()), this, SLOT(slotMousePressCanvas()));
    }
    if (QObject* booth = host->boothCanvasObject()) {
        connect(booth, SIGNAL(signalExitBtnClicked()), this, SLOT(slotCLoseVisualizerCanvas()));
        connect(booth, SIGNAL(signalRoateBtnClicked()), this, SLOT(slotRoateBtnClicked()));
    }
}

void KcNetCanvasApp::startWith(const QString& requestId, const QString& uidText)
{
    const QString reply = startReplyFor(requestId);
    bool ok = false;
    int uid = uidText.toInt(&ok);
    // A uid text that is missing or not a number counts as uid 0, and the start goes on.
    if (!ok)
        uid = 0;
    // slotClearOwn() and slotClearOther() read the uid back from this property.
    qApp->setProperty("uid", uid);
    if (IKcCanvasWindowHost* host = hostFor("binding the stroke controller"))
        host->initStrokeController(uid);
    // Also an empty reply: the classroom side waits for nothing else.
    m_ipc->sentInfo(reply);
}

IKcCanvasWindowHost* KcNetCanvasApp::hostFor(const char* operation) const
{
    if (!m_host)
        qWarning().noquote() << "no canvas windows in this program:" << operation << "left out";
    return m_host;
}

void KcNetCanvasApp::send(const char* text)
{
    m_ipc->sentInfo(QLatin1String(text));
}

void KcNetCanvasApp::sltRecvMsg(QString str)
{
    using namespace KcCanvasIpc;
    const KcCanvasIpcMessage message(str);
    if (message.id().isEmpty())
        return;

    if (message.is(OpenVisualizerCanvas)) {
        if (IKcCanvasWindowHost* host = hostFor("showing the booth canvas"))
            host->showBoothCanvas();
        // Set even without a host, because the teacher's close messages choose their branch by it.
        m_openKind = BoothCanvas;
    } else if (message.is(OpenNetCanvasByTeacher)) {
        m_isListener = false;
        // The reply says the window is open: none without one.
        if (IKcCanvasWindowHost* host = hostFor("showing the net canvas as teacher")) {
            host->showNetCanvas(true, QLatin1String(KcCanvasAppConstants::TeacherRatio));
            host->sendNetCommandMsg(IKcCanvasWindowHost::NetCommand::Start, true);
            send(OpenNetCanvasByTeacherSuccess);
        }
        m_openKind = NetCanvas;
    } else if (message.is(OpenNetCanvasByListener)) {
        m_isListener = true;
        if (IKcCanvasWindowHost* host = hostFor("showing the net canvas as listener")) {
            host->showNetCanvas(false, message.textMember(NetCanvasPropKey));
            host->setListenerSlideID(message.objectMember(PropertyKey));
            send(OpenNetCanvasByListenerSuccess);
        }
    } else if (message.is(NetworkChangedShowExit)) {
        m_endAfterClose = false;
        if (IKcCanvasWindowHost* host = hostFor("the exit button's state"))
            host->renewToolBarStatus(message.boolMember(IsShowKey));
    } else if (message.is(CloseNetCanvasTeacher)) {
        // Set before hiding, because slotKillNetCanvas() reads it when the window reports that it
        // has closed.
        m_endAfterClose = true;
        if (m_openKind == BoothCanvas) {
            // The booth canvas is not hidden here. That happens when CloseVisualizerWidget
            // arrives, and the flag set above then ends the program.
            send(CloseVisualizerCanvasFromExe);
        } else if (IKcCanvasWindowHost* host = hostFor("hiding the net canvas")) {
            host->hideNetCanvas();
        }
    } else if (message.is(CloseNetCanvasTeacherKickOff)) {
        m_endAfterClose = true;
        if (m_openKind == BoothCanvas) {
            send(CloseVisualizerCanvasFromExe);
        } else {
            send(CloseNetCanvasFromExe);
            if (IKcCanvasWindowHost* host = hostFor("stopping and hiding the net canvas")) {
                // Unlike the plain teacher close, the kick-off also sends a Stop command, and does
                // so before the window is hidden.
                host->sendNetCommandMsg(IKcCanvasWindowHost::NetCommand::Stop, false);
                host->hideNetCanvas();
            }
        }
    } else if (message.is(CloseNetCanvasByListener) || message.is(CloseNetCanvasByListenerNoEnd)) {
        // Both messages hide the canvas; only CloseNetCanvasByListener makes the close final, the
        // other leaves the program running for a later open.
        m_endAfterClose = message.is(CloseNetCanvasByListener);
        if (IKcCanvasWindowHost* host = hostFor("hiding the net canvas"))
            host->hideNetCanvas();
    } else if (message.is(CloseVisualizerWidget)) {
        if (IKcCanvasWindowHost* host = hostFor("hiding the booth canvas"))
            host->hideBoothCanvas();
        // Gives null while no action is registered under this id; the booth canvas is then hidden
        // without the delete-all step.
        if (IKcAction* deleteAll = m_actionManager->getAction(QLatin1String(KcCanvasAppConstants::DeleteAllActionId)))
            deleteAll->triggerAction();
        // True only after a teacher close or another final close; after the booth's own exit
        // button it is false and the program stays.
        if (m_endAfterClose)
            endProgram("the booth canvas closed for good");
    }
}

void KcNetCanvasApp::slotCloseNetCanvas()
{
    // An exit by button is not final: with the flag cleared, slotKillNetCanvas() keeps the program
    // alive for the next open message.
    m_endAfterClose = false;
    if (m_isListener) {
        if (m_host)
            m_host->hideNetCanvas();
        send(KcCanvasIpc::CloseNetCanvasFromExe);
    } else {
        // The teacher's side announces the close first, then stops the net canvas and hides it;
        // the listener's side above hides first and sends no Stop.
        send(KcCanvasIpc::CloseNetCanvasFromExe);
        if (m_host) {
            m_host->sendNetCommandMsg(IKcCanvasWindowHost::NetCommand::Stop, false);
            m_host->hideNetCanvas();
        }
    }
}

void KcNetCanvasApp::slotKillNetCanvas()
{
    // Also reached after an exit by button, where the flag is false and nothing happens.
    if (m_endAfterClose)
        endProgram("the net canvas closed for good");
}

void KcNetCanvasApp::slotCLoseVisualizerCanvas()
{
    // Cleared before the request goes out, so that the CloseVisualizerWidget message coming back
    // hides the booth canvas without ending the program.
    m_endAfterClose = false;
    // The booth window answers with the close message, which hides the booth canvas.
    send(KcCanvasIpc::CloseVisualizerCanvasFromExe);
}

void KcNetCanvasApp::slotRoateBtnClicked()
{
    send(KcCanvasIpc::RotateVisualizerCanvasFromExe);
}

void KcNetCanvasApp::slotMousePressCanvas()
{
    send(KcCanvasIpc::MousePressedCanvas);
}

IKcNetStrokeController* KcNetCanvasApp::clearController() const
{
    // Null when the host, its controller or the controller's canvas is absent. The clear slots
    // then do nothing at all, so no clear is announced that was not also carried out here.
    IKcNetStrokeController* controller = m_host ? m_host->strokeController() : nullptr;
    return controller && controller->getCanvas() ? controller : nullptr;
}

void KcNetCanvasApp::slotClearAll()
{
    IKcNetStrokeController* controller = clearController();
    if (!controller)
        return;
    // The invalid QVariant leaves the uid out, since clearing everything concerns no single user.
    m_ipc->sentInfo(clearMessage(KcCanvasIpc::ClearAllClicked, "del_as", QVariant(), QJsonDocument::Compact));
    controller->deleteAll();
}

void KcNetCanvasApp::slotClearOwn()
{
    IKcNetStrokeController* controller = clearController();
    if (!controller)
        return;
    const int uid = qApp->property("uid").toInt();
    m_ipc->sentInfo(clearMessage(KcCanvasIpc::ClearOwnClicked, "del_ss", uid, QJsonDocument::Compact));
    controller->deleteOwn(uid);
}

void KcNetCanvasApp::slotClearOther()
{
    IKcNetStrokeController* controller = clearController();
    if (!controller)
        return;
    const int uid = qApp->property("uid").toInt();
    // Indented output differs from the other two clears only in white space; a reader that parses
    // the JSON sees the same structure.
    m_ipc->sentInfo(clearMessage(KcCanvasIpc::ClearOtherClicked, "del_os", uid, QJsonDocument::Indented));
    controller->deleteOthers(uid);
}

void KcNetCanvasApp::slotAppExit()
{
    endProgram("the classroom program is gone");
}

void KcNetCanvasApp::endProgram(const char* reason)
{
    // A final close and the watchdog can both ask for the end; the second request stops here, so
    // the steps below run once.
    if (m_ending)
        return;
    m_ending = true;
    qInfo().noquote() << "the canvas program ends:" << reason;
    m_watchdog->stop();
    if (m_host) {
        // The controller is null until the stroke controller has been bound, and there is then no
        // sending to stop.
        if (IKcNetStrokeController* controller = m_host->strokeController())
            controller->stopSending();
    }
    // Only asks the event loop to leave: the caller still returns normally, and exec() in main()
    // then gives 0.
    QCoreApplication::exit(0);
}
