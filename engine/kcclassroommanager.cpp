/*
 * Runs a classroom session: it holds the course, its users, and the engine and video source
 * manager in use. Both join methods choose the engine, store the course, add the users and then
 * enter the channel; leaveClassRoom undoes this and returns to the default engine. Most other
 * calls are forwarded to the current engine. The user map is shared with the SDK's threads, so it
 * is guarded by m_usersLock, and shared references keep a user alive while a picture is delivered
 * to it.
 */
#include "kcclassroommanager.h"

#include "kcapppropertymirror.h"
#include "kccurrentengine.h"
#include "kcengine.h"
#include "kcengineconstants.h"
#include "kcenginefactory.h"
#include "kcengineforandroid.h"
#include "kcenginelog.h"
#include "kceventmessage.h"
#include "kcsettingmanager.h"
#include "kcuser.h"
#include "kcvideomutemanager.h"
#include "kcvideoprofilegate.h"
#include "kcvideosourcedata.h"
#include "kcvideosourcemanager1.h"
#include "kcvideosourcemanagerandroid.h"

#include <ikcandroiddevmanager.h>
#include <ikcbooth.h>
#include <ikcdeviceaudioinput.h>
#include <ikcdevicemanger.h>
#include <ikceventhandler.h>
#include <ikcvideosource.h>
#include <ikcvideosourcedata.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>
#include <QVariant>

using namespace KcEngineConstants;

namespace {

// A missing key or a value that is not a string gives an empty string.
QString text(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

// Numbers are expected as text: "1001" gives 1001, while a missing key, other text or a bare JSON
// number gives 0.
int number(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString().toInt();
}

// The user record of a member of the course.
QJsonObject memberRecord(const QJsonObject& member)
{
    // r_uid wins if it is a non-empty string; otherwise e_code is used. A member with r_uid "" and
    // e_code "205" gets the uid "205".
    const QJsonValue rUid = member.value(QLatin1String("r_uid"));
    const QString uid = rUid.isString() && !rUid.toString().isEmpty() ? rUid.toString() : text(member, "e_code");
    return QJsonObject {
        {"uid", uid},
        {"defaultSchoolName", text(member, "defaultSchoolName")},
        {"defaultClassRoomName", text(member, "c_name")},
        {"realname", text(member, "realname")},
        {"mobile", text(member, "mobile")},
    };
}

// The user record of the teaching classroom, built from the course itself.
QJsonObject courseRecord(const QJsonObject& course)
{
    return QJsonObject {
        {"uid", course.value(QLatin1String("e_code"))},
        {"defaultSchoolName", course.value(QLatin1String("defaultSchoolName"))},
        {"defaultClassRoomName", course.value(QLatin1String("c_name"))},
        {"realname", course.value(QLatin1String("realname"))},
        {"mobile", course.value(QLatin1String("mobile"))},
    };
}

// Publishes the local classroom's names as application properties. The uid property is not touched
// here.
void setIdentity(const QJsonObject& record)
{
    QCoreApplication::instance()->setProperty(kPropSchoolName, record.value(QLatin1String("defaultSchoolName")).toString());
    QCoreApplication::instance()->setProperty(kPropClassRoomName, record.value(QLatin1String("defaultClassRoomName")).toString());
    QCoreApplication::instance()->setProperty(kPropRealName, record.value(QLatin1String("realname")).toString());
    QCoreApplication::instance()->setProperty(kPropMobile, record.value(QLatin1String("mobile")).toString());
}

} // namespace

KcClassRoomManager::KcClassRoomManager(QObject* parent)
    : QObject(parent)
{
    // Lets IKcUser pointers travel through queued signal connections.
    qRegisterMetaType<IKcUser*>("IKcUser*");
    // localUid reads the mirror, and the mirror can only be installed from the application
    // object's thread.
    KcAppPropertyMirror::ensureInstalled();
    // The callback looks up the engine when it runs, so a profile reaches whichever engine is
    // current at that moment.
    m_profileGate = new KcVideoProfileGate([](int profile) { return currentEngine()->setVideoProfile(profile); }, this);
    QCoreApplication::instance()->setProperty(kPropIsSpeaker, false);
    connect(this, &KcClassRoomManager::signalOnJoinChannelSuccess, this, &KcClassRoomManager::slotOnJoinChannelSuccess);

    // The engine is made current before the steps below that use currentEngine(), such as
    // registering the frame observer. The constructors of the camera and the microphone also ask
    // it for their SDK interfaces.
    m_currentEngine = new KcEngine();
    m_engines.insert(QLatin1String(kEngineKey), m_currentEngine);
    setCurrentEngine(m_currentEngine);

    auto* sourceData = new KcVideoSourceData(this, this);
    m_sourceData = sourceData;
    auto* sources = new KcVideoSourceManager1(this);
    sources->setClassRoomManager(this);
    sources->setVideoSourceData(m_sourceData);
    // Stored under the same key as its engine, so that one key selects a matching pair.
    m_sourceManagers.insert(QLatin1String(kEngineKey), sources);
    m_baseSourceManager = sources;
    m_currentSourceManager = sources;

    auto* settings = new KcSettingManager(this);
    settings->setVideoSourceData(m_sourceData);
    settings->setClassRoomManager(this);
    m_settingManager = settings;

    currentEngine()->registerVideoFrameObserver();

    IKcDeviceManger* devices = KcEngineFactory::createDeviceManger(nullptr);
    devices->getCamera();
    devices->getAudioinput();
    devices->getPlayout();
}

KcClassRoomManager::~KcClassRoomManager()
{
    // Declared outside the locked block, so the references are dropped after the lock is released
    // and no user is destroyed under it.
    QMap<unsigned, UserRef> users;
    {
        QMutexLocker lock(&m_usersLock);
        users.swap(m_users);
    }
}

// Takes ownership of the user. Must run in the thread that created it, because moveToThread can
// only push an object out of the calling thread.
KcClassRoomManager::UserRef KcClassRoomManager::makeUser(KcUser* user)
{
    // Made on an SDK thread (statistics before any join): the user still lives in ours.
    if (user->thread() != thread())
        user->moveToThread(thread());
    // A picture in delivery keeps its user alive; whoever lets go last outside the user's thread
    // leaves the deletion to that thread.
    return UserRef(user, [](KcUser* u) {
        if (u->thread() == QThread::currentThread())
            delete u;
        else
            u->deleteLater();
    });
}

unsigned KcClassRoomManager::localUid() const
{
    // Also read on the SDK's threads: from the mirror, not the property table.
    return unsigned(KcAppPropertyMirror::uid());
}

QObject* KcClassRoomManager::getObject()
{
    return this;
}

int KcClassRoomManager::setAndroidDevManager(IKcAndroidDevManager* manager)
{
    // Kept as well as forwarded: the Android engine and source manager receive it when they are
    // first created, and selectEngineForLink asks it for the connection state.
    m_androidLink = manager;
    return currentEngine()->setAndroidDevManager(manager);
}

int KcClassRoomManager::setDeviceManager(IKcDeviceManger* manager)
{
    m_deviceManager = manager;
    return currentEngine()->setDeviceManager(manager);
}

IKcEngine* KcClassRoomManager::getEngine()
{
    return m_currentEngine;
}

QJsonObject KcClassRoomManager::getClassRoomInfo()
{
    return m_course;
}

int KcClassRoomManager::setEventHandler(IKcEventHandler* handler)
{
    // sendMessage uses this copy directly, without going through the engine.
    m_eventSink = handler;
    return currentEngine()->setEventHandler(handler);
}

int KcClassRoomManager::setVideoProfile(const int& profile)
{
    return m_profileGate->request(profile);
}

void KcClassRoomManager::setEnableVideoProfile(bool enable)
{
    m_profileGate->setEnabled(enable);
}

int KcClassRoomManager::setEngineOption(const int& option1, const int& option2, const int& option3, const int& option4)
{
    return currentEngine()->setEngineOption(option1, option2, option3, option4);
}

bool KcClassRoomManager::isHD()
{
    return currentEngine()->isHD();
}

// Makes the engine stored under the key current. The default engine is stored by the constructor,
// so a lookup that finds nothing means the Android engine has yet to be made; it is created on
// first use, stored under its own key and reused. Engines stay in the map when they are switched
// away from.
void KcClassRoomManager::selectEngine(const QString& key)
{
    IKcEngine* engine = m_engines.value(key);
    if (!engine) {
        auto* android = new KcEngineForAndroid();
        android->setAndroidDevManager(m_androidLink);
        engine = android;
        m_engines.insert(QLatin1String(kEngineForAndroidKey), engine);
    }
    // Both must change together: getEngine returns the member, while most methods here go through
    // currentEngine().
    m_currentEngine = engine;
    setCurrentEngine(engine);
}

// Works like selectEngine, with the Android manager made on first use. The base manager is the one
// that setLocalVideoMute returns to on unmuting; the current one receives network changes.
void KcClassRoomManager::selectSourceManager(const QString& key)
{
    IKcVideoSourceManager* manager = m_sourceManagers.value(key);
    if (!manager) {
        auto* android = new KcVideoSourceManagerAndroid(this);
        android->setAndroidDevManager(m_androidLink);
        android->setClassRoomManager(this);
        android->setVideoSourceData(m_sourceData);
        manager = android;
        m_sourceManagers.insert(QLatin1String(kEngineForAndroidKey), manager);
    }
    m_baseSourceManager = manager;
    m_currentSourceManager = manager;
}

// Only ever switches to the Android pair. Without a connected link the present selection stays,
// and leaveClassRoom is what goes back to the default pair.
void KcClassRoomManager::selectEngineForLink()
{
    if (m_androidLink && m_androidLink->isConnected()) {
        selectEngine(QLatin1String(kEngineForAndroidKey));
        selectSourceManager(QLatin1String(kEngineForAndroidKey));
    }
}

void KcClassRoomManager::slotAndroidDeviceStatusChanged(bool androidConnected)
{
    // One key for both calls keeps the engine and the source manager paired.
    const QString key = QLatin1String(androidConnected ? kEngineForAndroidKey : kEngineKey);
    selectEngine(key);
    selectSourceManager(key);
}

void KcClassRoomManager::slotOnJoinChannelSuccess()
{
    QCoreApplication::instance()->setProperty(kPropJoinChannelSuccess, true);
}

// Joins as a listening classroom. With uid "1002", members "1002" and "1003" and e_code "1001",
// user 1002 becomes the local user, 1003 is added as not present, and 1001, the teaching
// classroom, as present. Only 1001 gets role 0.
int KcClassRoomManager::joinClassRoom(const QJsonObject& course)
{
    selectEngineForLink();
    // Must be stored before the addUser calls, which derive each role from the course's e_code.
    m_course = course;
    QCoreApplication::instance()->setProperty(kPropCourseId, text(course, "sc_course_number"));
    const int local = number(course, "uid");
    for (const QJsonValue& value : course.value(QLatin1String("member")).toArray()) {
        const QJsonObject record = memberRecord(value.toObject());
        if (record.value(QLatin1String("uid")).toString().toInt() == local) {
            setIdentity(record);
            addUser(record, true, true);
        } else {
            addUser(record, false, false);
        }
    }
    // Comes after the members: if the teaching classroom was also listed among them, this call
    // finds that user and marks it active.
    addUser(courseRecord(course), true, false);
    enterClassRoomChannel(text(course, "sc_course_number"), local);
    currentEngine()->setClientRole(false);
    return 0;
}

// Joins as the teaching classroom: the local user is built from the course itself, and its e_code
// is also the uid used in the channel. All members are added as remote users who are not present
// yet.
int KcClassRoomManager::joinClassRoomAsSpeaker(const QJsonObject& course)
{
    selectEngineForLink();
    m_course = course;
    QCoreApplication::instance()->setProperty(kPropCourseId, text(course, "sc_course_number"));
    QCoreApplication::instance()->setProperty(kPropIsSpeaker, true);
    const int speaker = number(course, "e_code");
    for (const QJsonValue& value : course.value(QLatin1String("member")).toArray())
        addUser(memberRecord(value.toObject()), false, false);
    const QJsonObject local = courseRecord(course);
    setIdentity(local);
    addUser(local, true, true);
    // "1" starts the live push; "0", an empty text or a missing key does not.
    if (number(course, "sc_allow_live") != 0)
        currentEngine()->startLivePush(text(course, "sc_flow_up"), speaker, 0);
    currentEngine()->setClientRole(true);
    // Cleared before the channel is joined, so that it cannot overwrite the true set by
    // slotOnJoinChannelSuccess.
    QCoreApplication::instance()->setProperty(kPropJoinChannelSuccess, false);
    enterClassRoomChannel(text(course, "sc_course_number"), speaker);
    return 0;
}

// The last part of both joins. The local user must already have been added, because its role
// decides the video profile; otherwise getLocalUser would make a user from the uid alone.
void KcClassRoomManager::enterClassRoomChannel(const QString& channel, int uid)
{
    m_inClassRoom = true;
    IKcDeviceAudioinput* microphone = KcEngineFactory::createDeviceManger(nullptr)->getAudioinput();
    if (microphone->isTesting())
        microphone->stopTest();
    microphone->setMute(false);

    // Any role but 0 gets the listener profile. Role 0 gets the HD profile if the property reads
    // as "true", which a bool true does too, and the default profile if it is unset or reads
    // otherwise.
    const int profile = getLocalUser()->getRole() != 0 ? kProfileListener
        : QCoreApplication::instance()->property(kPropIsHD).toString() == QLatin1String("true") ? kProfileHD
                                                                         : kProfileDefault;
    currentEngine()->setVideoProfile(profile);
    // The profile was set on the engine directly, so the gate has to be told about it.
    m_profileGate->noteApplied(profile);
    m_baseSourceManager->switchScenario(QLatin1String(kScenarioDefault));
    currentEngine()->joinChannel(channel, uid, QString());
}

int KcClassRoomManager::leaveClassRoom()
{
    // Only GUI-thread state changes here; the users lock is not needed and no SDK call or signal
    // runs under it.
    QCoreApplication::instance()->setProperty(kPropIsSpeaker, false);
    QCoreApplication::instance()->setProperty(kPropLocalVideoMute, false);
    sendMessage(kcEventMessage(QLatin1String(kUserLeaved), {{"uid", QCoreApplication::instance()->property(kPropUid).toString().toInt()}}));
    currentEngine()->setLoopbackRecording(false);
    // From here on clearUsers is allowed to empty the user map; this method leaves the users in
    // place.
    QCoreApplication::instance()->setProperty(kPropCourseId, QLatin1String(kNoCourse));
    if (IKcVideoSource* source = m_sourceData->getSource(-1)) {
        const int type = source->getType();
        // For these two types the external source is detached from the engine before the source
        // itself is stopped.
        if (type == 1 || type == 3)
            currentEngine()->setExternalVideoSource(0, nullptr);
        source->stop();
        m_sourceData->setCurrentSource(nullptr);
    }
    // The channel must be left on the engine that joined it, so this comes before the switch back
    // to the default engine. The role set afterwards goes to the default engine.
    const int result = currentEngine()->leaveChannel();
    selectEngine(QLatin1String(kEngineKey));
    selectSourceManager(QLatin1String(kEngineKey));
    currentEngine()->setClientRole(true);
    m_inClassRoom = false;
    m_profileGate->reset();
    m_currentSourceManager = m_baseSourceManager;
    m_interactiveUid = -1;
    return result;
}

// Adds a user or updates the one with the same uid. The present argument counts only for a new
// user; a known one is marked active, and its record and role are replaced only if it is the local
// user.
IKcUser* KcClassRoomManager::addUser(const QJsonObject& record, const bool& present, const bool& isLocal)
{
    const int uid = record.value(QLatin1String("uid")).toString().toInt();
    // With e_code "1001", uid 1001 gets role 0 and every other uid gets role 1.
    const int role = uid != number(m_course, "e_code") ? 1 : 0;
    UserRef user;
    bool existed = false;
    {
        QMutexLocker lock(&m_usersLock);
        user = m_users.value(unsigned(uid));
        existed = user != nullptr;
        if (!existed) {
            user = makeUser(new KcUser(record, role, present, isLocal, this));
            m_users.insert(unsigned(uid), user);
        }
    }
    // Users change only in this thread, so the user stays valid without the lock.
    if (existed) {
        if (isLocal) {
            user->setUserInfo(record);
            user->setRole(role);
        }
        user->setStatus(UserStatusActive);
    }
    // Sent for known users too, and outside the lock, so a directly connected slot can call
    // getUser, which takes the lock itself.
    emit signalUserJoined(user.get());
    return user.get();
}

// A snapshot of plain pointers that hold no reference: they are good only until clearUsers or the
// destructor drops the users, so they should not be kept or used on other threads.
QMap<unsigned, IKcUser*> KcClassRoomManager::getUsers()
{
    QMap<unsigned, IKcUser*> users;
    QMutexLocker lock(&m_usersLock);
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
        users.insert(it.key(), it.value().get());
    return users;
}

IKcUser* KcClassRoomManager::getUser(const unsigned& uid)
{
    QMutexLocker lock(&m_usersLock);
    // An unknown uid gives null and adds nothing to the map, unlike getLocalUser. The returned
    // pointer does not keep the user alive.
    return m_users.value(uid).get();
}

IKcUser* KcClassRoomManager::getLocalUser()
{
    const unsigned uid = localUid();
    QMutexLocker lock(&m_usersLock);
    // operator[] inserts an empty reference for a new uid. It is filled under the same lock, so
    // other threads do not find the empty entry, and the result is not null. A later addUser for
    // the local user supplies its record and role.
    UserRef& user = m_users[uid];
    if (!user)
        user = makeUser(new KcUser(int(uid), this));
    return user.get();
}

bool KcClassRoomManager::isSpeakerUser(const int& uid)
{
    // With sc_id "234" this matches uid 1234, the same sum that shareScreen passes to the engine;
    // the two must stay in step.
    return uid == number(m_course, "sc_id") + 1000;
}

bool KcClassRoomManager::shareScreen(const bool& start)
{
    if (!start)
        return currentEngine()->stopScreenShare(true);
    return currentEngine()->startScreenShare(text(m_course, "sc_course_number"), number(m_course, "e_code"),
                                             number(m_course, "sc_id") + 1000, 0, 15, QRect(0, 0, 100, 100), true, 0);
}

int KcClassRoomManager::startScreenCapture(const int& window, const int& captureFreq, const int& bitrate, const bool& hd)
{
    // Preparation goes first and gets the same hd choice as the capture that follows.
    currentEngine()->prepareScreenShareSession(hd);
    return currentEngine()->startScreenCapture(window, captureFreq, bitrate, hd);
}

int KcClassRoomManager::stopScreenShare(const bool& broadcast)
{
    return currentEngine()->stopScreenShare(broadcast);
}

// Hands a picture to its user, usually from an SDK thread. A uid of -1 means the local user, a
// picture for an unknown uid is dropped, and a null isNormalData counts as false.
void KcClassRoomManager::deliverVideoFrame(int uid, const VideoFrame* frame, const bool* isNormalData)
{
    const unsigned key = uid == -1 ? localUid() : unsigned(uid);
    UserRef user;
    {
        // Only the lookup is locked, so a slow receiver does not hold up other users' pictures or
        // the GUI thread.
        QMutexLocker lock(&m_usersLock);
        user = m_users.value(key);
    }
    // The reference keeps the user alive through a clearUsers in the GUI thread.
    if (user)
        user->receiveVideoFrame(frame, isNormalData ? *isNormalData : false);
}

int KcClassRoomManager::sendMessage(const QJsonObject& message)
{
    // The result is 0 in both branches, so a caller cannot tell from it that a message was
    // dropped.
    if (m_eventSink)
        m_eventSink->sendEvent(message);
    else
        qCWarning(lcKcEngine) << "no event handler: message" << message.value(QLatin1String("eventid")).toString()
                              << "not sent";
    return 0;
}

int KcClassRoomManager::setClientRole(const bool& isBroadcaster)
{
    return currentEngine()->setClientRole(isBroadcaster);
}

int KcClassRoomManager::setSignalInfo(const QJsonObject& info)
{
    // getLocalUser makes the user if needed, so this also works before a join.
    getLocalUser()->setSignalInfo(info);
    emit signalSignalInfo(info);
    return 0;
}

// Does nothing while a course is set, and returns 0 either way. leaveClassRoom must therefore have
// reset the course property first.
int KcClassRoomManager::clearUsers()
{
    QMap<unsigned, UserRef> users;
    {
        QMutexLocker lock(&m_usersLock);
        if (QCoreApplication::instance()->property(kPropCourseId).toString() != QLatin1String(kNoCourse))
            return 0;
        // Swapping empties the shared map under the lock and leaves the destruction of the users
        // until after it is released.
        users.swap(m_users);
    }
    users.clear(); // deletes each user now, or after the picture being delivered to it
    return 0;
}

void KcClassRoomManager::setInteractiveUid(int uid)
{
    m_interactiveUid = uid;
}

int KcClassRoomManager::getInteractiveUid()
{
    return m_interactiveUid;
}

void KcClassRoomManager::setConfigManager(IKcConfigManager* manager)
{
    m_settingManager->setConfigManager(manager);
}

bool KcClassRoomManager::isInClassRoom()
{
    return m_inClassRoom;
}

// Muting swaps the current source manager for the mute manager, which is made on first use;
// unmuting swaps the base manager back. Unmuting when nothing was ever muted does nothing.
int KcClassRoomManager::setLocalVideoMute(const bool& mute)
{
    if (mute) {
        if (!m_muteManager) {
            auto* manager = new KcVideoMuteManager(this);
            manager->setClassRoomManager(this);
            manager->setVideoSourceData(m_sourceData);
            m_muteManager = manager;
        }
        // The outgoing manager is deactivated first and returns its scenario, which the incoming
        // one is activated with, so the scenario survives the swap in both directions.
        const QString scenario = m_currentSourceManager.load()->deactivate();
        m_muteManager->activate(scenario, m_online);
        m_currentSourceManager = m_muteManager;
    } else if (m_muteManager) {
        const QString scenario = m_muteManager->deactivate();
        m_baseSourceManager->activate(scenario, m_online);
        m_currentSourceManager = m_baseSourceManager;
    }
    return 0;
}

bool KcClassRoomManager::setNetworkState(const bool& online)
{
    // Only the current manager hears of the change now. The stored value is what the other one
    // receives when it is activated on a mute or unmute.
    m_online = online;
    m_currentSourceManager.load()->setNetworkState(online);
    return true;
}

bool KcClassRoomManager::setLoopbackRecording(bool enable)
{
    // The engine is called only on a change. The return value is the requested state, not the
    // engine's result.
    if (enable != m_loopbackRecording)
        currentEngine()->setLoopbackRecording(enable);
    m_loopbackRecording = enable;
    return enable;
}

bool KcClassRoomManager::isLoopbackRecording()
{
    return m_loopbackRecording;
}

IKcVideoSourceManager* KcClassRoomManager::getVideoSourceManager()
{
    // While the local video is muted this is the mute manager, so callers should ask again after a
    // mute or an engine switch and not keep the pointer.
    return m_currentSourceManager.load();
}

IKcEngine* KcClassRoomManager::getCurrentEngine()
{
    return m_currentEngine;
}

IKcSettingManager* KcClassRoomManager::getSettingManager()
{
    return m_settingManager;
}

void KcClassRoomManager::rotateVisualizer(const int& rotation)
{
    IKcBooth::instance()->rotate(rotation);
}
