/*
 * Streams from an open V4L2 node through driver buffers mapped into memory. start() clears what an
 * earlier run left, maps and queues fresh buffers, switches the stream on and launches run(). That
 * thread polls the node, takes out a filled buffer, shows it to the callback and queues it again,
 * until stop() raises a flag or an error ends it. The session owns the descriptor and closes it
 * last.
 */
#include "kcv4l2session.h"

#include "kccaptureconstants.h"
#include "kccapturelog.h"
#include "kcv4l2formats.h"

#include <linux/videodev2.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace KcCapture {

namespace {

int xioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

// Everything is zeroed first because V4L2 expects its reserved fields to be 0. Type and memory
// have to match the VIDIOC_REQBUFS request.
v4l2_buffer mmapBuffer(unsigned index = 0)
{
    v4l2_buffer buffer;
    std::memset(&buffer, 0, sizeof buffer);
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

} // namespace

KcV4l2Session::KcV4l2Session(int fd, const QString& id, const QString& name, const QList<Capability>& capabilities)
    : m_fd(fd)
    , m_id(id)
    , m_name(name)
    , m_capabilities(capabilities)
{
}

KcV4l2Session::~KcV4l2Session()
{
    // The order matters: the thread may still be reading mapped memory, so it ends before the
    // buffers go, and releasing them still needs the open descriptor.
    stop();
    joinThread();
    releaseBuffers();
    ::close(m_fd);
}

QString KcV4l2Session::deviceId() const
{
    return m_id;
}

QList<Capability> KcV4l2Session::capabilities() const
{
    return m_capabilities;
}

int KcV4l2Session::setFormat(const Capability& format)
{
    if (m_streaming) {
        qCWarning(lcKcCapture) << "format not changed while streaming";
        return FormatRefused;
    }
    v4l2_format f;
    std::memset(&f, 0, sizeof f);
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = __u32(format.width);
    f.fmt.pix.height = __u32(format.height);
    f.fmt.pix.pixelformat = KcV4l2Formats::toPixelFormat(format.fourcc);
    f.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(m_fd, VIDIOC_S_FMT, &f) != 0) {
        qCWarning(lcKcCapture) << "camera" << m_name << "refuses the format:" << std::strerror(errno);
        return FormatRefused;
    }
    // The driver answers with the nearest format it has; anything else is a refusal.
    if (int(f.fmt.pix.width) != format.width || int(f.fmt.pix.height) != format.height
        || KcV4l2Formats::toFourCC(f.fmt.pix.pixelformat) != format.fourcc) {
        qCWarning(lcKcCapture) << "camera" << m_name << "offers" << f.fmt.pix.width << "x" << f.fmt.pix.height
                               << "instead of" << format.width << "x" << format.height;
        return FormatRefused;
    }
    if (format.fps > 0.0) {
        v4l2_streamparm parm;
        std::memset(&parm, 0, sizeof parm);
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe.numerator = 1000;
        // The interval is 1000 over the rate in thousandths, which keeps fractional rates: 29.97
        // becomes 1000/29970. A refusal is only logged and the format still counts as set.
        parm.parm.capture.timeperframe.denominator = __u32(std::lround(format.fps * 1000.0));
        if (xioctl(m_fd, VIDIOC_S_PARM, &parm) != 0)
            qCDebug(lcKcCapture) << "camera" << m_name << "keeps its frame rate:" << std::strerror(errno);
    }
    return Ok;
}

bool KcV4l2Session::mapBuffers()
{
    v4l2_requestbuffers request;
    std::memset(&request, 0, sizeof request);
    request.count = V4l2BufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver writes back how many buffers it really gives. At least two are needed, so that
    // one can fill while the callback reads the other.
    if (xioctl(m_fd, VIDIOC_REQBUFS, &request) != 0 || request.count < 2) {
        qCWarning(lcKcCapture) << "camera" << m_name << "gives no streaming buffers:" << std::strerror(errno);
        return false;
    }
    for (unsigned i = 0; i < request.count; ++i) {
        v4l2_buffer buffer = mmapBuffer(i);
        if (xioctl(m_fd, VIDIOC_QUERYBUF, &buffer) != 0)
            return false;
        // The offset is a token from VIDIOC_QUERYBUF that tells the driver which buffer to map,
        // not a position in a file.
        void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
        if (start == MAP_FAILED) {
            qCWarning(lcKcCapture) << "camera" << m_name << "buffer not mapped:" << std::strerror(errno);
            return false;
        }
        // Recorded before it is queued, so releaseBuffers() also unmaps it when queueing fails.
        // The position in the list equals the driver's buffer index, which run() relies on.
        m_buffers.push_back({start, buffer.length});
        // Every buffer is handed to the driver up front, so it has somewhere to write as soon as
        // the stream starts.
        if (xioctl(m_fd, VIDIOC_QBUF, &buffer) != 0)
            return false;
    }
    return true;
}

void KcV4l2Session::releaseBuffers()
{
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The stream stops first, so the driver no longer writes to the buffers being unmapped. The
    // results are ignored because this also runs when nothing was streaming.
    xioctl(m_fd, VIDIOC_STREAMOFF, &type);
    for (const Buffer& buffer : m_buffers)
        munmap(buffer.start, buffer.length);
    m_buffers.clear();
    v4l2_requestbuffers request;
    std::memset(&request, 0, sizeof request);
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The zeroed count asks the driver to free its buffers, which it may refuse while they are
    // still mapped, so this comes after munmap().
    xioctl(m_fd, VIDIOC_REQBUFS, &request);
}

bool KcV4l2Session::start(SampleCallback onSample, ErrorCallback onError)
{
    if (m_streaming) {
        qCWarning(lcKcCapture) << "camera" << m_name << "already streaming";
        return false;
    }
    // An earlier thread must be gone before its buffers are unmapped, and before a new one is
    // assigned to m_thread.
    joinThread();
    releaseBuffers();
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!mapBuffers() || xioctl(m_fd, VIDIOC_STREAMON, &type) != 0) {
        qCWarning(lcKcCapture) << "camera" << m_name << "does not stream:" << std::strerror(errno);
        // Undoes a partial start, for instance when the third buffer could not be mapped.
        releaseBuffers();
        return false;
    }
    // Both flags are set before the thread exists: it reads the stop flag at once, and an early
    // failure clears m_streaming, which a later assignment here would overwrite.
    m_stopRequested = false;
    m_streaming = true;
    m_thread = std::thread([this, onSample = std::move(onSample), onError = std::move(onError)] {
        run(onSample, onError);
    });
    pthread_setname_np(m_thread.native_handle(), "kc-v4l2");
    return true;
}

void KcV4l2Session::stop()
{
    // Nothing wakes the thread early. It sees the flag once poll() returns, so stopping can take
    // up to V4l2PollTimeoutMs plus the time of a running callback.
    m_stopRequested = true;
    joinThread();
    m_streaming = false;
}

bool KcV4l2Session::isStreaming() const
{
    return m_streaming;
}

void KcV4l2Session::joinThread()
{
    // Called from a callback, the thread ends once that callback returns.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void KcV4l2Session::run(SampleCallback onSample, ErrorCallback onError)
{
    // The error code comes in as an argument because later calls may change errno. m_streaming is
    // cleared first, so the callback already sees a stopped session.
    const auto fail = [&](const char* what, int error) {
        const QString message = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
        qCWarning(lcKcCapture).noquote() << "camera" << m_name << message;
        m_streaming = false;
        if (onError)
            onError(message);
    };
    while (!m_stopRequested) {
        pollfd p {m_fd, POLLIN, 0};
        const int ready = poll(&p, 1, V4l2PollTimeoutMs);
        if (ready < 0 && errno != EINTR) {
            fail("poll failed", errno);
            return;
        }
        // A timeout (0) and an interrupted poll (-1 with EINTR) both just go round to check the
        // stop flag again.
        if (ready <= 0 || m_stopRequested)
            continue;
        v4l2_buffer buffer = mmapBuffer();
        if (xioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0) {
            // EAGAIN alone means no frame is ready yet. Together with POLLERR, poll() would keep
            // returning at once and the loop would spin, so that case is reported as EIO.
            if (errno == EAGAIN && !(p.revents & POLLERR))
                continue;
            // ENODEV: unplugged; EIO: the driver gave up.
            fail("capture failed", errno == EAGAIN ? EIO : errno);
            return;
        }
        // bytesused is the length of this frame, which for JPEG changes from picture to picture.
        // Empty or damaged frames are not shown but still go back to the driver below.
        if (buffer.index < m_buffers.size() && buffer.bytesused > 0 && !(buffer.flags & V4L2_BUF_FLAG_ERROR) && onSample)
            onSample(static_cast<const std::uint8_t*>(m_buffers[buffer.index].start), int(buffer.bytesused));
        // Once queued, the buffer may be overwritten, so the callback's pointer is valid only
        // during the call. A buffer that is not returned would be lost to the driver, which would
        // in time have none left to fill.
        if (xioctl(m_fd, VIDIOC_QBUF, &buffer) != 0) {
            fail("buffer not returned", errno);
            return;
        }
    }
}

} // namespace KcCapture
