#pragma once

#include "videoframe.h"

#include <cstddef>
#include <type_traits>

// A planar I420 picture the booth converts into: the caller's planes and strides. Its leading
// layout is the SDK's VideoFrame's, so the engine hands an SDK frame to the booth unchanged.
struct KcVideoFrame
{
    int type = 0; // 0: planar YUV 4:2:0
    int width = 0;
    int height = 0;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    unsigned char* yBuffer = nullptr;
    unsigned char* uBuffer = nullptr;
    unsigned char* vBuffer = nullptr;
};

static_assert(std::is_standard_layout<KcVideoFrame>::value && std::is_standard_layout<VideoFrame>::value,
              "both frame records must keep a C layout");
static_assert(offsetof(KcVideoFrame, type) == offsetof(VideoFrame, type)
                  && offsetof(KcVideoFrame, width) == offsetof(VideoFrame, width)
                  && offsetof(KcVideoFrame, height) == offsetof(VideoFrame, height)
                  && offsetof(KcVideoFrame, yStride) == offsetof(VideoFrame, yStride)
                  && offsetof(KcVideoFrame, uStride) == offsetof(VideoFrame, uStride)
                  && offsetof(KcVideoFrame, vStride) == offsetof(VideoFrame, vStride)
                  && offsetof(KcVideoFrame, yBuffer) == offsetof(VideoFrame, yBuffer)
                  && offsetof(KcVideoFrame, uBuffer) == offsetof(VideoFrame, uBuffer)
                  && offsetof(KcVideoFrame, vBuffer) == offsetof(VideoFrame, vBuffer)
                  && sizeof(KcVideoFrame) <= sizeof(VideoFrame),
              "KcVideoFrame must be the leading part of VideoFrame");
