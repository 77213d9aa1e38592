#pragma once

#include "kcrtctypes.h"

#include <videoframe.h>

namespace kcrtc {

// Receives every video picture on the engine's video thread, in this order for the local video:
// the captured picture, then the picture about to be encoded (which the observer may rewrite in
// place: the engine goes on with it as left); remote pictures before they are rendered.
// Returning false drops the picture.
class IVideoFrameObserver
{
public:
    virtual ~IVideoFrameObserver() = default;
    virtual bool onCaptureVideoFrame(VideoFrame& frame) = 0;
    virtual bool onPreEncodeVideoFrame(VideoFrame& frame) = 0;
    virtual bool onRenderVideoFrame(UserId uid, VideoFrame& frame) = 0;
};

// The media engine interface (query InterfaceMediaEngine).
class IMediaEngine
{
public:
    // Null unregisters; returns once no callback of the previous observer runs any more.
    virtual int registerVideoFrameObserver(IVideoFrameObserver* observer) = 0;
    virtual void release() = 0;

protected:
    virtual ~IMediaEngine() = default;
};

} // namespace kcrtc
