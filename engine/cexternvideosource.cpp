/*
 * Feeds a video consumer with black I420 frames from a worker thread. onInitialize starts the
 * thread, and m_state then steers it: frames flow only in Started, Stopped leaves it idling, and
 * Disposed ends its loop. Every restart or teardown sets Disposed and joins before the consumer
 * pointer changes, so the worker does not see it change.
 */
#include "cexternvideosource.h"

#include "kcapppropertymirror.h"

#include <chrono>
#include <cstring>
#include <memory>

#include <pthread.h>

CExternVideoSource::~CExternVideoSource()
{
    if (m_worker.joinable()) {
        // Must come before the join, or the loop would never end. Destroying a thread that is
        // still joinable would terminate the program.
        m_state = Disposed;
        m_worker.join();
    }
}

CExternVideoSource* CExternVideoSource::create()
{
    KcAppPropertyMirror::ensureInstalled(); // the worker reads "externVideoStop" through it
    return new CExternVideoSource();
}

bool CExternVideoSource::onInitialize(kcrtc::IVideoFrameConsumer* consumer)
{
    if (m_worker.joinable()) { // initialised again: the old worker ends first
        m_state = Disposed;
        m_worker.join();
    }
    m_consumer = consumer;
    // Replaces Disposed before the thread starts; otherwise run would return at once.
    m_state = Initialized;
    m_worker = std::thread([this] { run(); });
    // Linux allows 15 characters for a thread name, exactly this length; a longer one would be
    // refused.
    pthread_setname_np(m_worker.native_handle(), "kc-extern-video");
    return true;
}

void CExternVideoSource::onDispose()
{
    m_state = Disposed;
    if (m_worker.joinable())
        m_worker.join();
    m_consumer = nullptr;
}

bool CExternVideoSource::onStart()
{
    m_state = Started;
    return true;
}

void CExternVideoSource::onStop()
{
    m_state = Stopped;
}

kcrtc::VideoPixelFormat CExternVideoSource::getBufferType()
{
    return kcrtc::VideoPixelI420;
}

void CExternVideoSource::paint(unsigned char* frame, int r, int g, int b)
{
    // Integer full-range conversion: red 255, 0, 0 gives y 76, u 85, v 255, and black gives 0,
    // 128, 128.
    const unsigned char y = static_cast<unsigned char>((299 * r + 587 * g + 114 * b) / 1000);
    const unsigned char u = static_cast<unsigned char>((5000 * b - 3313 * g - 1687 * r) / 10000 + 128);
    const unsigned char v = static_cast<unsigned char>((5000 * r - 4187 * g - 813 * b) / 10000 + 128);
    const size_t lumaBytes = size_t(kWidth) * kHeight;
    // I420 stores the luma plane first, then u and v with a quarter of its size each.
    const size_t chromaBytes = lumaBytes / 4;
    std::memset(frame, y, lumaBytes);
    std::memset(frame + lumaBytes, u, chromaBytes);
    std::memset(frame + lumaBytes + chromaBytes, v, chromaBytes);
}

void CExternVideoSource::run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<unsigned char[]> frame(new unsigned char[kFrameBytes]);
    const auto start = Clock::now();
    quint64 frames = 0;
    while (m_state.load() != Disposed) {
        if (m_state.load() == Started && m_consumer) {
            paint(frame.get(), 0, 0, 0);
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            // One second gives 90000 ticks; the 32-bit value wraps after about 13 hours.
            const uint32_t timestamp = uint32_t(elapsed * 90); // 90 kHz clock
            // Written by the sources in the GUI thread; read here on every pass.
            const bool paused = KcAppPropertyMirror::externVideoStop();
            if (!paused) {
                m_consumer->consumeRawVideoFrame(frame.get(), kcrtc::VideoPixelI420, kWidth, kHeight, 0,
                                                 long(timestamp));
                ++frames;
            }
        }
        // Sleeps in every state, so a state change may take about one interval to be noticed, and
        // a join waits as long.
        std::this_thread::sleep_for(std::chrono::milliseconds(kIntervalMs));
    }
}
