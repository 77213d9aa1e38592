#pragma once

#include <kcframeref.h>
#include <rtctestcontrol.h>
#include <rtctestpicture.h>

#include <QList>
#include <QObject>
#include <QThread>

#include <cstring>

// A video tile's stand-in in the GUI thread: keeps the checksum, size and flags of every picture
// it receives, from the frame-holding signal and from the pointer signal. For the local engine's
// generated pictures it also reads each one's sequence number and checks every byte against the
// picture of that number.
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
        qint64 sequence = -1; // generated pictures only
        bool whole = false;   // every byte is that of its sequence number's picture
    };

    QList<Picture> held;   // from signalVideoFrame
    QList<KcFrameRef> kept; // the first keepFirst pictures of signalVideoFrame, held on to
    QList<Picture> viaPointer; // from signlOnRecevieVideoFrame
    int keepFirst = 0;

    static quint64 checksumOf(const uchar* data, uint width, uint height)
    {
        const size_t bytes = size_t(width) * height + 2 * size_t(width / 2) * (height / 2);
        return kcrtc::RtcTestControl::checksum(data, bytes);
    }

    // From now on the pictures are the local engine's generated ones of uid.
    void expectGeneratedPictures(kcrtc::UserId uid) { m_generatedUid = uid; }

    // Whether data holds, byte for byte, the generated picture whose number it carries.
    bool isWhole(const uchar* data, uint width, uint height)
    {
        if (!data || width < 2 || height < 2)
            return false;
        if (m_model.isEmpty() || m_model.width() != int(width) || m_model.height() != int(height))
            m_model.reset(m_generatedUid, int(width), int(height));
        m_model.setSequence(kcrtc::RtcTestPicture::sequenceOf(data));
        return m_model.size() == size_t(width) * height * 3 / 2 && std::memcmp(m_model.data(), data, m_model.size()) == 0;
    }

public slots:
    void slotFrame(KcFrameRef frame)
    {
        held.append(describe(frame.data(), frame.width(), frame.height(), frame.isNormalData(), frame.isFirstFrame()));
        if (kept.size() < keepFirst)
            kept.append(frame);
    }

    void slotReceiveVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData, bool isFirstFrame)
    {
        viaPointer.append(describe(ptr, width, height, isNormalData, isFirstFrame));
    }

private:
    Picture describe(const uchar* data, uint width, uint height, bool isNormalData, bool isFirstFrame)
    {
        Picture p;
        if (data && width && height) {
            p.checksum = checksumOf(data, width, height);
            if (m_generatedUid) {
                p.sequence = qint64(kcrtc::RtcTestPicture::sequenceOf(data));
                p.whole = isWhole(data, width, height);
            }
        }
        p.width = width;
        p.height = height;
        p.isNormalData = isNormalData;
        p.isFirstFrame = isFirstFrame;
        p.onOwnThread = QThread::currentThread() == thread();
        p.data = data;
        return p;
    }

    kcrtc::UserId m_generatedUid = 0;
    kcrtc::RtcTestPicture m_model;
};
