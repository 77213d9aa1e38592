#pragma once

#include "kcengine_global.h"
#include "kcsourcedisabled.h"

#include <ikcvideosource.h>

#include <QObject>

#include <atomic>

// The local video from a camera the SDK drives; without a usable camera it takes the disabled
// path (no local picture, local video muted, "videoSourceEnable" false).
class KCENGINE_EXPORT KcSourceCamera : public QObject, public IKcVideoSource
{
    Q_OBJECT
    Q_INTERFACES(IKcVideoSource)

public:
    explicit KcSourceCamera(QObject* parent = nullptr);

    QObject* getObject() override;
    int getType() override;
    void setSourceInfo(QString info) override;
    QString getSourceInfo() override;
    void start() override;
    void stop() override;
    void deliverFrame(VideoFrame* frame) override;
    void setClassRoomManager(IKcClassRoomManager* manager) override;

private:
    QString m_cameraId;
    std::atomic<bool> m_streaming {false}; // written in the GUI thread, read on the capture thread
    IKcClassRoomManager* m_classroom = nullptr;
    KcSourceDisabled m_disabled {this};
};
