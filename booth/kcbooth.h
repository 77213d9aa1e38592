#pragma once

#include "kcbooth_global.h"
#include "kcboothconverter.h"

#include <ikcbooth.h>
#include <kccapture.h>

#include <QJsonObject>
#include <QObject>

#include <atomic>
#include <memory>

namespace kcbooth {
class KcVideoPackageQueue;
}

// The booth camera: opens the camera through the capture layer with the widest MJPG (else YUY2)
// format, pushes every captured sample into the booth's frame queue from the capture thread and
// reports the capture state. State: 0 nothing open, 1 set-up begun (a failed open stays here),
// 3 opened and ready, 2 running.
class KCBOOTH_EXPORT KcBooth : public QObject, public IKcBooth
{
    Q_OBJECT
    Q_INTERFACES(IKcBooth)

public:
    enum State { Idle = 0, SetUp = 1, Running = 2, Ready = 3 };

    KcBooth();
    ~KcBooth() override;

    IKcVideoDataList* getIKcVideoDataList() override;
    QObject* getObject() override;
    void release() override;
    void setIKcYUVDataCallBack(IKcYUVDataCallBack* cb) override;
    int open(const QString& devicePath) override;
    int setCapFormat(const QJsonObject& format) override;
    int getCapFormat(QJsonObject& format) override;
    int convert(const void* src, const int& len, KcVideoFrame& dst) override;
    int close() override;
    int startPreview() override;
    int stopPreview() override;
    bool isRunning() const override;
    void setVideoSourceState(const VisualizerState& state) override;
    void rotate(const int& code) override;

    State getState() const;

signals:
    void signalVideoSourceState(VisualizerState state);

private:
    int setUp(const QString& devicePath);
    void reviseCapFormat(const KcCapture::Capability& format);
    void onCapFormatChanged(const KcCapture::Capability& format);
    // On the capture thread.
    void onSample(const std::uint8_t* data, int length);
    void onCaptureError(const QString& message);

    kcbooth::KcVideoPackageQueue* m_queue;
    IKcYUVDataCallBack* m_callback = nullptr; // kept, never called
    std::unique_ptr<KcCapture::IKcCaptureSession> m_session;
    State m_state = Idle;
    std::atomic<bool> m_running {false};
    std::atomic<bool> m_firstFrameSeen {false};
    QJsonObject m_format; // stays after close
    bool m_formatKnown = false;
    KcBoothConverter m_converter;
};
