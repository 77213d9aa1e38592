#pragma once

#include "kcengine_global.h"

#include <ikcdevicecamera.h>

#include <QObject>

namespace kcrtc {
class IVideoDeviceManager;
class IDeviceCollection;
}

// The local cameras through the SDK's video device manager: lists them, maps ids to indexes,
// selects the capture camera, sets the preview window and SD/HD, mutes the local video, and
// probes RTSP addresses with FFmpeg. Some operations only forward to the classroom manager or the
// current engine, so that widgets holding the device manager can reach them.
class KCENGINE_EXPORT KcCamera : public QObject, public IKcDeviceCamera
{
    Q_OBJECT
    Q_INTERFACES(IKcDeviceCamera)

public:
    KcCamera();
    ~KcCamera() override;

    int getDeviceCount() override;
    bool getDevice(int index, QString& name, QString& id) override;
    int getDeviceIndex(const QString& id, QString& name, int& index) override;
    QString getCurrentDevice() override;
    int setHD(const bool& hd) override;
    QObject* getObject() override;
    bool isVideoMuted() override;
    int setVideoMute(const bool& mute) override;
    IKcUser* getLocalUser() override;
    bool setPreviewWindow(WId view) override;
    int testRtspUrl(const QString& url) override;
    int getDeviceMap(QMap<QString, int>& map) override;
    void switchVideoSource(const QString& sourceInfo, const QString& type) override;
    int refreshDevices() override;
    void setNetworkState(const bool& online) override;
    bool isInClassRoom() override;
    WId getPreviewWindow() override;
    int setDevice(const QString& id) override;

private:
    void enumerate();

    kcrtc::IVideoDeviceManager* m_sdkDevices = nullptr;
    kcrtc::IDeviceCollection* m_collection = nullptr;
    bool m_videoMuted = false;
    WId m_previewWindow = 0;
};
