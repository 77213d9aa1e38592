#pragma once

#include "kcrtctypes.h"

namespace kcrtc {

// Takes the pictures of an external video source; may be called from any thread.
class IVideoFrameConsumer
{
public:
    virtual void consumeRawVideoFrame(const unsigned char* buffer, VideoPixelFormat format, int width,
                                      int height, int rotation, long timestamp) = 0;

protected:
    virtual ~IVideoFrameConsumer() = default;
};

// A video source that pushes its own pictures instead of the camera. The engine owns it once it
// is handed over: it initialises, starts, stops and disposes it, then deletes it.
class IExternalVideoSource
{
public:
    virtual ~IExternalVideoSource() = default;
    virtual bool onInitialize(IVideoFrameConsumer* consumer) = 0;
    virtual void onDispose() = 0;
    virtual bool onStart() = 0;
    virtual void onStop() = 0;
    virtual VideoPixelFormat getBufferType() = 0;
};

} // namespace kcrtc
