#pragma once

#include "kcbooth_global.h"

#include <kccapture.h>

#include <QList>

namespace KcBoothFormat {

// The capture format the booth asks for: the widest MJPG capability, else the widest YUY2 one,
// else the first listed; among equally wide ones the first listed. -1 for an empty list.
KCBOOTH_EXPORT int chooseCapability(const QList<KcCapture::Capability>& capabilities);

// Bytes of one queued sample of the format: an MJPG picture fits in I420's size, YUY2 takes two
// bytes a pixel.
KCBOOTH_EXPORT int sampleSize(const KcCapture::Capability& format);

} // namespace KcBoothFormat
