#pragma once

#include <kcframeref.h>
#include <rtctestcontrol.h>

#include <QList>
#include <QObject>
#include <QThread>

// A video tile's stand-in in the GUI thread: keeps the checksum, size and flags of every picture
// it receives, from the frame-holding signal and from the pointer signal.
class FrameReceiver : public QObject
{
    Q_OBJECT

public:
    struct Picture
    {
        quint64 checksum = 0;
        uint width = 0;
        uint height = 0;
        bool isNormalData = false;
        bool isFirstFrame = false;
        bool onOwnThread = false;
        const void* data = nullptr;
    };

    QList<Picture> held;   // from signalVideoFrame
    QList<Picture> viaPointer; // from signlOnRecevieVideoFrame
    QList<KcFrameRef> kept; // references a test chooses to keep

    static quint64 checksumOf(const uchar* data, uint width, uint height)
    {
        const size_t bytes = size_t(width) * height + 2 * size_t(width / 2) * (height / 2);
        return kcrtc::RtcTestControl::checksum(data, bytes);
    }

public slots:
    void slotFrame(KcFrameRef frame)
    {
        Picture p;
        if (!frame.isNull())
            p.checksum = kcrtc::RtcTestControl::checksum(frame.data(), frame.byteCount());
        p.width = frame.width();
        p.height = frame.height();
        p.isNormalData = frame.isNormalData();
        p.isFirstFrame = frame.isFirstFrame();
        p.onOwnThread = QThread::currentThread() == thread();
        p.data = frame.data();
        held.append(p);
        if (keepAll)
            kept.append(frame);
    }

    void slotReceiveVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData, bool isFirstFrame)
    {
        Picture p;
        if (ptr && width && height)
            p.checksum = checksumOf(ptr, width, height);
        p.width = width;
        p.height = height;
        p.isNormalData = isNormalData;
        p.isFirstFrame = isFirstFrame;
        p.onOwnThread = QThread::currentThread() == thread();
        p.data = ptr;
        viaPointer.append(p);
    }

public:
    bool keepAll = false;
};
