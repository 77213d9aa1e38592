/*
 * Carries whiteboard commands between this classroom's canvas and the others. Outgoing commands
 * and events are wrapped in an envelope (event id, origin, platform, property) and go through send
 * to the classroom manager. Incoming strokes and erasures arrive as signals of the event handler,
 * and receive unwraps them and emits the bare command. The application's "uid" property links both
 * directions: it is written into outgoing commands and used to recognize them when the group
 * returns them.
 */
#include "kcnetcommandstransfor.h"

#include "kcnetcommandsconstants.h"

#include <ikcclassroommanager.h>
#include <ikceventhandler.h>
#include <kctoastwidget.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScreen>

Q_LOGGING_CATEGORY(lcKcNetCommands, "kc.app.netcommands")

using namespace KcNetCommandsConstants;

// Without a handler the object can still send; only receiving is off.
KcNetCommandsTransfor::KcNetCommandsTransfor(IKcClassRoomManager* classRoom, IKcEventHandler* handler)
    : QObject(nullptr)
    , m_classRoom(classRoom)
    , m_handler(handler)
{
    QObject* handlerObject = handler ? handler->getObject() : nullptr;
    if (!handlerObject) {
        qCWarning(lcKcNetCommands) << "no event handler: commands of other classrooms are not received";
        return;
    }
    // The handler is known only through its interface, so the signals are looked up by name at run
    // time. A missing one makes connect return false instead of breaking the build.
    const bool stroke = connect(handlerObject, SIGNAL(signalNetCanvasNewStroke(QJsonObject)), this,
                                SLOT(slotDrawStroke(QJsonObject)));
    const bool eraser = connect(handlerObject, SIGNAL(signalNetCanvasEraser(QJsonObject)), this,
                                SLOT(slotDrawEraser(QJsonObject)));
    if (!stroke || !eraser)
        qCWarning(lcKcNetCommands) << "event handler" << handlerObject->metaObject()->className()
                                   << "lacks the stroke or eraser signal";
}

bool KcNetCommandsTransfor::reserved(void*)
{
    return true;
}

QObject* KcNetCommandsTransfor::getObject()
{
    return this;
}

// The command type picks the event id: "KcCommandItemNew" gives "ID_WHITEBOARD_STROKE", and both
// delete types give "ID_WHITEBOARD_ERASER".
QJsonObject KcNetCommandsTransfor::commandMessage(const QJsonObject& command, int ownUid)
{
    QJsonObject message {
        {kKeyFrom, kFromApp},
        {kKeyPlatform, kPlatform},
        {kKeyUid, ownUid},
    };
    const QString type = command.value(QLatin1String(kKeyCmdType)).toString();
    if (type == QLatin1String(kCmdTypeItemNew))
        message.insert(QLatin1String(kKeyEventId), QLatin1String(kEventStroke));
    else if (type == QLatin1String(kCmdTypeItemsPixelDelete) || type == QLatin1String(kCmdTypeItemsDelete))
        message.insert(QLatin1String(kKeyEventId), QLatin1String(kEventEraser));
    // Any other command goes out without an id: the receivers' dispatch ignores it.
    QJsonObject property = command;
    // Animations are blanked in the outgoing copy only; the caller's command keeps its own.
    property.insert(QLatin1String(kKeyAnimations), QString());
    message.insert(QLatin1String(kKeyProperty), property);
    return message;
}

QJsonObject KcNetCommandsTransfor::eventMessage(const QJsonObject& event)
{
    const QString eventId = event.value(QLatin1String(kKeyEventId)).toString();
    QJsonObject property;
    // Only this event carries details. Any other event goes out with an empty property object,
    // whatever else the caller put into it.
    if (eventId == QLatin1String(kEventStartListenerWhiteboard)) {
        property.insert(QLatin1String(kKeyInitOpen), event.value(QLatin1String(kKeyInitOpen)).toBool());
        property.insert(QLatin1String(kKeySlideId), event.value(QLatin1String(kKeySlideId)).toString());
        property.insert(QLatin1String(kKeyProportion), event.value(QLatin1String(kKeyProportion)).toString());
    }
    return QJsonObject {
        {kKeyEventId, eventId},
        {kKeyFrom, kFromApp},
        {kKeyPlatform, kPlatform},
        {kKeyProperty, property},
    };
}

void KcNetCommandsTransfor::sendNetEvent(QJsonObject event)
{
    send(eventMessage(event));
}

void KcNetCommandsTransfor::sendNetCommand(const QJsonObject& command)
{
    // The uid is read anew for each command, since the application property can change after
    // construction.
    m_uid = appUid();
    const QJsonObject message = commandMessage(command, m_uid);
    const QByteArray text = QJsonDocument(message).toJson(QJsonDocument::Indented);
    // The size is measured on the indented text, while send gets the JSON object itself. Exactly
    // 8000 bytes pass silently, 8001 bring the warning.
    if (text.size() > kMaxCommandBytes) {
        qCWarning(lcKcNetCommands) << "whiteboard command of" << text.size() << "bytes is over" << kMaxCommandBytes
                                   << "bytes: sent all the same";
        showSizeWarning();
    }
    send(message);
}

void KcNetCommandsTransfor::slotDrawStroke(QJsonObject json)
{
    receive(json);
}

void KcNetCommandsTransfor::slotDrawEraser(QJsonObject json)
{
    receive(json);
}

// Strokes and erasures share this path, because the command inside keeps its own "cmdType" for the
// canvas to tell them apart.
void KcNetCommandsTransfor::receive(const QJsonObject& message)
{
    m_uid = appUid();
    const QJsonValue sender = message.value(QLatin1String(kKeyUid));
    // Senders write the uid as a number; a text uid is taken by its numeric value as well.
    const int senderUid = sender.isString() ? sender.toString().toInt() : sender.toInt();
    // This comes before the property check, so an own command is dropped without a warning.
    // Passing it on would hand the canvas a command that came from here.
    if (senderUid == m_uid)
        return; // our own command, back from the group
    const QJsonValue property = message.value(QLatin1String(kKeyProperty));
    if (!property.isObject()) {
        qCWarning(lcKcNetCommands) << "whiteboard event" << message.value(QLatin1String(kKeyEventId)).toString()
                                   << "from" << senderUid << "carries no command object: dropped";
        return;
    }
    QJsonObject command = property.toObject();
    // Listeners get only the inner command; sender, platform and event id stay behind.
    emit signalReceiveNetCommandInfo(command);
}

void KcNetCommandsTransfor::send(const QJsonObject& message)
{
    // A missing classroom manager loses the message: it is logged, not queued for later.
    if (!m_classRoom) {
        qCWarning(lcKcNetCommands) << "no classroom manager: message" << message.value(QLatin1String(kKeyEventId)).toString()
                                   << "not sent";
        return;
    }
    m_classRoom->sendMessage(message);
}

void KcNetCommandsTransfor::showSizeWarning()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const QRect screen = screens.first()->geometry();
    bool ok = false;
    // An unset or non-numeric scale factor leaves ok false, and the design size is then used
    // unscaled.
    double scale = QCoreApplication::instance()->property(kPropScaleFactor).toDouble(&ok);
    if (!ok)
        scale = 1.0;
    // With a screen of 1920 x 1080 and a scale of 1.5, x is 960 - 150 = 810 and y is 540.
    const int x = screen.width() / 2 - int(kWarningDesignOffsetX * scale);
    const int y = screen.height() / 2;
    auto* toast = new KcToastWidget(nullptr);
    toast->showDialog(QObject::tr(kWarningText), x, y);
}

int KcNetCommandsTransfor::appUid()
{
    // An unset property reads as 0.
    return QCoreApplication::instance()->property(kPropUid).toInt();
}
