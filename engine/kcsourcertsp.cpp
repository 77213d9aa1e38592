#include "kcsourcertsp.h"

#include "cexternvideosource.h"
#include "kcengineconstants.h"
#include "kcenginefactory.h"
#include "kcvideopackagequeue.h"

#include <ikcclassroommanager.h>
#include <ikcdevicecamera.h>
#include <ikcdevicemanger.h>
#include <ikcengine.h>
#include <videoframe.h>

#include <QCoreApplication>
#include <QVariant>

#include <cstring>

using namespace KcEngineConstants;

namespace {

constexpr unsigned char kBlackY = 16;
constexpr unsigned char kBlackUV = 128;

// The frame's planes become tight I420 rows of its own width.
void setTight(VideoFrame* frame)
{
    frame->yStride = frame->width;
    frame->uStride = frame->vStride = frame->width / 2;
    frame->type = 0;
    frame->rotation = 0;
}

} // namespace

KcSourceRTSP::KcSourceRTSP(QObject* parent)
    : QObject(parent)
    , m_reader(new Rtsp)
    , m_picture(new unsigned char[kSourceBufferBytes]())
{
    // Queued without blocking the reader: a stop waits for the reader, never the other way round.
    connect(m_reader.get(), &Rtsp::signalRunAction, this, &KcSourceRTSP::slotVideoChangeAction, Qt::QueuedConnection);
}

KcSourceRTSP::~KcSourceRTSP()
{
    // The frame pool stays: it is the process's, and another source may be using it.
    m_reader->stopReading();
    m_reader.reset();
}

QObject* KcSourceRTSP::getObject()
{
    return this;
}

int KcSourceRTSP::getType()
{
    return 1;
}

void KcSourceRTSP::setSourceInfo(QString info)
{
    m_url = info;
    m_reader->setUrl(info, true);
}

QString KcSourceRTSP::getSourceInfo()
{
    return m_url;
}

void KcSourceRTSP::start()
{
    if (!m_classroom)
        return;
    m_disabled.cancel();
    IKcDeviceCamera* camera = KcEngineFactory::createDeviceManger(nullptr)->getCamera();
    if (camera->testRtspUrl(m_url) != 0) {
        m_run = 0;
        m_streaming = false;
        m_disabled.enter(m_classroom);
        m_reader->stopReading();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty(kPropVideoSourceEnable, true);
    // A start while a run goes begins a new one, for the address given now; nothing of the old
    // run counts for the new one.
    m_reader->stopReading();
    m_run = ++m_runs;
    m_streaming = false;
    m_delivered = false;
    m_reader->setRunId(m_run);
    m_reader->setPendingAction(VideoChangeDelivering);
    m_reader->start();
    IKcEngine* engine = m_classroom->getCurrentEngine();
    engine->muteLocalVideo(false);
    engine->startPreview();
    engine->enableVideo(true);
    app->setProperty(kPropExternVideoStop, false);
    engine->setExternalVideoSource(2, CExternVideoSource::create());
}

void KcSourceRTSP::stop()
{
    if (!m_classroom)
        return;
    m_disabled.cancel();
    QCoreApplication::instance()->setProperty(kPropExternVideoStop, true);
    m_run = 0;
    m_reader->stopReading();
    m_streaming = false;
}

void KcSourceRTSP::slotVideoChangeAction(quint64 run, VideoChangeAction action)
{
    // Queued by a run that was stopped or replaced meanwhile: it says nothing of the current one.
    if (run != m_run)
        return;
    switch (action) {
    case VideoChangeDelivering:
    case VideoChangeOther:
        m_streaming = true;
        break;
    case VideoChangeEnded:
    case VideoChangeOpenFailed:
        m_streaming = false;
        break;
    default:
        break;
    }
}

void KcSourceRTSP::deliverFrame(VideoFrame* frame)
{
    if (!m_classroom || !frame)
        return;
    const int w = frame->width;
    const int h = frame->height;
    const size_t ySize = size_t(w) * size_t(h);
    const size_t cSize = size_t(w / 2) * size_t(h / 2);
    const bool streaming = m_streaming.load();
    if (w <= 0 || h <= 0 || ySize + 2 * cSize > size_t(kSourceBufferBytes)) {
        m_classroom->deliverVideoFrame(-1, frame, &streaming);
        return;
    }
    int width = w;
    int height = h;
    int size = kSourceBufferBytes;
    const bool got = kcengine::KcVideoPackageQueue::instance()->popFrame(width, height, m_picture.get(), size)
        && size > 0;
    if (streaming && (got || m_delivered)) {
        // The new picture, or the last one again while the stream stalls.
        std::memcpy(frame->yBuffer, m_picture.get(), ySize);
        std::memcpy(frame->uBuffer, m_picture.get() + ySize, cSize);
        std::memcpy(frame->vBuffer, m_picture.get() + ySize + cSize, cSize);
        if (got) {
            m_delivered = true;
            ++m_deliveredCount;
        }
    } else {
        std::memset(frame->yBuffer, kBlackY, ySize);
        std::memset(frame->uBuffer, kBlackUV, cSize);
        std::memset(frame->vBuffer, kBlackUV, cSize);
    }
    setTight(frame);
    m_classroom->deliverVideoFrame(-1, frame, &streaming);
}

void KcSourceRTSP::setClassRoomManager(IKcClassRoomManager* manager)
{
    m_classroom = manager;
}
