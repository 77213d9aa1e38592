/*
 * Creates the two canvas windows and forwards each request of the host interface to the one it
 * concerns. Both exist from construction on and are only shown and hidden afterwards, so the
 * objects handed out for signal connections stay the same.
 */
#include "kccanvaswindows.h"

#include "kccanvasappconstants.h"
#include "kcprogramnetcanvaswidget.h"
#include "kcvisualizercanvaswidget.h"

#include <QGuiApplication>
#include <QScreen>

// The net canvas has no parent and is therefore deleted by the destructor; the booth canvas
// belongs to boothParent.
KcCanvasWindows::KcCanvasWindows(double scale, IKcActionManager* manager, KcIPC* ipc, QWidget* boothParent)
    : m_net(new CanvasProgram::KcNetCanvasWidget(scale, true, nullptr))
    , m_booth(new KcVisualizerCanvasWidget(scale, boothParent))
{
    m_net->setActionManager(manager);
    m_net->setIPCObject(ipc);
    m_booth->setActionManager(manager);
    // Without a primary screen both windows keep the size they were built with.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m_net->setFixedSize(screen->availableGeometry().size());
        const QSize full = screen->geometry().size();
        // The fraction is cut off: at scale 1.5 a 1920x1080 screen gives 1918x1078.
        m_booth->setFixedSize(int(full.width() - scale), int(full.height() - scale));
    }
    m_net->hide();
    m_booth->hide();
}

KcCanvasWindows::~KcCanvasWindows()
{
    delete m_net; // the booth canvas goes with its parent
}

QObject* KcCanvasWindows::netCanvasObject()
{
    return m_net;
}

QObject* KcCanvasWindows::boothCanvasObject()
{
    return m_booth;
}

int KcCanvasWindows::initStrokeController(int uid)
{
    return m_net->initStrokeController(uid);
}

IKcNetStrokeController* KcCanvasWindows::strokeController()
{
    return m_net->getStrokeController();
}

void KcCanvasWindows::showNetCanvas(bool isTeacher, const QString& ratio)
{
    m_net->showCanvas(isTeacher, ratio);
}

void KcCanvasWindows::hideNetCanvas()
{
    m_net->hideCanvas();
}

void KcCanvasWindows::sendNetCommandMsg(NetCommand command, bool initOpen)
{
    // The two enums are matched by number alone, so changing the values of either one would send a
    // different command. The leading :: names the global class rather than the one in
    // CanvasProgram.
    m_net->sendNetCommandMsg(::KcNetCanvasWidget::NetCommand(int(command)), initOpen);
}

void KcCanvasWindows::setListenerSlideID(const QJsonObject& openEvent)
{
    m_net->setListenerSlideID(openEvent);
}

void KcCanvasWindows::renewToolBarStatus(bool showExitButton)
{
    m_net->renewToolBarStatus(showExitButton);
}

void KcCanvasWindows::showBoothCanvas()
{
    m_booth->showCanvas(true, QLatin1String(KcCanvasAppConstants::TeacherRatio));
    // Comes after showing, because a window that is not visible cannot be activated.
    m_booth->activateWindow();
}

void KcCanvasWindows::hideBoothCanvas()
{
    m_booth->hideCanvas();
}
