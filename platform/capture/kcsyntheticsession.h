#pragma once

#include "kccapture.h"
#include "kcsyntheticcameras.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace KcCapture {

// An opened synthetic camera: the test card's frames of the chosen format, made once per format,
// delivered at its rate from the session's own thread, with the camera's armed faults applied.
class KcSyntheticSession final : public IKcCaptureSession
{
public:
    explicit KcSyntheticSession(const KcSyntheticCamera& camera);
    ~KcSyntheticSession() override;

    QString deviceId() const override;
    QList<Capability> capabilities() const override;
    int setFormat(const Capability& format) override;
    bool start(SampleCallback onSample, ErrorCallback onError) override;
    void stop() override;
    bool isStreaming() const override;

private:
    using Clock = std::chrono::steady_clock;

    // The frames of one picture size: a JPEG cycle, or one YUY2 picture whose counter is redrawn.
    struct Pictures
    {
        std::uint32_t fourcc = 0;
        int width = 0;
        int height = 0;
        std::vector<QByteArray> frames;
    };

    void run(SampleCallback onSample, ErrorCallback onError);
    void prepare(Pictures& pictures, int width, int height) const;
    // The bytes of sample number n, faults applied; empty while stalled.
    QByteArray sample(quint64 n, Clock::time_point now);
    void joinThread();

    KcSyntheticCamera m_camera;
    Capability m_format;
    Pictures m_pictures;
    Pictures m_otherSize;
    Clock::time_point m_stallUntil;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopRequested = false;
    std::atomic<bool> m_streaming {false};
};

} // namespace KcCapture
