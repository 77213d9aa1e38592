#pragma once

#include <videoframe.h>

#include <memory>

// An own planar I420 picture in the shape of an SDK frame (width, height, three strides): the
// booth source keeps its last converted picture in it to repeat between conversions.
class KcKeptFrame
{
public:
    // Planes of yStride·h, uStride·h/2 and vStride·h/2 bytes, filled black.
    explicit KcKeptFrame(const VideoFrame& shape);

    VideoFrame* frame() { return &m_frame; }
    bool hasShapeOf(const VideoFrame& other) const;
    // Copies every plane of from into to; both have the same shape.
    static void copy(const VideoFrame& from, VideoFrame& to);
    static void fillBlack(VideoFrame& frame);

private:
    VideoFrame m_frame;
    std::unique_ptr<unsigned char[]> m_bytes;
};
