#pragma once

#include <QMetaType>

#include <memory>

// One planar I420 picture of a participant, handed to video tiles. Copies share the pixels,
// which stay whole and valid until the last copy is gone, so a queued signal can carry the
// picture without copying it. Layout: Y (width x height), then U and V ((width/2) x (height/2)
// each), rows tightly packed; width is the sender's Y stride.
class KcFrameRef
{
public:
    KcFrameRef() = default;
    KcFrameRef(std::shared_ptr<const unsigned char> pixels, unsigned width, unsigned height,
               bool isNormalData, bool isFirstFrame)
        : m_pixels(std::move(pixels))
        , m_width(width)
        , m_height(height)
        , m_isNormalData(isNormalData)
        , m_isFirstFrame(isFirstFrame)
    {}

    // No picture: the sender has nothing to show (width and height 0).
    bool isNull() const { return !m_pixels || m_width == 0 || m_height == 0; }
    const unsigned char* data() const { return m_pixels.get(); }
    const unsigned char* yPlane() const { return data(); }
    const unsigned char* uPlane() const { return isNull() ? nullptr : data() + size_t(m_width) * m_height; }
    const unsigned char* vPlane() const
    {
        return isNull() ? nullptr : uPlane() + size_t(m_width / 2) * (m_height / 2);
    }
    unsigned width() const { return m_width; }
    unsigned height() const { return m_height; }
    size_t byteCount() const
    {
        return isNull() ? 0 : size_t(m_width) * m_height + 2 * size_t(m_width / 2) * (m_height / 2);
    }
    bool isNormalData() const { return m_isNormalData; }
    bool isFirstFrame() const { return m_isFirstFrame; }

private:
    std::shared_ptr<const unsigned char> m_pixels;
    unsigned m_width = 0;
    unsigned m_height = 0;
    bool m_isNormalData = false;
    bool m_isFirstFrame = false;
};

Q_DECLARE_METATYPE(KcFrameRef)
