/*
 * Compressed booth pictures are popped, converted and put into the outgoing frame, or, in the
 * speaker classroom, into a kept frame that is delivered in its place. Start sets the engine up
 * and opens the booth after a delay; the booth's state signal then switches the streaming flag
 * that goes out with each frame. The capture thread runs deliverFrame and shares the kept frame
 * with start and stop under m_keptLock.
 */
#include "kcsourcevisualizer.h"

#include "cexternvideosource.h"
#include "kcapppropertymirror.h"
#include "kcengineconstants.h"
#include "kcenginefactory.h"

#include <ikcbooth.h>
#include <ikcclassroommanager.h>
#include <ikcdevicecamera.h>
#include <ikcdevicemanger.h>
#include <ikcengine.h>
#include <ikcvideodatalist.h>

#include <QCoreApplication>
#include <QVariant>

using namespace KcEngineConstants;

KcSourceVisualizer::KcSourceVisualizer(QObject* parent)
    : QObject(parent)
    , m_buffer(new unsigned char[kSourceBufferBytes])
{
    KcAppPropertyMirror::ensureInstalled(); // deliverFrame reads "isSpeaker" through it
    // The timer must be running before shouldConvert first asks for its elapsed time.
    m_sinceConversion.start();
    m_openTimer.setSingleShot(true);
    m_openTimer.setInterval(kBoothOpenDelayMs);
    connect(&m_openTimer, &QTimer::timeout, this, &KcSourceVisualizer::openBooth);
    connect(IKcBooth::instance()->getObject(), SIGNAL(signalVideoSourceState(VisualizerState)), this,
            SLOT(slotVideoSourceState(VisualizerState)));
}

KcSourceVisualizer::~KcSourceVisualizer() = default;

QObject* KcSourceVisualizer::getObject()
{
    return this;
}

int KcSourceVisualizer::getType()
{
    return 3;
}

void KcSourceVisualizer::setSourceInfo(QString info)
{
    m_deviceId = info;
}

QString KcSourceVisualizer::getSourceInfo()
{
    return m_deviceId;
}

void KcSourceVisualizer::start()
{
    if (!m_classroom)
        return;
    m_disabled.cancel();
    // Start and stop both cancel a pending open, so the booth is not opened for a run that has
    // ended.
    m_openTimer.stop();
    IKcBooth* booth = IKcBooth::instance();
    QMap<QString, int> cameras;
    KcEngineFactory::createDeviceManger(nullptr)->getCamera()->getDeviceMap(cameras);
    if (!cameras.contains(m_deviceId)) {
        m_streaming = false;
        m_disabled.enter(m_classroom);
        booth->stopPreview();
        booth->close();
        releaseKeptFrame();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty(kPropVideoSourceEnable, true);
    m_running = true;
    IKcEngine* engine = m_classroom->getCurrentEngine();
    engine->muteLocalVideo(false);
    engine->startPreview();
    engine->enableVideo(true);
    if (app->property(kPropIsSpeaker).toBool()) {
        engine->startDesktopCapture(true);
    } else {
        app->setProperty(kPropExternVideoStop, false);
        engine->setExternalVideoSource(2, CExternVideoSource::create());
    }
    m_openTimer.start();
}

void KcSourceVisualizer::openBooth()
{
    IKcBooth* booth = IKcBooth::instance();
    booth->open(m_deviceId);
    booth->startPreview();
}

void KcSourceVisualizer::stop()
{
    if (!m_classroom)
        return;
    m_disabled.cancel();
    m_openTimer.stop();
    m_running = false;
    if (QCoreApplication::instance()->property(kPropIsSpeaker).toBool())
        m_classroom->getCurrentEngine()->stopScreenCapture();
    else
        QCoreApplication::instance()->setProperty(kPropExternVideoStop, true);
    IKcBooth* booth = IKcBooth::instance();
    booth->stopPreview();
    booth->close();
    releaseKeptFrame();
}

void KcSourceVisualizer::releaseKeptFrame()
{
    // Keeps the frame from being freed while the capture thread is still delivering it.
    QMutexLocker lock(&m_keptLock);
    m_kept.reset();
}

bool KcSourceVisualizer::shouldConvert(bool got, std::uint32_t length) const
{
    if (!got)
        return false;
    if (m_sinceConversion.elapsed() >= kBoothConvertIntervalMs)
        return true;
    // Unsigned on purpose: any growth wraps into a large shrink and is converted.
    const std::uint32_t shrink = m_lastLength - length;
    // A shrink is measured against the new length: from 100 to 80 bytes it is 20 / 80 = 0.25. A
    // shrink below the ratio waits for the interval, and an equal length gives 0.
    return double(shrink) / double(length) >= kBoothShrinkRatio;
}

void KcSourceVisualizer::convert(VideoFrame* frame, int length, bool speaker)
{
    m_sinceConversion.restart();
    if (!m_kept)
        m_kept.reset(new KcKeptFrame(*frame));
    // The speaker's outgoing frame is left untouched; the picture goes into the kept frame, which
    // keeps its shape until it is released.
    VideoFrame* target = speaker ? m_kept->frame() : frame;
    // Black first, so that an area the conversion does not write shows no older picture.
    KcKeptFrame::fillBlack(*target);
    IKcBooth::instance()->convert(m_buffer.get(), length, *reinterpret_cast<KcVideoFrame*>(target));
    m_lastLength = std::uint32_t(length);
    if (!speaker) {
        // The outgoing size may have changed since the frame was kept, and the copy needs equal
        // shapes.
        if (!m_kept->hasShapeOf(*frame))
            m_kept.reset(new KcKeptFrame(*frame));
        KcKeptFrame::copy(*frame, *m_kept->frame());
    }
}

void KcSourceVisualizer::deliverFrame(VideoFrame* frame)
{
    if (!m_classroom || !QCoreApplication::instance() || !frame)
        return;
    // Holds the buffer's capacity going in and is read as the captured length afterwards.
    int length = kSourceBufferBytes;
    const bool got = IKcBooth::instance()->getIKcVideoDataList()->popVideoData(m_buffer.get(), &length);
    const bool speaker = KcAppPropertyMirror::isSpeaker();
    const bool streaming = m_streaming.load();

    // Held until the delivery returns, because the delivered frame may be the kept one.
    QMutexLocker lock(&m_keptLock);
    // A popped picture that is not converted is dropped. If no kept frame fits either, the
    // listener's frame goes out as it came.
    if (shouldConvert(got, std::uint32_t(length)))
        convert(frame, length, speaker);
    else if (!speaker && m_kept && m_kept->hasShapeOf(*frame))
        KcKeptFrame::copy(*m_kept->frame(), *frame); // the last picture is repeated
    // Null for the speaker until a first picture has been converted.
    VideoFrame* delivered = speaker ? (m_kept ? m_kept->frame() : nullptr) : frame;
    m_classroom->deliverVideoFrame(-1, delivered, &streaming);
}

void KcSourceVisualizer::setClassRoomManager(IKcClassRoomManager* manager)
{
    m_classroom = manager;
}

void KcSourceVisualizer::slotVideoSourceState(VisualizerState state)
{
    // Other states leave the flag as it is.
    if (state == VisualizerFirstFrame)
        m_streaming = true;
    else if (state == VisualizerStopped)
        m_streaming = false;
}
