#pragma once

#include "kcengine_global.h"

#include <ikcsettingmanager.h>

#include <QJsonObject>
#include <QMap>
#include <QObject>

// Which local video source each video scenario uses (teacher, student, booth, recorded
// broadcast) and which is the current camera scenario: loaded from and saved to the settings
// file, published to the source data, and repaired when a camera comes or goes.
class KCENGINE_EXPORT KcSettingManager : public QObject, public IKcSettingManager
{
    Q_OBJECT
    Q_INTERFACES(IKcSettingManager)

public:
    explicit KcSettingManager(QObject* parent = nullptr);

    QObject* getObject() override;
    void setConfigManager(IKcConfigManager* manager) override;
    QJsonObject getVideoProperty() override;
    QMap<QString, KcCameraEntry> getVideoScenarioMap() override;
    void switchVideoSource(QJsonObject source) override;
    void stopVideoSource() override;
    void setVideoSourceData(IKcVideoSourceData* data) override;
    void setClassRoomManager(IKcClassRoomManager* manager) override;
    void onVideoDeviceChanged(const char* deviceName, int reserved, int change) override;

signals:
    void signalOnVideoDeveiceChanged();

private:
    void load();
    void save();
    void refreshCameraMap();
    QJsonObject scenario(const QString& id) const;
    void setScenario(const QString& id, const QJsonObject& value);
    QString currentScenario() const;
    void cameraAdded(const QString& id);
    void cameraRemoved(const QString& id);

    IKcClassRoomManager* m_classroom = nullptr;
    IKcVideoSourceData* m_sourceData = nullptr;
    IKcConfigManager* m_config = nullptr;
    QMap<QString, KcCameraEntry> m_cameras;
    QJsonObject m_videoProperty;
};
