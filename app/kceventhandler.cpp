/*
 * Takes JSON events from the course group or from inside the process and runs the handler
 * registered for their event id. Group messages go through receive, which checks group, syntax, id
 * and sender, while dispatchEvent runs the handler without these checks. Handlers pass the message
 * on, update the classroom's users or answer the group through sendEvent. Joining goes in steps:
 * joinCourseGroup asks for the group to be created, and slotOnImEventResult reacts to the answer
 * by joining or by announcing this classroom. The course id and the classroom's identity are read
 * from properties at the moment of use.
 */
#include "kceventhandler.h"

#include "ikcclassroommanager.h"
#include "ikcengine.h"
#include "ikcuser.h"
#include "ikcvideosourcemanager.h"
#include "kcim.h"
#include "kcimconstants.h"
#include "kcjsontext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QScreen>
#include <QStringList>

namespace {

Q_LOGGING_CATEGORY(lcKcEvents, "kc.events")

using namespace KcEvents;

// The largest unsigned 32-bit value. readUid keeps to it, so the later casts to unsigned lose
// nothing.
constexpr qint64 MaxUid = 0xffffffffLL;

// A uid as the messages carry it: a whole JSON number or a decimal text, 0 to 2^32-1.
bool readUid(const QJsonValue& value, qint64* uid)
{
    if (value.isDouble()) {
        // JSON numbers are doubles. The range is tested first, so that the cast to qint64 is
        // defined; casting back then exposes fractions: 7.5 becomes 7, which differs from 7.5, and
        // is refused.
        const double number = value.toDouble();
        if (number < 0 || number > double(MaxUid) || number != double(qint64(number)))
            return false;
        *uid = qint64(number);
        return true;
    }
    if (value.isString()) {
        bool ok = false;
        // Base 10 only: "0x10" does not parse, and "4294967296" parses but lies one above MaxUid.
        // On a refusal *uid keeps the value that the caller gave it.
        const qint64 number = value.toString().toLongLong(&ok, 10);
        if (!ok || number < 0 || number > MaxUid)
            return false;
        *uid = number;
        return true;
    }
    return false;
}

// Goes through the text branch above, so a sender's text and a uid in a message compare as
// numbers: "042" and 42 are the same classroom.
bool readUid(const QString& text, qint64* uid)
{
    return readUid(QJsonValue(text), uid);
}

// Elements that are not texts are left out and not turned into empty names; the order of the rest
// is kept.
QStringList textsOf(const QJsonArray& array)
{
    QStringList texts;
    texts.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (value.isString())
            texts.append(value.toString());
    }
    return texts;
}

// Returns an empty text when the sender may send the message, else the reason for the log.
// AnyMember is decided before the sender is read, so such an event passes even with an unreadable
// sender uid.
QString refusalFor(Sender rule, const QJsonObject& message, const QString& senderUid, qint64 speakerUid)
{
    if (rule == Sender::AnyMember)
        return QString();
    if (rule == Sender::InProcess)
        return QStringLiteral("an in-process command does not come from the course group");

    qint64 sender = -1;
    if (!readUid(senderUid, &sender))
        return QStringLiteral("the sender is not known");

    switch (rule) {
    case Sender::Speaker:
        // speakerUid is negative when the course record has no usable speaker. No sender could
        // match it, so this test only gives the log the real reason.
        if (speakerUid < 0)
            return QStringLiteral("the course's speaker classroom is not known");
        if (sender != speakerUid)
            return QStringLiteral("only the speaker classroom may send it");
        return QString();
    // Subject looks for the uid inside the property object, Author at the top level of the
    // message. With sender 12, a property uid of 15 is refused and one of 12 or "12" is accepted.
    case Sender::Subject: {
        qint64 subject = -1;
        // An absent property reads as an empty object, which has no uid, so the message is refused
        // here.
        if (!readUid(message.value(QLatin1String(KeyProperty)).toObject().value(QLatin1String(KeyUid)), &subject))
            return QStringLiteral("its property has no usable uid");
        if (subject != sender)
            return QStringLiteral("a classroom may send it only about itself");
        return QString();
    }
    case Sender::Author: {
        qint64 author = -1;
        if (!readUid(message.value(QLatin1String(KeyUid)), &author))
            return QStringLiteral("it has no usable uid");
        if (author != sender)
            return QStringLiteral("its uid is not the sender's");
        return QString();
    }
    // Both were answered before the switch; they are listed so that it covers them too.
    case Sender::AnyMember:
    case Sender::InProcess:
        break;
    }
    return QString();
}

// The envelope of outgoing events: the id is at the top level, where receive looks for it, and the
// details are in the property object, where the handlers look.
QJsonObject eventMessage(const char* eventId, const QJsonObject& property)
{
    return QJsonObject{
            {QLatin1String(KeyEventId), QLatin1String(eventId)},
            {QLatin1String(KeyFrom), QLatin1String(FromPlexRoom)},
            {QLatin1String(KeyPlatform), QLatin1String(PlatformWindows)},
            {QLatin1String(KeyProperty), property},
    };
}

} // namespace

KcEventHandler::KcEventHandler(IKcClassRoomManager* classroom, IKcActionManager* actions, QObject* parent)
    : KcEventHandler(classroom, actions, KcIM::getInstance(), parent)
{
}

KcEventHandler::KcEventHandler(IKcClassRoomManager* classroom, IKcActionManager* actions, KcIM* im,
                               QObject* parent)
    : QObject(parent)
    , m_classroom(classroom)
    , m_actions(actions)
    , m_im(im)
{
    // Without an IM client the object still serves in-process events; sendEvent and
    // joinCourseGroup then log a warning and send nothing.
    if (m_im) {
        // The sender-aware signal replaces sigRecMsg: group messages are checked against their sender.
        connect(m_im, &KcIM::sigRecMsgFrom, this, &KcEventHandler::slotOnReceiveImMessageFrom);
        connect(m_im, &KcIM::sigResult, this, &KcEventHandler::slotOnImEventResult);
    }
    fillHandlerTable();
}

KcEventHandler::~KcEventHandler() = default;

// Combines two tables: the local one gives each id its handler, EventRules gives it the sender
// rule. A new event needs an entry in both, or an assertion stops a debug build at start.
void KcEventHandler::fillHandlerTable()
{
    const QHash<QString, Handler> handlers{
            {QLatin1String(IdUserInteractive), &KcEventHandler::relay<&KcEventHandler::signlOnRecevieInteractive>},
            {QLatin1String(IdUserJoined), &KcEventHandler::onUserJoined},
            {QLatin1String(IdUserLeaved), &KcEventHandler::relay<&KcEventHandler::signalOnReceiveUserLeave>},
            {QLatin1String(IdUserHandUp), &KcEventHandler::relay<&KcEventHandler::signalOnReceiveUserHandUp>},
            {QLatin1String(IdUserSwitchRole), &KcEventHandler::relay<&KcEventHandler::signalOnReceiveSwitchRole>},
            {QLatin1String(IdStartListenerWhiteboard), &KcEventHandler::relay<&KcEventHandler::signalOpenNetCanvas>},
            {QLatin1String(IdStopListenerWhiteboard), &KcEventHandler::relay<&KcEventHandler::signalCloseNetCanvas>},
            {QLatin1String(IdWhiteboardStroke), &KcEventHandler::relay<&KcEventHandler::signalNetCanvasNewStroke>},
            {QLatin1String(IdWhiteboardEraser), &KcEventHandler::relay<&KcEventHandler::signalNetCanvasEraser>},
            {QLatin1String(IdSpeakerWhiteboardData), &KcEventHandler::onSpeakerWhiteboardData},
            {QLatin1String(IdClassOver), &KcEventHandler::relay<&KcEventHandler::signalOnReceiveClassOver>},
            {QLatin1String(IdSwitchVideoSource), &KcEventHandler::relay<&KcEventHandler::signalOnReceiveSwitchVideo>},
            {QLatin1String(IdClearWhiteboard), &KcEventHandler::relay<&KcEventHandler::signalCanvasClearAll>},
            {QLatin1String(IdUserOffline), &KcEventHandler::relay<&KcEventHandler::signalOnUserOffLine>},
            {QLatin1String(IdLocalUserJoinRoom), &KcEventHandler::onLocalUserJoinRoom},
            {QLatin1String(IdLocalUserLeaveRoom), &KcEventHandler::onLocalUserLeaveRoom},
            {QLatin1String(IdRemoteUserJoinRoom), &KcEventHandler::onRemoteUserJoinRoom},
            {QLatin1String(IdNetworkQuality), &KcEventHandler::onNetworkQuality},
            {QLatin1String(IdRoateVideoSource), &KcEventHandler::relay<&KcEventHandler::signalOnRoateVisualizerVideo>},
    };
    // The rules table names every handled id exactly once; an id without a handler is a bug here.
    for (const EventRule& rule : EventRules) {
        const QString id = QLatin1String(rule.eventId);
        Q_ASSERT(handlers.contains(id));
        m_handlers.insert(id, Entry{handlers.value(id), rule.sender});
    }
    // Every rule has a handler by the assertion above, so equal sizes mean that no handler lacks a
    // rule. Such a handler would not get into m_handlers and would never run.
    Q_ASSERT(m_handlers.size() == handlers.size());
}

QObject* KcEventHandler::getObject()
{
    return this;
}

void KcEventHandler::reserved(void* data)
{
    Q_UNUSED(data)
}

// Replaces the application object as the place where properties are read; null returns to the
// application.
void KcEventHandler::setPropertySource(QObject* source)
{
    m_propertySource = source;
}

void KcEventHandler::setHttpRequester(IKcHttpRequester* requester)
{
    m_httpRequester = requester;
}

// The lock is the one speakerUid takes, so a reader on another thread sees the old record or the
// new one, never a mix.
void KcEventHandler::setCourseInfo(const QJsonObject& record)
{
    QMutexLocker locker(&m_courseMutex);
    m_course = record;
}

// Read on each use and not cached, so a change of course or name takes effect with the next event.
// Without a source and an application the result is an invalid QVariant, which callers convert to
// an empty text, 0 or false.
QVariant KcEventHandler::appProperty(const char* name) const
{
    const QObject* source = m_propertySource ? m_propertySource : QCoreApplication::instance();
    return source ? source->property(name) : QVariant();
}

QString KcEventHandler::courseId() const
{
    return appProperty(PropertyCourseId).toString();
}

// -1 means unknown. readUid never yields a negative number, so comparing a read uid with this
// result fails by itself when the speaker is unknown.
qint64 KcEventHandler::speakerUid() const
{
    QMutexLocker locker(&m_courseMutex);
    qint64 uid = -1;
    if (!readUid(m_course.value(QLatin1String(KeySpeakerCode)), &uid))
        return -1;
    return uid;
}

// The sign-in values are stored even when there is no group to join. The group is named after the
// course id, and creation is tried first although the group may exist: the answer, handled in
// slotOnImEventResult, tells which case applies.
void KcEventHandler::joinCourseGroup(int appId, QString identifier, int accountType, QString sign)
{
    m_appId = appId;
    m_identifier = identifier;
    m_accountType = accountType;
    m_sign = sign;
    const QString group = courseId();
    if (group.isEmpty() || group == QLatin1String(NoCourse)) {
        qCWarning(lcKcEvents) << "no course to join a group for (courseid" << group << ")";
        return;
    }
    if (!m_im) {
        qCWarning(lcKcEvents) << "no IM client: group" << group << "not created";
        return;
    }
    qCInfo(lcKcEvents) << "creating the course group" << group;
    m_im->createGroup(group);
}

// The group is looked up at the time of sending, so an event goes to the course that is current
// then. Without a course or a client it is logged and dropped, not queued.
void KcEventHandler::sendEvent(const QJsonObject& message)
{
    const QString group = courseId();
    const QString eventId = message.value(QLatin1String(KeyEventId)).toString();
    // Sending to "null" would hand the message to whoever sits in a group of that name.
    if (group.isEmpty() || group == QLatin1String(NoCourse)) {
        qCWarning(lcKcEvents) << "no course group: event" << eventId << "not sent";
        return;
    }
    if (!m_im) {
        qCWarning(lcKcEvents) << "no IM client: event" << eventId << "not sent";
        return;
    }
    // toJson returns UTF-8 bytes; reading them as UTF-8 keeps school and room names with non-ASCII
    // letters intact.
    m_im->sendCustomC2GMsg(group, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented)));
}

// Runs the handler with no test of group or sender, so it must not be fed with group messages. Ids
// with the command prefix take this way, because receive drops them.
void KcEventHandler::dispatchEvent(const QJsonObject& message)
{
    const QString eventId = message.value(QLatin1String(KeyEventId)).toString();
    const auto it = m_handlers.constFind(eventId);
    if (it == m_handlers.constEnd()) {
        qCDebug(lcKcEvents) << "no handler for event" << eventId.left(100);
        return;
    }
    (this->*(it->handler))(message);
}

// Gives the verdict that the sender rules lead to, without running a handler. The prefix is tested
// before the table, so a command gets the in-process reason even if no rule names it.
QString KcEventHandler::senderRefusal(const QString& eventId, const QJsonObject& message, const QString& senderUid,
                                      qint64 speakerUid)
{
    if (eventId.startsWith(QLatin1String(CommandPrefix)))
        return refusalFor(Sender::InProcess, message, senderUid, speakerUid);
    for (const EventRule& rule : EventRules) {
        if (eventId == QLatin1String(rule.eventId))
            return refusalFor(rule.sender, message, senderUid, speakerUid);
    }
    return QStringLiteral("no such event");
}

// The null pointer tells receive that no sender was given at all. Only events open to any member
// pass then.
void KcEventHandler::slotOnReceiveImMessage(QString peerID, QString info)
{
    receive(peerID, nullptr, info);
}

void KcEventHandler::slotOnReceiveImMessageFrom(QString groupId, QString senderUid, QString info)
{
    receive(groupId, &senderUid, info);
}

// Tests group, JSON syntax, object, id, command prefix, handler and sender in this order. The
// first failure logs the reason and drops the message, so a handler runs only after all of them
// have passed.
void KcEventHandler::receive(const QString& groupId, const QString* senderUid, const QString& text)
{
    const QString course = courseId();
    // The comparison drops late messages of an earlier course. An empty or "null" course is tested
    // separately, since a group of the same name would compare as equal.
    if (course.isEmpty() || course == QLatin1String(NoCourse) || groupId != course) {
        qCDebug(lcKcEvents) << "dropped a message of group" << groupId.left(100) << "outside the course" << course;
        return;
    }
    const QString sender = senderUid ? *senderUid : QString();

    QByteArray bytes = text.toUtf8();
    // Cuts the text at the first zero byte: {"a":1} followed by a zero and leftovers is parsed as
    // {"a":1}.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QJsonParseError error{};
    const QJsonDocument document = KcJsonText::parse(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcKcEvents) << "dropped a group message from" << sender << "that is not JSON:" << error.errorString()
                              << "at offset" << error.offset << "of" << bytes.size() << "bytes";
        return;
    }
    if (!document.isObject()) {
        qCWarning(lcKcEvents) << "dropped a group message from" << sender << "that is not a JSON object";
        return;
    }
    const QJsonObject message = document.object();
    const QJsonValue idValue = message.value(QLatin1String(KeyEventId));
    if (!idValue.isString() || idValue.toString().isEmpty()) {
        qCWarning(lcKcEvents) << "dropped a group message from" << sender << "without an \"eventid\"";
        return;
    }
    const QString eventId = idValue.toString();
    // Tested before the lookup because the handler table also serves dispatchEvent: finding an id
    // there does not mean that the group may send it.
    if (eventId.startsWith(QLatin1String(CommandPrefix))) {
        qCWarning(lcKcEvents) << "dropped" << eventId.left(100) << "from" << sender
                              << ": an in-process command does not come from the course group";
        return;
    }
    const auto it = m_handlers.constFind(eventId);
    if (it == m_handlers.constEnd()) {
        qCWarning(lcKcEvents) << "dropped a group message from" << sender << "with the unknown event id"
                              << eventId.left(100);
        return;
    }
    // With a sender the event's own rule decides, using the speaker as known at this moment.
    // Without one, each rule that depends on the sender has to refuse.
    const QString refusal =
            senderUid ? refusalFor(it->sender, message, sender, speakerUid())
                      : (it->sender == Sender::AnyMember ? QString() : QStringLiteral("the sender is not known"));
    if (!refusal.isEmpty()) {
        qCWarning(lcKcEvents) << "dropped" << eventId << "from" << sender << ":" << refusal;
        return;
    }
    (this->*(it->handler))(message);
}

void KcEventHandler::slotOnImEventResult(QJsonObject result)
{
    using namespace KcIMConstants;
    const QString type = result.value(QLatin1String(KeyRequestType)).toString();
    const bool success = result.value(QLatin1String(KeySuccess)).toBool();
    // An answer without a code gives -1 and not toInt's usual 0, so it does not look like a
    // regular result.
    const int code = result.value(QLatin1String(KeyErrorCode)).toInt(-1);

    if (type == QLatin1String(RequestLogin)) {
        if (success)
            qDebug() << "------ IMLogin Success!";
        else
            qDebug().noquote() << "------ IMLogin is not Success!  errorCode = " + QString::number(code);
        return;
    }
    if (type != QLatin1String(RequestCreateGroup) && type != QLatin1String(RequestJoinGroup))
        return;

    // A late answer about an earlier course must not join or announce anything now.
    const QString group = courseId();
    const QJsonValue resultGroup = result.value(QLatin1String(KeyGroupId));
    // An answer that names no group is taken as one about the current course; only a different
    // name is ignored.
    if (!resultGroup.isUndefined() && resultGroup.toString() != group) {
        qCInfo(lcKcEvents) << type << "answer for group" << resultGroup.toString() << "ignored: the course is" << group;
        return;
    }

    // A fresh group is only logged. If the id is taken, the group is joined, and that request's
    // answer comes back to this slot and triggers the announcement. If it is reported as owned,
    // the announcement follows at once, with no join between.
    if (type == QLatin1String(RequestCreateGroup)) {
        if (success) {
            qCInfo(lcKcEvents) << "created the course group" << group;
        } else if (code == CodeGroupIdTaken) {
            qCInfo(lcKcEvents) << "the course group" << group << "exists: joining it";
            if (m_im)
                m_im->joinGroup(group);
        } else if (code == CodeGroupIdOwned) {
            sendSelfAnnouncement();
        } else {
            qCWarning(lcKcEvents) << "could not create the course group" << group << ", code" << code;
        }
        return;
    }

    // Already a member still receives the group's messages: announce as after a fresh join.
    if (code == CodeOk || code == CodeAlreadyGroupMember)
        sendSelfAnnouncement();
    else
        qCWarning(lcKcEvents) << "could not join the course group" << group << ", code" << code;
}

void KcEventHandler::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    // The handler sends no HTTP request of its own; a reply here belongs to another requester.
    Q_UNUSED(mark)
    Q_UNUSED(jsonObj)
    Q_UNUSED(requestUrl)
}

// Without a classroom or a video source manager the announcement still goes out, with an empty
// list and an empty current source. The uid is written as a number here, while user records carry
// it as text; readUid takes both.
QJsonObject KcEventHandler::selfAnnouncement() const
{
    QJsonArray list;
    QString current;
    if (m_classroom) {
        if (IKcVideoSourceManager* sources = m_classroom->getVideoSourceManager()) {
            const QStringList scenarios = sources->getScenarioList();
            for (const QString& scenario : scenarios)
                list.append(scenario);
            current = sources->getCurrentScenario();
        }
    }
    const QJsonObject property{
            {QLatin1String(KeyUid), appProperty(PropertyUid).toLongLong()},
            {QLatin1String(KeyDefaultSchoolName), appProperty(PropertySchoolName).toString()},
            {QLatin1String(KeyDefaultClassRoomName), appProperty(PropertyClassRoomName).toString()},
            {QLatin1String(KeyRealName), appProperty(PropertyRealName).toString()},
            {QLatin1String(KeyMobile), appProperty(PropertyMobile).toString()},
            {QLatin1String(KeyVideoSourceList),
             QJsonObject{{QLatin1String(KeyList), list}, {QLatin1String(KeyCurSource), current}}},
    };
    return eventMessage(IdUserJoined, property);
}

void KcEventHandler::sendSelfAnnouncement()
{
    qCInfo(lcKcEvents) << "announcing this classroom to the course group";
    sendEvent(selfAnnouncement());
}

// Only an exact 3/4 height counts as 4:3, in integer arithmetic. 1024x768 gives 1024 * 3 / 4 = 768
// and matches; 1920x1080 gives 1440, not 1080, so it counts as 16:9, as does every other size.
QString KcEventHandler::screenProportion(const QSize& available)
{
    const int width = available.width();
    const int height = available.height();
    return height == width * 3 / 4 ? QLatin1String(Proportion4x3) : QLatin1String(Proportion16x9);
}

// First answers the newcomer if needed, then records it in the classroom. The answer does not
// depend on m_classroom, so it goes out even when there is no classroom to update.
void KcEventHandler::onUserJoined(const QJsonObject& message)
{
    const QJsonObject property = message.value(QLatin1String(KeyProperty)).toObject();
    qint64 uid = -1;
    if (!readUid(property.value(QLatin1String(KeyUid)), &uid)) {
        qCWarning(lcKcEvents) << "a join announcement without a usable uid was ignored";
        return;
    }

    // The answer is a join announcement too, but a listener's carries its own uid. It does not
    // match the speaker's uid at the other end, so the exchange stops after one answer.
    if (uid == speakerUid()) {
        // The speaker classroom came (back): tell it who this classroom is.
        sendSelfAnnouncement();
    } else if (appProperty(PropertyIsOnNetCanvas).toBool()) {
        QString proportion = QLatin1String(Proportion16x9);
        // Screens exist only under a QGuiApplication. Under a plain QCoreApplication, or with no
        // screen, the 16:9 preset is sent.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                proportion = screenProportion(screen->availableSize());
        }
        sendEvent(eventMessage(IdSpeakerWhiteboardData, QJsonObject{{QLatin1String(KeyProportion), proportion}}));
    }

    if (!m_classroom)
        return;
    // Written as text whatever form the message used, so addUser sees one form of uid.
    QJsonObject record{{QLatin1String(KeyUid), QString::number(uid)}};
    const QJsonObject sources = property.value(QLatin1String(KeyVideoSourceList)).toObject();
    // A known user gets the new video sources directly and the record stays at the uid alone. For
    // an unknown one the record carries the names, the sources and the active flag that addUser
    // needs to describe it.
    if (IKcUser* user = m_classroom->getUser(unsigned(uid))) {
        user->setCurrentVideoSource(sources.value(QLatin1String(KeyCurSource)).toString());
        user->setVideoSourceList(textsOf(sources.value(QLatin1String(KeyList)).toArray()));
    } else {
        record.insert(QLatin1String(KeyIsActive), true);
        // Only the keys that the message holds are copied, so an absent name stays absent and is
        // not replaced by a null.
        for (const char* key : {KeyDefaultSchoolName, KeyDefaultClassRoomName, KeyRealName, KeyMobile, KeyVideoSourceList}) {
            const QJsonValue value = property.value(QLatin1String(key));
            if (!value.isUndefined())
                record.insert(QLatin1String(key), value);
        }
    }
    m_classroom->addUser(record, true, false);
}

void KcEventHandler::onSpeakerWhiteboardData(const QJsonObject& message)
{
    // A whiteboard already open needs no catch-up data.
    if (!appProperty(PropertyIsOnNetCanvas).toBool())
        emit signalNetCanvasAllData(message);
}

void KcEventHandler::onLocalUserJoinRoom(const QJsonObject& message)
{
    Q_UNUSED(message)
    if (m_classroom)
        m_classroom->signalOnJoinChannelSuccess();
}

void KcEventHandler::onLocalUserLeaveRoom(const QJsonObject& message)
{
    Q_UNUSED(message)
    if (m_classroom)
        m_classroom->clearUsers();
}

// Works on two threads: the presence update is queued to the handler's thread, while the decision
// about muting is made at once on the calling thread. The uid is copied into the lambda, and Qt
// drops the queued call if the handler is destroyed first.
void KcEventHandler::onRemoteUserJoinRoom(const QJsonObject& message)
{
    if (!m_classroom)
        return;
    qint64 uid = -1;
    if (!readUid(message.value(QLatin1String(KeyProperty)).toObject().value(QLatin1String(KeyUid)), &uid)) {
        qCWarning(lcKcEvents) << "a remote join without a usable uid was ignored";
        return;
    }
    // Called on the engine's callback thread; users change on the handler's.
    QMetaObject::invokeMethod(this, [this, uid] { markPresent(uid); }, Qt::QueuedConnection);

    // A listener receives only the speaker's and the interaction partner's video.
    IKcUser* local = m_classroom->getLocalUser();
    // Other roles keep every stream, and so does a classroom whose local user is not known yet.
    if (!local || local->getRole() != RoleListener)
        return;
    if (uid == m_classroom->getInteractiveUid())
        return;
    qint64 speaker = -1;
    // The speaker comes from the classroom's own record here, not from m_course. If its code
    // cannot be read, the user is treated as not being the speaker.
    if (readUid(m_classroom->getClassRoomInfo().value(QLatin1String(KeySpeakerCode)), &speaker) && uid == speaker)
        return;
    if (IKcEngine* engine = m_classroom->getEngine())
        engine->muteRemoteVideo(unsigned(uid), true);
}

// Looks the user up when the queued call runs, not when the join was reported, so a user added in
// between is found.
void KcEventHandler::markPresent(qint64 uid)
{
    if (!m_classroom)
        return;
    // Only a classroom the lesson knows (the course's speaker and members); the channel may also
    // carry the screen share's own user.
    IKcUser* user = m_classroom->getUser(unsigned(uid));
    if (!user) {
        qCDebug(lcKcEvents) << "a user" << uid << "that the lesson does not know is in the channel; not shown";
        return;
    }
    // A user already active is left alone, so a repeated join does not run addUser again.
    if (user->getStatus() == UserStatusActive)
        return;
    qCInfo(lcKcEvents) << "classroom" << uid << "is in the channel: shown as present";
    m_classroom->addUser(QJsonObject{{QLatin1String(KeyUid), QString::number(uid)}}, true, false);
}

// A uid of 0 stands for the local user, and an absent or unreadable uid is treated the same. A uid
// of 12 updates user 12 if the lesson knows it; otherwise the report is dropped.
void KcEventHandler::onNetworkQuality(const QJsonObject& message)
{
    if (!m_classroom)
        return;
    const QJsonObject property = message.value(QLatin1String(KeyProperty)).toObject();
    qint64 uid = 0;
    if (!readUid(property.value(QLatin1String(KeyUid)), &uid))
        uid = 0;
    NetworkQuality quality;
    // An absent or non-numeric quality becomes 0.
    quality.tx = property.value(QLatin1String(KeyTxQuality)).toInt();
    quality.rx = property.value(QLatin1String(KeyRxQuality)).toInt();
    IKcUser* user = uid != 0 ? m_classroom->getUser(unsigned(uid)) : m_classroom->getLocalUser();
    if (user)
        user->setNetworkQuality(quality);
}
