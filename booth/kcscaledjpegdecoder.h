#pragma once

#include "kcbooth_global.h"

#include <kcvideoframe.h>

#include <QSize>

#include <cstdint>
#include <vector>

// Decodes an MJPG sample into an I420 picture smaller than the captured one straight out of the
// JPEG's transform (1/2, 1/4 or 1/8 of each side): the inverse transforms shrink with the
// picture and nothing is scaled down afterwards, so a small booth picture costs less than a full
// decode. 4:2:2 and 4:4:4 samples (what cameras send) are decoded into planes of their own layout
// first and then brought to 4:2:0.
class KCBOOTH_EXPORT KcScaledJpegDecoder
{
public:
    KcScaledJpegDecoder();
    ~KcScaledJpegDecoder();
    KcScaledJpegDecoder(const KcScaledJpegDecoder&) = delete;
    KcScaledJpegDecoder& operator=(const KcScaledJpegDecoder&) = delete;

    // The smallest reduced size of a width x height picture that still covers minWidth x
    // minHeight; the full size when none is smaller.
    static QSize reducedSize(int width, int height, int minWidth, int minHeight);

    // Decodes a width x height JPEG at size (one of reducedSize's) into to, whose planes hold a
    // picture of that size. False when the sample is no JPEG of the captured size or has a
    // layout this path does not take (to may then hold part of a picture).
    bool decode(const std::uint8_t* src, int len, int width, int height, const QSize& size,
                const KcVideoFrame& to);

private:
    void* m_handle = nullptr; // the TurboJPEG decompressor, made on first use
    std::vector<std::uint8_t> m_chroma; // U and V of a 4:2:2 or 4:4:4 sample before 4:2:0
};
