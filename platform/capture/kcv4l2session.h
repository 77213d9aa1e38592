#pragma once

#include "kccapture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace KcCapture {

// An opened V4L2 camera: mmap streaming with a few buffers, read on the session's own thread,
// which polls with a short time-out so that stop() is prompt.
class KcV4l2Session final : public IKcCaptureSession
{
public:
    // Takes over fd.
    KcV4l2Session(int fd, const QString& id, const QString& name, const QList<Capability>& capabilities);
    ~KcV4l2Session() override;

    QString deviceId() const override;
    QList<Capability> capabilities() const override;
    int setFormat(const Capability& format) override;
    bool start(SampleCallback onSample, ErrorCallback onError) override;
    void stop() override;
    bool isStreaming() const override;

private:
    struct Buffer
    {
        void* start = nullptr;
        size_t length = 0;
    };

    bool mapBuffers();
    void releaseBuffers();
    void run(SampleCallback onSample, ErrorCallback onError);
    void joinThread();

    int m_fd;
    QString m_id;
    QString m_name;
    QList<Capability> m_capabilities;
    std::vector<Buffer> m_buffers;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested {false};
    std::atomic<bool> m_streaming {false};
};

} // namespace KcCapture
