/*
 * Runs one RTSP session per thread start: open, find the video stream, decode, and push each
 * picture into the shared frame pool. The setters store values under the mutex, and run copies the
 * address, time-out and run id once at its start, so changes to those reach the next run. Results
 * go back as actions through emitAction, which stays silent once a stop was requested. That same
 * request also breaks FFmpeg's blocking calls, so stopReading can wait for the thread without
 * sitting out a network time-out.
 */
#include "rtsp.h"

#include "kcenginelog.h"
#include "kcrtspinput.h"
#include "kcvideopackagequeue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

// Ends FFmpeg's blocking calls once the reader is asked to stop.
int interruptRequested(void* opaque)
{
    return static_cast<Rtsp*>(opaque)->isInterruptionRequested() ? 1 : 0;
}

// What one run holds, released in every way out of it.
struct ReaderResources
{
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    // Each of these calls accepts a pointer that is still null, so run may return at any stage of
    // the setup.
    ~ReaderResources()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }
};

} // namespace

Rtsp::Rtsp(QObject* parent)
    : QThread(parent)
    , m_socketTimeoutUs(KcRtspInput::kReadTimeoutUs)
    , m_width(kDefaultWidth)
    , m_height(kDefaultHeight)
{
    // Queued connections can carry only registered types; without this the actions would not reach
    // a receiver on another thread.
    qRegisterMetaType<VideoChangeAction>("VideoChangeAction");
}

Rtsp::~Rtsp()
{
    // Never delete a running thread.
    stopReading();
}

// The flag is stored even when the address is unchanged. False means only that the address was
// already this one, not that the call failed.
bool Rtsp::setUrl(const QString& url, const bool& flag)
{
    QMutexLocker locker(&m_mutex);
    m_flag = flag;
    if (url == m_url)
        return false;
    m_url = url;
    return true;
}

QString Rtsp::url() const
{
    QMutexLocker locker(&m_mutex);
    return m_url;
}

void Rtsp::setPendingAction(const VideoChangeAction& action)
{
    QMutexLocker locker(&m_mutex);
    m_pendingAction = action;
}

void Rtsp::setRunId(quint64 id)
{
    QMutexLocker locker(&m_mutex);
    m_runId = id;
}

void Rtsp::setSocketTimeoutUs(qint64 timeoutUs)
{
    QMutexLocker locker(&m_mutex);
    m_socketTimeoutUs = timeoutUs;
}

// On a thread that was never started or has already ended, this returns at once. It must be called
// from another thread, since a thread cannot wait for its own end.
void Rtsp::stopReading()
{
    requestInterruption();
    wait();
}

void Rtsp::emitAction(quint64 run, VideoChangeAction action)
{
    // A requested stop is no stream failure.
    if (isInterruptionRequested())
        return;
    // The plain signal first: a watcher connected to it directly hears of an action before the
    // run's receiver can act on it.
    emit signalVideoChangeAction(action);
    emit signalRunAction(run, action);
}

void Rtsp::run()
{
    QString url;
    qint64 timeoutUs = 0;
    quint64 run = 0;
    {
        QMutexLocker locker(&m_mutex);
        url = m_url;
        timeoutUs = m_socketTimeoutUs;
        run = m_runId;
    }
    // The pool starts and ends each run empty: pictures of an earlier stream must not come out
    // as this one's, nor this one's linger after it.
    kcengine::KcVideoPackageQueue* pool = kcengine::KcVideoPackageQueue::instance();
    pool->clear();
    struct ClearAtEnd
    {
        kcengine::KcVideoPackageQueue* pool;
        ~ClearAtEnd() { pool->clear(); }
    } clearAtEnd {pool};
    // Declared after clearAtEnd and therefore destroyed before it: the decoder and the input are
    // closed first, and the pool is cleared last.
    ReaderResources res;
    if (KcRtspInput::open(&res.input, url, timeoutUs, &interruptRequested, this) < 0) {
        emitAction(run, VideoChangeOpenFailed);
        return;
    }
    if (avformat_find_stream_info(res.input, nullptr) < 0) {
        qCInfo(lcKcEngine) << "no stream information:" << KcRtspInput::loggable(url);
        return;
    }
    const int index = av_find_best_stream(res.input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        qCInfo(lcKcEngine) << "no video stream:" << KcRtspInput::loggable(url);
        emitAction(run, VideoChangeOpenFailed);
        return;
    }
    const AVCodecParameters* parameters = res.input->streams[index]->codecpar;
    // The size announced by the stream, known before any picture is decoded. It is atomic because
    // width() and height() read it without the mutex.
    m_width.storeRelaxed(parameters->width);
    m_height.storeRelaxed(parameters->height);
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    pool->init(KcRtspInput::kPoolSlots);
    res.decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    res.frame = av_frame_alloc();
    res.packet = av_packet_alloc();
    if (!res.decoder || !res.frame || !res.packet || avcodec_parameters_to_context(res.decoder, parameters) < 0
        || avcodec_open2(res.decoder, codec, nullptr) < 0) {
        qCInfo(lcKcEngine) << "no decoder for" << KcRtspInput::loggable(url);
        emitAction(run, VideoChangeOpenFailed);
        return;
    }

    bool first = true;
    while (!isInterruptionRequested()) {
        const int read = av_read_frame(res.input, res.packet);
        // An interrupted read also ends here, but emitAction then drops the action, so a requested
        // stop is not reported as an ended stream.
        if (read < 0) {
            qCInfo(lcKcEngine) << "rtsp read ended:" << read;
            emitAction(run, VideoChangeEnded);
            break;
        }
        // Packets of other streams, such as audio, are skipped. A packet that the decoder refuses
        // is dropped and reading goes on.
        if (res.packet->stream_index == index && avcodec_send_packet(res.decoder, res.packet) == 0) {
            // One packet can yield no picture or several, so the decoder is drained until it has
            // no more to give.
            while (avcodec_receive_frame(res.decoder, res.frame) == 0) {
                pool->pushFrame(res.frame, res.frame->format, res.frame->width, res.frame->height);
                if (first) {
                    first = false;
                    const char* layout = av_get_pix_fmt_name(AVPixelFormat(res.frame->format));
                    qCInfo(lcKcEngine) << "rtsp first picture" << res.frame->width << "x" << res.frame->height
                                       << (layout ? layout : "?") << "line" << res.frame->linesize[0];
                    VideoChangeAction pending;
                    {
                        // The lock covers just the copy. A slot connected directly runs inside the
                        // emit below and may call a setter, which would deadlock if the mutex were
                        // still held.
                        QMutexLocker locker(&m_mutex);
                        pending = m_pendingAction;
                    }
                    if (pending != VideoChangeNone)
                        emitAction(run, pending);
                }
            }
        }
        // Needed for skipped and refused packets too, as each read hands over a new buffer
        // reference.
        av_packet_unref(res.packet);
    }
    qCDebug(lcKcEngine) << "rtsp stop!";
}
