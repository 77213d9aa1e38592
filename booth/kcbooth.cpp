/*
 * Runs one process-wide camera session from opening to closing. A successful open chooses a
 * capture format, passes it to the queue and the converter, and leaves the state at Ready, which
 * startPreview requires. While streaming, samples go from the capture callback into the queue, and
 * convert is a separate call that takes whatever buffer the caller supplies. Progress and errors
 * are reported through signalVideoSourceState, partly from the capture thread.
 */
#include "kcbooth.h"

#include "kcboothconstants.h"
#include "kcboothformatchoice.h"
#include "kcboothlog.h"
#include "kcvideopackagequeue.h"

#include <QCoreApplication>

using namespace KcBoothConstants;

namespace {

// Stops the camera while the application and the capture layer still exist; the booth itself is
// destroyed only among the last statics of the process.
void closeBoothAtExit()
{
    IKcBooth::instance()->close();
}

} // namespace

IKcBooth* IKcBooth::instance()
{
    static KcBooth booth;
    // The comma expression turns a void call into a value, so static initialisation registers the
    // exit routine once, however often instance() is called.
    static const bool closesAtExit = (qAddPostRoutine(closeBoothAtExit), true);
    Q_UNUSED(closesAtExit)
    return &booth;
}

KcBooth::KcBooth()
    // Created here so that the queue outlives the process-wide booth.
    : m_queue(kcbooth::KcVideoPackageQueue::instance())
{
    // Queued connections need the type registered, and onSample emits this signal from the capture
    // thread.
    qRegisterMetaType<VisualizerState>("VisualizerState");
}

KcBooth::~KcBooth()
{
    close();
}

IKcVideoDataList* KcBooth::getIKcVideoDataList()
{
    return m_queue;
}

QObject* KcBooth::getObject()
{
    return this;
}

void KcBooth::release()
{
    // The booth is process-wide and lives until the process ends.
}

void KcBooth::setIKcYUVDataCallBack(IKcYUVDataCallBack* cb)
{
    m_callback = cb;
}

int KcBooth::open(const QString& devicePath)
{
    if (m_session)
        close(); // a second open replaces the camera instead of leaking it
    m_state = SetUp;
    const int result = setUp(devicePath);
    if (result != kOk) {
        // After a refused format the session is already open, so it must be dropped here.
        m_session.reset();
        qCWarning(lcKcBooth) << "booth camera not opened:" << result;
        // Other failures, such as kNoCamera, reach the caller only as the return value, with no
        // signal.
        if (result == kOpenRefused || result == kFormatRefused)
            setVideoSourceState(VisualizerError);
        return result;
    }
    m_state = Ready;
    return kOk;
}

int KcBooth::setUp(const QString& devicePath)
{
    int result = kOk;
    m_session = KcCapture::open(devicePath, &result);
    // A null session counts as failure even if result still says kOk; the caller then gets
    // kOpenRefused, -10.
    if (!m_session)
        return result == kOk ? kOpenRefused : result;
    const QList<KcCapture::Capability> capabilities = m_session->capabilities();
    const int chosen = KcBoothFormat::chooseCapability(capabilities);
    if (chosen < 0 || m_session->setFormat(capabilities.at(chosen)) != KcCapture::Ok)
        return kFormatRefused;
    reviseCapFormat(capabilities.at(chosen));
    return kOk;
}

int KcBooth::setCapFormat(const QJsonObject&)
{
    return kNotSupported;
}

int KcBooth::getCapFormat(QJsonObject& format)
{
    if (!m_formatKnown)
        return kNotReady;
    format = m_format;
    return kOk;
}

int KcBooth::convert(const void* src, const int& len, KcVideoFrame& dst)
{
    return m_converter.convert(src, len, dst);
}

int KcBooth::close()
{
    // Streaming has to end before the session is destroyed, because stopPreview uses it. A
    // repeated close finds Idle and skips this step.
    if (m_state == Running)
        stopPreview();
    m_session.reset();
    m_state = Idle;
    m_queue->close();
    return kOk;
}

int KcBooth::startPreview()
{
    if (m_state != Ready || !m_session)
        return kNotReady;
    // Cleared before start, since a sample may arrive before start returns; clearing it later
    // could announce the first frame twice.
    m_firstFrameSeen = false;
    const bool started = m_session->start(
        [this](const std::uint8_t* data, int length) { onSample(data, length); },
        [this](const QString& message) { onCaptureError(message); });
    if (!started) {
        qCWarning(lcKcBooth) << "booth camera would not stream";
        setVideoSourceState(VisualizerError);
        return kStartFailed;
    }
    m_state = Running;
    m_running = true;
    return kOk;
}

int KcBooth::stopPreview()
{
    if (m_state != Running)
        return kNotRunning;
    m_session->stop(); // no sample callback runs after this
    setVideoSourceState(VisualizerStopped);
    m_state = Ready;
    m_running = false;
    return kOk;
}

bool KcBooth::isRunning() const
{
    return m_running;
}

void KcBooth::setVideoSourceState(const VisualizerState& state)
{
    emit signalVideoSourceState(state);
}

// Codes 1 to 3 are clockless quarter-turn counts, so 3 gives 270; any other code, such as 0 or 4,
// resets the rotation to 0.
void KcBooth::rotate(const int& code)
{
    switch (code) {
    case 1:
        m_converter.setRotation(90);
        break;
    case 2:
        m_converter.setRotation(180);
        break;
    case 3:
        m_converter.setRotation(270);
        break;
    default:
        m_converter.setRotation(0);
        break;
    }
}

KcBooth::State KcBooth::getState() const
{
    return m_state;
}

void KcBooth::reviseCapFormat(const KcCapture::Capability& format)
{
    m_format = QJsonObject {{"width", format.width},
                            {"height", format.height},
                            {"fps", format.fps},
                            {"format", qint64(format.fourcc)}};
    onCapFormatChanged(format);
    m_formatKnown = true;
}

void KcBooth::onCapFormatChanged(const KcCapture::Capability& format)
{
    m_queue->onFormatChanged(KcBoothFormat::sampleSize(format));
    m_converter.setFormat(format.width, format.height, format.fourcc);
}

void KcBooth::onSample(const std::uint8_t* data, int length)
{
    m_queue->pushFrame(data, length);
    // exchange returns the previous value, so only the first sample after each startPreview sees
    // false and emits the signal.
    if (!m_firstFrameSeen.exchange(true))
        setVideoSourceState(VisualizerFirstFrame);
}

// Only reports the error: m_state stays Running, so stopPreview or close is still needed to end
// the preview.
void KcBooth::onCaptureError(const QString& message)
{
    qCWarning(lcKcBooth) << "booth camera lost:" << message;
    setVideoSourceState(VisualizerError);
}
