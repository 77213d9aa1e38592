/*
 * Builds one classroom on the first call of instance(): course and user properties go into
 * m_properties, the event handler reads them from there, and the handler's outgoing signals all
 * end in one flag. A harness passes an event to handler() and then asks dispatched() whether it
 * came through. The flag stays set until resetDispatched(), so reset it before each event.
 */
#include "kcfuzzclassroom.h"

#include "kcclassroommanager.h"
#include "kceventhandler.h"
#include "kceventhandlerconstants.h"
#include "kcfuzzapp.h"

#include <QJsonObject>

KcFuzzClassroom& KcFuzzClassroom::instance()
{
    // Held by pointer and never deleted, so no destructor runs among the static objects torn down
    // at exit.
    static KcFuzzClassroom* const classroom = new KcFuzzClassroom;
    return *classroom;
}

KcFuzzClassroom::KcFuzzClassroom()
{
    using namespace KcEvents;
    // The argument counts only when no application exists yet; ensure() returns at once otherwise.
    KcFuzzApp::ensure(true);
    m_properties.setProperty(PropertyCourseId, QLatin1String(CourseId));
    m_properties.setProperty(PropertyUid, QString::number(OwnUid));
    m_properties.setProperty(PropertyIsOnNetCanvas, false);
    m_manager = new KcClassRoomManager;
    m_handler = new KcEventHandler(m_manager, nullptr, static_cast<KcIM*>(nullptr)); // no IM: nothing is sent
    m_handler->setPropertySource(&m_properties);
    m_handler->setCourseInfo(QJsonObject{{KeySpeakerCode, QString::number(SpeakerUid)},
                                         {"sc_course_number", QLatin1String(CourseId)},
                                         {"type", 1}});
    const auto mark = [this](QJsonObject) { m_dispatched = true; };
    // The braced list deduces a single element type, so each signal listed must have the same
    // signature.
    for (auto signal : {&KcEventHandler::signlOnRecevieInteractive, &KcEventHandler::signalOnReceiveUserHandUp,
                        &KcEventHandler::signalOnReceiveSwitchRole, &KcEventHandler::signalOnReceiveUserLeave,
                        &KcEventHandler::signalOnReceiveClassOver, &KcEventHandler::signalOnReceiveSwitchVideo,
                        &KcEventHandler::signalOpenNetCanvas, &KcEventHandler::signalCloseNetCanvas,
                        &KcEventHandler::signalNetCanvasNewStroke, &KcEventHandler::signalNetCanvasEraser,
                        &KcEventHandler::signalNetCanvasAllData, &KcEventHandler::signalCanvasClearAll,
                        &KcEventHandler::signalOnUserOffLine, &KcEventHandler::signalOnRoateVisualizerVideo})
        QObject::connect(m_handler, signal, m_handler, mark);
}
