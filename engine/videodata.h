#pragma once

#include "kcengine_global.h"

#include <QObject>

#include <memory>

struct AVFrame;
struct SwsContext;

namespace kcengine {

// One picture slot of the engine's frame pool. The picture is kept as tightly packed I420 at the
// decoded frame's own size, whatever layout the decoder gave, so reading it out never depends on
// the decoder's line sizes or chroma layout. Not locked: the pool's picture lock guards every slot.
class KCENGINE_EXPORT VideoData : public QObject
{
    Q_OBJECT

public:
    VideoData();
    ~VideoData() override;

    // Stores frame (format: its AVPixelFormat, width x height): copied row by row when it is
    // planar 4:2:0 already, converted otherwise. False (and no picture) for a bad frame.
    bool store(const AVFrame* frame, int format, int width, int height);
    // Writes the picture as tight I420 of width x height into out (scaled when the size differs)
    // and clears the picture. outSize: the room in out; on success the bytes written. False when
    // there is no picture, the size is bad or out is too small (nothing written then).
    bool takeInto(int width, int height, unsigned char* out, int& outSize);

    bool hasPicture() const { return m_hasPicture; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int format() const { return m_format; }

    // Bytes of a tight I420 picture of width x height; 0 when the size is bad.
    static int i420Size(int width, int height);

private:
    std::unique_ptr<unsigned char[]> m_buffer;
    int m_bufferSize = 0;
    unsigned char* m_planes[4] = {}; // swscale reads four
    int m_lineSizes[4] = {};
    int m_width = 0;
    int m_height = 0;
    int m_format = -1; // the decoder's layout of the stored picture
    bool m_hasPicture = false;
    SwsContext* m_convert = nullptr; // decoder layout to I420, cached
    SwsContext* m_scale = nullptr;   // stored size to the reader's size, cached
};

} // namespace kcengine
