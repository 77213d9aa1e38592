#pragma once

#include "kcengine_global.h"

#include <iexternalvideosource.h>

#include <atomic>
#include <cstdint>
#include <thread>

// The SDK's external video source while the local video comes from an RTSP stream or the booth
// camera: feeds the SDK a steady stream of black 640x360 I420 frames, about one every 33 ms, from a
// thread of its own; the real picture is written into each frame later by the current video
// source. Feeding pauses while the application property "externVideoStop" is true.
class KCENGINE_EXPORT CExternVideoSource : public kcrtc::IExternalVideoSource
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;
    static constexpr int kFrameBytes = kWidth * kHeight * 3 / 2;
    static constexpr int kIntervalMs = 33;

    enum State { Initialized = 0, Started = 1, Stopped = 2, Disposed = 3 };

    CExternVideoSource() = default;
    ~CExternVideoSource() override;

    // A new source with no consumer, no thread and state 0, for handing to the engine.
    static CExternVideoSource* create();

    bool onInitialize(kcrtc::IVideoFrameConsumer* consumer) override;
    void onDispose() override;
    bool onStart() override;
    void onStop() override;
    kcrtc::VideoPixelFormat getBufferType() override;

    int state() const { return m_state.load(); }

    // Paints the frame a solid colour from RGB with integer BT.601 arithmetic.
    static void paint(unsigned char* frame, int r, int g, int b);

private:
    void run();

    kcrtc::IVideoFrameConsumer* m_consumer = nullptr;
    std::thread m_worker;
    std::atomic<int> m_state {Initialized};
};
