#pragma once

#include "kcconfigmanager.h"
#include "kctestroots.h"

#include <ikcclassroommanager.h>
#include <ikcdeviceaudioinput.h>
#include <ikcdevicecamera.h>
#include <ikcsettingmanager.h>
#include <ikcdeviceplayout.h>
#include <ikcdevicemanger.h>
#include <ikcengine.h>
#include <kcenginefactory.h>
#include <rtctestcontrol.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QWidget>
#include <QRegularExpression>

#include <memory>

// The engine over the local RTC layer with two speakers and two microphones, and a real settings
// manager writing its file under temporary roots: what the device pages and panels work on.
class DeviceBench
{
public:
    DeviceBench()
    {
        QCoreApplication::instance()->setProperty("appID", QStringLiteral("0123456789abcdef0123456789abcdef"));
        QDir::setSearchPaths(QStringLiteral("configDir"), {m_roots.path() + QStringLiteral("/cfg/")});
        m_classroom = KcEngineFactory::createClassroomManager(nullptr);
        m_devices = KcEngineFactory::createDeviceManger(nullptr);
        m_control.reset(new kcrtc::RtcTestControl(m_classroom->getEngine()->getRtcEngine()));
        resetDevices();
    }

    bool isValid() const { return m_roots.isValid() && m_control->isValid() && m_devices; }

    // Two of each, announced to the pages as arrivals.
    void resetDevices()
    {
        m_control->setDevices(kcrtc::RtcDeviceRegistry::Playback, {{"spk-a", "Speaker A"}, {"spk-b", "Speaker B"}}, false);
        m_control->setDevices(kcrtc::RtcDeviceRegistry::Recording, {{"mic-a", "Mic A"}, {"mic-b", "Mic B"}}, false);
    }

    // The teacher's picture from a scripted camera: local video that a mute can stop.
    void startCamera(IKcConfigManager* settings)
    {
        m_control->setDevices(kcrtc::RtcDeviceRegistry::Video, {{"cam-a", "Camera A"}}, false);
        m_devices->getCamera()->refreshDevices();
        IKcSettingManager* sources = m_classroom->getSettingManager();
        sources->setConfigManager(settings);
        sources->switchVideoSource(QJsonObject {{"videoSource", "ID_VIDEO_SCENARIO_TEACHER"},
                                                {"videoSourceType", 0},
                                                {"sourceInfo", "cam-a"}});
    }

    // A fresh settings file (the defaults), then the given values saved into it.
    std::unique_ptr<KcConfigManager> freshSettings(const QVariantMap& values = {})
    {
        QFile::remove(m_roots.path() + QStringLiteral("/cfg/VaronClass.xml"));
        std::unique_ptr<KcConfigManager> settings(new KcConfigManager(nullptr));
        for (auto it = values.begin(); it != values.end(); ++it)
            settings->setConfigValue(it.key(), it.value());
        settings->saveConfig();
        return settings;
    }

    // The value of name as the settings file on disk holds it (null when absent).
    static QString storedValue(const KcConfigManager& settings, const QString& name)
    {
        QFile file(settings.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QRegularExpression item(QStringLiteral("<item name=\"%1\" value=\"([^\"]*)\"/>").arg(name));
        const QRegularExpressionMatch match = item.match(QString::fromUtf8(file.readAll()));
        return match.hasMatch() ? match.captured(1) : QString();
    }

    // How many of the level meter's bars inside it are lit (lit true) or grey, from a grab.
    static int meterBars(QWidget* meter, bool lit)
    {
        const QImage shot = meter->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor colour = lit ? QColor(145, 213, 255) : QColor(216, 216, 216);
        int count = 0;
        for (int x = 2; x < shot.width(); x += 28) {
            const QColor pixel = shot.pixelColor(x, shot.height() / 2);
            count += qAbs(pixel.red() - colour.red()) <= 8 && qAbs(pixel.green() - colour.green()) <= 8
                && qAbs(pixel.blue() - colour.blue()) <= 8;
        }
        return count;
    }

    // Only the calls whose name is listed, in order.
    static QStringList calls(const QStringList& names) { return kcrtc::RtcTestControl::calls(names); }

    IKcDeviceManger* devices() const { return m_devices; }
    IKcClassRoomManager* classroom() const { return m_classroom; }
    kcrtc::RtcTestControl& control() { return *m_control; }

private:
    KcTestRoots m_roots;
    IKcClassRoomManager* m_classroom = nullptr;
    IKcDeviceManger* m_devices = nullptr;
    std::unique_ptr<kcrtc::RtcTestControl> m_control;
};
