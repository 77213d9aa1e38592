#pragma once

#include <cstdint>

// One video picture as the RTC SDK hands it to frame observers: planar I420 (type 0) with
// its strides and plane pointers. Receivers may rewrite the planes in place; the SDK goes on
// with the frame as they leave it. The leading fields match the booth library's frame record.
struct VideoFrame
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
    int rotation = 0; // degrees
    int64_t renderTimeMs = 0;
};
