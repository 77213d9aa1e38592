#pragma once

#include "kcengine_global.h"

#include <QMutex>
#include <QObject>

#include <deque>

struct AVFrame;

// In a namespace of its own: the booth library has a class of this name, and every symbol is
// exported, so one would silently replace the other.
namespace kcengine {

class VideoData;

// The process-wide pool of decoded RTSP pictures between the reader thread and the capture
// thread: a few reusable slots; the reader never waits, and when every slot is filled the oldest
// picture is dropped. One lock guards the lists, one process-wide lock the slots' pictures.
class KCENGINE_EXPORT KcVideoPackageQueue : public QObject
{
    Q_OBJECT

public:
    // The pool, created on first use without a Qt parent (parent is ignored). It lives until the
    // process ends: sources and readers come and go while others may still use it, so none of
    // them owns it.
    static KcVideoPackageQueue* instance(QObject* parent = nullptr);

    KcVideoPackageQueue();
    ~KcVideoPackageQueue() override;

    // Creates count slots unless some exist already.
    void init(int count);
    // Drops every queued picture; the slots stay for the next stream. A reader calls it when its
    // run starts and ends, so one stream's pictures never come out as another's.
    void clear();
    // Stores a decoded picture (format: its AVPixelFormat) in a free slot, dropping the oldest
    // picture when none is free. False without slots or for a bad frame.
    bool pushFrame(const AVFrame* frame, int format, int width, int height);
    // Takes the oldest picture as tight I420 of width x height into out, scaled when its size
    // differs; never writes past outSize (on success set to the bytes written). True also when
    // the oldest slot held no picture yet (out unchanged, outSize 0); false when nothing was
    // queued or out is too small.
    bool popFrame(int& width, int& height, uchar* out, int& outSize);

    int slotCount() const;

public slots:
    void slotYuvData(uchar* ptr, uint width, uint height);

private:
    mutable QMutex m_listMutex;
    std::deque<VideoData*> m_free;
    std::deque<VideoData*> m_filled; // oldest first
    int m_created = 0;
};

} // namespace kcengine
