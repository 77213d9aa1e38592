/*
 * Connects the base whiteboard window to the classroom program. Net commands and the canvas size
 * go out through send(), while local strokes go through a sender registered as the window's event
 * centre. Clear choices are only raised as signals, which the request object answers by sending
 * and deleting.
 */
#include "kcprogramnetcanvaswidget.h"

#include "kccanvasipctexts.h"
#include "kcipc.h"
#include "kcipcstrokesender.h"
#include "kcnetstrokecontroller.h"
#include "kcpaths.h"
#include "kcprogramclearboxwidget.h"
#include "kcstrokenoticereceiver.h"

#include <QApplication>
#include <QJsonDocument>

namespace CanvasProgram {

int KcNetCanvasWidget::initStrokeController(int uid)
{
    // The sender and the notice receiver are made once and reused; a repeated call only binds the
    // controller again, for example with a new uid.
    if (!m_strokeSender) {
        m_strokeSender = new KcIpcStrokeSender(this);
        // Also lets showing and hiding switch the sending on and off.
        setIKcEventCenter(m_strokeSender);
    }
    m_controller = KcNetStrokeController::instance();
    if (!m_notices)
        m_notices = new KcStrokeNoticeReceiver(m_controller, KcPaths::runtimeDir(), this);
    return m_controller->initController(uid, pluginsController(), canvas(), m_strokeSender);
}

void KcNetCanvasWidget::showCanvas(bool isTeacher, QString ratio)
{
    ::KcNetCanvasWidget::showCanvas(isTeacher, ratio);
    using namespace KcCanvasIpc;
    // Sent after the base class has shown the canvas. The same keys name the application
    // properties and the JSON members, and an unset property is sent as 0.
    send({{QLatin1String(EventIdKey), QLatin1String(CanvasWidthAndHeight)},
          {QLatin1String(CanvasWidthKey), qApp->property(CanvasWidthKey).toInt()},
          {QLatin1String(CanvasHeightKey), qApp->property(CanvasHeightKey).toInt()}});
}

void KcNetCanvasWidget::sendNetEvent(const QJsonObject& event)
{
    send(event);
}

void KcNetCanvasWidget::send(const QJsonObject& message)
{
    if (m_ipc)
        m_ipc->sentInfo(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void KcNetCanvasWidget::clearOwnStrokes()
{
    emit signalClearOwnBtnClicked();
}

::KcClearBoxWidget* KcNetCanvasWidget::createClearBox()
{
    auto* box = new CanvasProgram::KcClearBoxWidget(m_scale, m_boxesTopLevel, this);
    // The box's signals are passed on through this window's signals of the same name, so listeners
    // need not know the box.
    connect(box, &CanvasProgram::KcClearBoxWidget::signalClearAllBtnClicked, this,
            &KcNetCanvasWidget::signalClearAllBtnClicked);
    connect(box, &CanvasProgram::KcClearBoxWidget::signalClearOwnBtnClicked, this,
            &KcNetCanvasWidget::signalClearOwnBtnClicked);
    connect(box, &CanvasProgram::KcClearBoxWidget::signalClearOtherBtnClicked, this,
            &KcNetCanvasWidget::signalClearOtherBtnClicked);
    return box;
}

void KcNetCanvasWidget::hideFinished()
{
    // Tells the request object that the canvas is hidden; it ends the program only if the close
    // was final.
    emit signalNetCanvasClose();
}

} // namespace CanvasProgram
