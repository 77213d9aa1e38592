/*
 * Hands prepared frames to a user from a thread of its own at a steady rate, and counts on the
 * view's side which compositions show a new picture. The frames hold bare pointers, so the pixel
 * buffers and the user must outlive the feeder. Meanwhile kcRunEventLoopFor keeps the caller's
 * event loop turning for a fixed time.
 */
#include "kcvideofeeder.h"

#include <kcbasevideowidget.h>
#include <kci420renderer.h>
#include <kcopenglwidget.h>
#include <kcuser.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>

VideoFrame kcI420Frame(int width, int height, unsigned char* y, unsigned char* u, unsigned char* v)
{
    VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.yStride = width;
    frame.uStride = frame.vStride = width / 2;
    frame.yBuffer = y;
    frame.uBuffer = u;
    frame.vBuffer = v;
    return frame;
}

KcVideoFeeder::KcVideoFeeder(KcUser* user, std::vector<VideoFrame> frames, int fps)
    : m_user(user)
    , m_frames(std::move(frames))
    , m_fps(fps)
{
    m_thread = std::thread([this] { run(); });
}

KcVideoFeeder::~KcVideoFeeder()
{
    // The thread checks the flag once per period, so the join can wait for the current sleep to
    // end.
    m_stop = true;
    m_thread.join();
}

void KcVideoFeeder::run()
{
    if (m_frames.empty())
        return;
    // 30 fps gives 33333 us; fps must be above zero.
    const auto period = std::chrono::microseconds(1000000 / m_fps);
    auto next = std::chrono::steady_clock::now();
    while (!m_stop) {
        // The running count picks the frame: two frames alternate 0, 1, 0, 1.
        m_user->receiveVideoFrame(&m_frames[size_t(m_fed % long(m_frames.size()))], true);
        ++m_fed;
        // A late tick is not made up with a burst: a camera does not send faster to catch up.
        next = std::max(next + period, std::chrono::steady_clock::now());
        std::this_thread::sleep_until(next);
    }
}

KcDrawnCounter::KcDrawnCounter(KcBaseVideoWidget* view)
{
    KcOpenGLWidget* renderer = view->renderer();
    QObject::connect(renderer, &QOpenGLWidget::frameSwapped, renderer, [this, renderer] {
        ++m_compositions;
        const quint64 uploads = renderer->renderer().uploadCount();
        // Several uploads between two compositions count as one drawn picture, since only the
        // latest was shown.
        if (uploads != m_shownUploads) {
            m_shownUploads = uploads;
            ++m_drawn;
        }
    });
}

void kcRunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
