/*
 * Keeps the video settings in one JSON object: "videoCurCamera" names the current scenario, and
 * "property" holds a settings object for each scenario. Loading, switching and camera changes edit
 * this object, then pass it on to the source data and the configuration through save. m_cameras
 * holds the last camera scan, and a plugged or unplugged camera is found by comparing a new scan
 * with it. When the running picture is affected, the source data gets the settings before the
 * source manager is told to switch. Configuration, source data and classroom may each be unset;
 * their steps are then skipped.
 */
#include "kcsettingmanager.h"

#include "kcengineconstants.h"
#include "kcenginefactory.h"

#include <ikcclassroommanager.h>
#include <ikcconfigmanager.h>
#include <ikcdevicecamera.h>
#include <ikcdevicemanger.h>
#include <ikcvideosource.h>
#include <ikcvideosourcedata.h>
#include <ikcvideosourcemanager.h>

#include <QTimer>
#include <QVariantMap>

using namespace KcEngineConstants;

namespace {

constexpr char kVideoPropertyKey[] = "ID_VIDEO_PROPERTY";
constexpr int kDeviceArrived = 1;
constexpr int kDeviceRemoved = 8;

IKcDeviceCamera* camera()
{
    return KcEngineFactory::createDeviceManger(nullptr)->getCamera();
}

} // namespace

KcSettingManager::KcSettingManager(QObject* parent)
    : QObject(parent)
{
}

QObject* KcSettingManager::getObject()
{
    return this;
}

// Loads at once, and load reaches the source data only if that is already set. Source data set
// later gets the settings with the next load or save.
void KcSettingManager::setConfigManager(IKcConfigManager* manager)
{
    m_config = manager;
    load();
}

QJsonObject KcSettingManager::getVideoProperty()
{
    return m_videoProperty;
}

QMap<QString, KcCameraEntry> KcSettingManager::getVideoScenarioMap()
{
    refreshCameraMap();
    return m_cameras;
}

void KcSettingManager::setVideoSourceData(IKcVideoSourceData* data)
{
    m_sourceData = data;
}

void KcSettingManager::setClassRoomManager(IKcClassRoomManager* manager)
{
    m_classroom = manager;
}

// Rebuilds the map from the current device list, leaving out devices that cannot be read. The key
// is the camera id, so entries with the same id collapse into one, and the first key is the lowest
// id, not the first device listed.
void KcSettingManager::refreshCameraMap()
{
    IKcDeviceCamera* cam = camera();
    cam->refreshDevices();
    m_cameras.clear();
    const int count = cam->getDeviceCount();
    for (int i = 0; i < count; ++i) {
        QString name, id;
        if (cam->getDevice(i, name, id))
            m_cameras.insert(id, KcCameraEntry {id, name, 0});
    }
}

// An unknown id gives an empty object, whose members read as false and empty strings. The callers
// rely on this instead of checking.
QJsonObject KcSettingManager::scenario(const QString& id) const
{
    return m_videoProperty.value(QLatin1String("property")).toObject().value(id).toObject();
}

// JSON values are handed out as copies, so a nested change means taking "property" out, altering
// it and putting it back. Changing what scenario returned has no effect until it is passed in
// here.
void KcSettingManager::setScenario(const QString& id, const QJsonObject& value)
{
    QJsonObject property = m_videoProperty.value(QLatin1String("property")).toObject();
    property.insert(id, value);
    m_videoProperty.insert(QStringLiteral("property"), property);
}

QString KcSettingManager::currentScenario() const
{
    return m_videoProperty.value(QLatin1String("videoCurCamera")).toString();
}

void KcSettingManager::load()
{
    refreshCameraMap();
    const QVariantMap stored = m_config ? m_config->getConfigValue(QLatin1String(kVideoPropertyKey)).toMap()
                                        : QVariantMap();
    const QString current = stored.value(QStringLiteral("videoCurCamera")).toString();
    // Starts from no scenarios, so none from an earlier load survives. With nothing stored, it
    // stays empty.
    m_videoProperty.insert(QStringLiteral("property"), QJsonObject());
    if (!stored.isEmpty()) {
        m_videoProperty.insert(QStringLiteral("videoCurCamera"), current);
        // A stored camera that is not present now becomes an empty id: teacher camera "A" with
        // only "B" plugged in loads as "". The save at the end writes this state back.
        auto presentCamera = [this](const QVariant& id) {
            return m_cameras.contains(id.toString()) ? id.toString() : QString();
        };
        setScenario(QLatin1String(kScenarioTeacher),
                    {{"isRtsp", stored.value(QStringLiteral("videoSpeakerAddressVisible")).toBool()},
                     {"RtspUrl", stored.value(QStringLiteral("videoSpeakerAddress")).toString()},
                     {"DevID", presentCamera(stored.value(QStringLiteral("videoSpeakerInput")))}});
        setScenario(QLatin1String(kScenarioStudent),
                    {{"isRtsp", stored.value(QStringLiteral("videoStudentAddressVisible")).toBool()},
                     {"RtspUrl", stored.value(QStringLiteral("videoStudentAddress")).toString()},
                     {"DevID", presentCamera(stored.value(QStringLiteral("videoStudentInput")))}});
        // The kind of the next two scenarios is fixed here rather than read: the booth is a
        // camera, the recorded broadcast an RTSP address.
        setScenario(QLatin1String(kScenarioBooth),
                    {{"DevID", presentCamera(stored.value(QStringLiteral("videoBoothInput")))}, {"isRtsp", false}});
        setScenario(QLatin1String(kScenarioRecordedBroadcast),
                    {{"isRtsp", true}, {"RtspUrl", stored.value(QStringLiteral("videoRecordAddress")).toString()}});
    }
    // The current scenario gets the first present camera when it has none.
    QJsonObject now = scenario(current);
    if (!current.isEmpty() && !now.value(QLatin1String("isRtsp")).toBool() && now.value(QLatin1String("DevID")).toString().isEmpty()) {
        refreshCameraMap();
        if (!m_cameras.isEmpty()) {
            // First in id order: with "B" and "A" present, "A" is taken.
            now.insert(QStringLiteral("DevID"), m_cameras.firstKey());
            setScenario(current, now);
        }
    }
    if (m_sourceData)
        m_sourceData->setVideoProperty(m_videoProperty);
    save();
}

// Hands the settings to the source data even when there is no configuration to write. Scenarios
// that do not exist are written as empty strings and false.
void KcSettingManager::save()
{
    if (m_sourceData)
        m_sourceData->setVideoProperty(m_videoProperty);
    if (!m_config)
        return;
    const QJsonObject teacher = scenario(QLatin1String(kScenarioTeacher));
    const QJsonObject student = scenario(QLatin1String(kScenarioStudent));
    const QJsonObject booth = scenario(QLatin1String(kScenarioBooth));
    const QJsonObject recorded = scenario(QLatin1String(kScenarioRecordedBroadcast));
    m_config->setConfigValue(QStringLiteral("videoCurCamera"), currentScenario());
    m_config->setConfigValue(QStringLiteral("videoSpeakerInput"), teacher.value(QLatin1String("DevID")).toString());
    m_config->setConfigValue(QStringLiteral("videoSpeakerAddress"), teacher.value(QLatin1String("RtspUrl")).toString());
    m_config->setConfigValue(QStringLiteral("videoSpeakerAddressVisible"), teacher.value(QLatin1String("isRtsp")).toBool());
    m_config->setConfigValue(QStringLiteral("videoStudentInput"), student.value(QLatin1String("DevID")).toString());
    m_config->setConfigValue(QStringLiteral("videoStudentAddress"), student.value(QLatin1String("RtspUrl")).toString());
    m_config->setConfigValue(QStringLiteral("videoStudentAddressVisible"), student.value(QLatin1String("isRtsp")).toBool());
    m_config->setConfigValue(QStringLiteral("videoBoothInput"), booth.value(QLatin1String("DevID")).toString());
    m_config->setConfigValue(QStringLiteral("videoRecordAddress"), recorded.value(QLatin1String("RtspUrl")).toString());
    m_config->saveConfig();
}

// Type 1 stores an address and type 2, the desktop, stores nothing; other types store a camera id.
// The member of the other kind is kept: going from camera "A" to an RTSP address leaves DevID at
// "A", and isRtsp decides which one counts.
void KcSettingManager::switchVideoSource(QJsonObject source)
{
    const QString id = source.value(QLatin1String("videoSource")).toString();
    const int type = source.value(QLatin1String("videoSourceType")).toInt();
    const QString info = source.value(QLatin1String("sourceInfo")).toString();
    // Without "isDefault" the source is switched but the current scenario stays, so the running
    // scenario and the current one can differ.
    if (source.value(QLatin1String("isDefault")).toBool())
        m_videoProperty.insert(QStringLiteral("videoCurCamera"), id);
    if (type != 2) {
        QJsonObject object = scenario(id);
        if (type == 1) {
            object.insert(QStringLiteral("isRtsp"), true);
            object.insert(QStringLiteral("RtspUrl"), info);
        } else {
            object.insert(QStringLiteral("isRtsp"), false);
            object.insert(QStringLiteral("DevID"), info);
        }
        setScenario(id, object);
    }
    if (m_classroom) {
        // Must come before switchSource, so that settings looked up during the switch are already
        // the new ones.
        if (m_sourceData)
            m_sourceData->setVideoProperty(m_videoProperty);
        if (IKcVideoSourceManager* sources = m_classroom->getVideoSourceManager())
            sources->switchSource(id, type, info);
    }
    save();
}

void KcSettingManager::stopVideoSource()
{
    if (m_classroom) {
        if (IKcVideoSourceManager* sources = m_classroom->getVideoSourceManager())
            sources->stopVideo();
    }
    // The source is stopped before it is cleared as the current one; afterwards it could no longer
    // be reached that way.
    if (m_sourceData) {
        if (IKcVideoSource* source = m_sourceData->getSource(-1)) {
            source->stop();
            m_sourceData->setCurrentSource(nullptr);
        }
    }
}

// Arrivals are examined after a delay, removals at once; other changes only refresh the device
// list.
void KcSettingManager::onVideoDeviceChanged(const char*, int, int change)
{
    camera()->refreshDevices();
    if (change == kDeviceArrived) {
        // With this object as context, the call is dropped if the object is deleted during the
        // delay. The earlier map is taken when the timer fires: of two notices for the same
        // camera, the first call finds it, and the second sees no growth and returns.
        QTimer::singleShot(kCameraArrivalDelayMs, this, [this] {
            const QMap<QString, KcCameraEntry> before = m_cameras;
            refreshCameraMap();
            if (m_cameras.size() <= before.size())
                return;
            for (auto it = m_cameras.cbegin(); it != m_cameras.cend(); ++it) {
                if (!before.contains(it.key())) {
                    cameraAdded(it.key());
                    // Emitted after the settings are updated and saved, so a directly connected
                    // receiver sees the new state.
                    emit signalOnVideoDeveiceChanged();
                    return;
                }
            }
        });
    } else if (change == kDeviceRemoved) {
        const QMap<QString, KcCameraEntry> before = m_cameras;
        refreshCameraMap();
        if (m_cameras.size() >= before.size())
            return;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!m_cameras.contains(it.key())) {
                cameraRemoved(it.key());
                emit signalOnVideoDeveiceChanged();
                break;
            }
        }
    }
}

// The new camera only fills a gap: a current scenario that uses RTSP, or whose own camera is
// present, keeps its setting.
void KcSettingManager::cameraAdded(const QString& id)
{
    const QString current = currentScenario();
    QJsonObject now = scenario(current);
    if (!now.value(QLatin1String("isRtsp")).toBool() && !m_cameras.contains(now.value(QLatin1String("DevID")).toString())) {
        now.insert(QStringLiteral("DevID"), id);
        setScenario(current, now);
    }
    IKcVideoSourceManager* sources = m_classroom ? m_classroom->getVideoSourceManager() : nullptr;
    IKcVideoSource* source = sources ? sources->getCurrentSource() : nullptr;
    // The running source is judged by its own camera id, apart from the current scenario, because
    // another scenario may be running. Only types 0 and 3 take their picture from a camera.
    if (source && (source->getType() == 0 || source->getType() == 3) && !m_cameras.contains(source->getSourceInfo())) {
        const QString running = sources->getCurrentScenario();
        QJsonObject object = scenario(running);
        object.insert(QStringLiteral("DevID"), id);
        setScenario(running, object);
        if (m_sourceData)
            m_sourceData->setVideoProperty(m_videoProperty);
        // The type follows from the scenario, as in KcScenarioResolution: 3 for the booth,
        // otherwise 0.
        sources->switchSource(running, running == QLatin1String(kScenarioBooth) ? 3 : 0, id);
    }
    save();
}

// Clears the camera where it was set and gives the current scenario a replacement. If teacher,
// student and booth all use "A", teacher is current and "B" remains, then student and booth end up
// empty and teacher gets "B".
void KcSettingManager::cameraRemoved(const QString& id)
{
    const QString current = currentScenario();
    // Teacher and student are skipped while current, since the replacement below looks for the old
    // id in the current scenario. The booth is cleared even then, so it gets a new camera only if
    // it is the running scenario.
    auto clearIfUsed = [&](const char* which, bool always) {
        QJsonObject object = scenario(QLatin1String(which));
        if (object.value(QLatin1String("DevID")).toString() == id && (always || current != QLatin1String(which))) {
            object.insert(QStringLiteral("DevID"), QString());
            setScenario(QLatin1String(which), object);
        }
    };
    clearIfUsed(kScenarioTeacher, false);
    clearIfUsed(kScenarioStudent, false);
    clearIfUsed(kScenarioBooth, true);
    m_cameras.remove(id);
    // Empty when no camera is left; the running source is then switched to an empty id.
    const QString replacement = m_cameras.isEmpty() ? QString() : m_cameras.firstKey();
    QJsonObject now = scenario(current);
    if (!now.value(QLatin1String("isRtsp")).toBool() && now.value(QLatin1String("DevID")).toString() == id) {
        now.insert(QStringLiteral("DevID"), replacement);
        setScenario(current, now);
    }
    IKcVideoSourceManager* sources = m_classroom ? m_classroom->getVideoSourceManager() : nullptr;
    IKcVideoSource* source = sources ? sources->getCurrentSource() : nullptr;
    if (source && (source->getType() == 0 || source->getType() == 3) && source->getSourceInfo() == id) {
        const QString running = sources->getCurrentScenario();
        QJsonObject object = scenario(running);
        object.insert(QStringLiteral("DevID"), replacement);
        setScenario(running, object);
        if (m_sourceData)
            m_sourceData->setVideoProperty(m_videoProperty);
        // The source keeps its type, so a booth picture stays a booth picture on the other camera.
        sources->switchSource(running, source->getType(), replacement);
    }
    save();
}
