#pragma once

#include "ivideoframeobserver.h"

namespace kcrtc {

class LocalRtcEngine;

// The media engine interface handed out by queryInterface.
class RtcMediaEngine final : public IMediaEngine
{
public:
    explicit RtcMediaEngine(LocalRtcEngine* engine) : m_engine(engine) {}
    int registerVideoFrameObserver(IVideoFrameObserver* observer) override;
    void release() override;

private:
    LocalRtcEngine* m_engine;
};

} // namespace kcrtc
