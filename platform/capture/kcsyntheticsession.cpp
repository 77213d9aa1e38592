/*
 * Plays a synthetic camera on a thread of its own. start() launches run(), which sleeps on a
 * condition variable until the next tick, lets sample() pick the picture and apply the armed
 * faults, and passes the bytes to the callback. The thread reads the format without a lock, which
 * is why setFormat() refuses while streaming. The mutex covers the stop request; stop() sets it
 * and wakes the thread.
 */
#include "kcsyntheticsession.h"

#include "kccaptureconstants.h"
#include "kccapturelog.h"

#include <pthread.h>

namespace KcCapture {

KcSyntheticSession::KcSyntheticSession(const KcSyntheticCamera& camera)
    : m_camera(camera)
{
    // The first capability is the default format, so start() works without a call to setFormat().
    if (!m_camera.capabilities.isEmpty())
        m_format = m_camera.capabilities.first();
}

KcSyntheticSession::~KcSyntheticSession()
{
    // The thread uses this object's members, so it has to end before they are destroyed.
    stop();
    joinThread();
}

QString KcSyntheticSession::deviceId() const
{
    return m_camera.id;
}

QList<Capability> KcSyntheticSession::capabilities() const
{
    return m_camera.capabilities;
}

int KcSyntheticSession::setFormat(const Capability& format)
{
    if (m_streaming) {
        qCWarning(lcKcCapture) << "format not changed while streaming";
        return FormatRefused;
    }
    if (KcSyntheticCameras::isArmed(m_camera.id, KcSyntheticFault::FormatRefused)) {
        qCWarning(lcKcCapture) << "synthetic camera" << m_camera.name << "refuses the format";
        return FormatRefused;
    }
    // The rate is not compared: with 640x480 at 30 on offer, a request for 15 is accepted and runs
    // at 15. A rate of zero or less takes the offered one.
    for (const Capability& offered : qAsConst(m_camera.capabilities)) {
        if (offered.fourcc == format.fourcc && offered.width == format.width && offered.height == format.height) {
            m_format = format;
            if (m_format.fps <= 0.0)
                m_format.fps = offered.fps;
            return Ok;
        }
    }
    qCWarning(lcKcCapture) << "synthetic camera" << m_camera.name << "does not offer" << format.width << "x"
                           << format.height;
    return FormatRefused;
}

bool KcSyntheticSession::start(SampleCallback onSample, ErrorCallback onError)
{
    if (m_streaming || m_format.width <= 0) {
        qCWarning(lcKcCapture) << "synthetic camera" << m_camera.name << "not started:"
                               << (m_streaming ? "already streaming" : "no format");
        return false;
    }
    // A thread that ended by itself after a lost device is still joinable, and assigning over a
    // joinable std::thread would terminate the program.
    joinThread();
    m_stopRequested = false;
    m_streaming = true;
    m_thread = std::thread([this, onSample = std::move(onSample), onError = std::move(onError)] {
        run(onSample, onError);
    });
    pthread_setname_np(m_thread.native_handle(), "kc-synthetic");
    return true;
}

void KcSyntheticSession::stop()
{
    {
        // Set under the mutex so the request cannot fall between the thread's check of the flag
        // and its going to sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    // Called from a callback, the thread ends once that callback returns.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    // run() does not clear this flag when it leaves on a stop request, only when the device is
    // lost.
    m_streaming = false;
}

bool KcSyntheticSession::isStreaming() const
{
    return m_streaming;
}

void KcSyntheticSession::joinThread()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void KcSyntheticSession::prepare(Pictures& pictures, int width, int height) const
{
    // Encoding a JPEG cycle is costly, and sample() asks for the half-size pictures at every tick
    // of that fault, so a matching set is reused.
    if (pictures.fourcc == m_format.fourcc && pictures.width == width && pictures.height == height
        && !pictures.frames.empty())
        return;
    pictures.fourcc = m_format.fourcc;
    pictures.width = width;
    pictures.height = height;
    pictures.frames.clear();
    if (m_format.fourcc == FourCC_MJPG) {
        for (int i = 0; i < KcTestCard::CycleLength; ++i)
            pictures.frames.push_back(KcTestCard::mjpg(width, height, i, SyntheticJpegQuality));
    } else {
        pictures.frames.push_back(KcTestCard::yuy2(width, height, 0));
    }
}

QByteArray KcSyntheticSession::sample(quint64 n, Clock::time_point now)
{
    const QString& id = m_camera.id;
    int parameter = 0;
    // With a parameter of 500, the first tick sets the end of the stall 500 ms ahead and disarms
    // the fault; later ticks stay empty until that time. With 0 the fault stays armed and every
    // tick is empty.
    if (KcSyntheticCameras::isArmed(id, KcSyntheticFault::Stall, &parameter)) {
        if (parameter <= 0)
            return QByteArray();
        m_stallUntil = now + std::chrono::milliseconds(parameter);
        KcSyntheticCameras::disarm(id, KcSyntheticFault::Stall);
    }
    if (now < m_stallUntil)
        return QByteArray();

    Pictures* pictures = &m_pictures;
    if (KcSyntheticCameras::isArmed(id, KcSyntheticFault::OtherSize)) {
        // Dividing by 4 and doubling gives half the width rounded down to an even number, as the
        // test card needs: 642 becomes 320.
        prepare(m_otherSize, m_format.width / 4 * 2, qMax(2, m_format.height / 2));
        pictures = &m_otherSize;
    }
    const int frame = int(n % KcTestCard::CycleLength);
    if (m_format.fourcc != FourCC_MJPG) {
        // One YUY2 picture, its counter redrawn in place: no copy of the whole picture per sample.
        QByteArray& picture = pictures->frames.front();
        KcTestCard::drawCounter(reinterpret_cast<std::uint8_t*>(picture.data()), pictures->width, pictures->height,
                                frame);
    }
    // This shares the cached picture's data; truncating or appending below detaches first, so the
    // cache stays whole.
    QByteArray bytes = pictures->frames.at(m_format.fourcc == FourCC_MJPG ? size_t(frame) : 0);
    if (KcSyntheticCameras::isArmed(id, KcSyntheticFault::TruncatedJpeg, &parameter))
        bytes.truncate(parameter > 0 ? qMin(parameter, bytes.size()) : bytes.size() / 2);
    // A 600-byte sample with a parameter of 1000 gets 401 zero bytes and ends up 1001 long. A
    // sample already longer than the parameter is left as it is.
    if (KcSyntheticCameras::isArmed(id, KcSyntheticFault::Oversized, &parameter) && parameter >= bytes.size())
        bytes.append(QByteArray(parameter + 1 - bytes.size(), '\0'));
    return bytes;
}

void KcSyntheticSession::run(SampleCallback onSample, ErrorCallback onError)
{
    // The pictures are made before the clock is read, so the encoding time does not delay the
    // first ticks.
    prepare(m_pictures, m_format.width, m_format.height);
    const double fps = m_format.fps > 0.0 ? m_format.fps : SyntheticDefaultFps;
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    Clock::time_point next = Clock::now();
    quint64 delivered = 0;
    quint64 n = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Returns true only when a stop was requested; a timeout returns false and means that
            // the tick is due.
            if (m_wake.wait_until(lock, next, [this] { return m_stopRequested; }))
                break;
        }
        // At 10 fps, a tick due at 0 ms that runs at 250 ms puts the next one at 250 ms, not at
        // 100 ms, and the missed ticks are dropped.
        const Clock::time_point now = Clock::now();
        // A late tick does not bring a burst of samples.
        next = std::max(next + interval, now);
        int parameter = 0;
        // Only samples that were handed out count, not stalled ticks. With a parameter of 3, the
        // fourth tick after three samples reports the loss.
        if (KcSyntheticCameras::isArmed(m_camera.id, KcSyntheticFault::DeviceLost, &parameter)
            && delivered >= quint64(qMax(0, parameter))) {
            qCWarning(lcKcCapture) << "synthetic camera" << m_camera.name << "lost";
            // Cleared before the callback, so isStreaming() already answers false inside it.
            m_streaming = false;
            if (onError)
                onError(QStringLiteral("the camera was lost"));
            return;
        }
        // The number advances during a stall too, so the picture counter moves on as if the
        // missing frames had been taken. The bytes live only until the callback returns.
        const QByteArray bytes = sample(n++, now);
        if (bytes.isEmpty())
            continue;
        if (onSample)
            onSample(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
        ++delivered;
    }
}

} // namespace KcCapture
