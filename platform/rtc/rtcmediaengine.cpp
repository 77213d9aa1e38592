/*
 * Logs each observer registration, null included, then forwards it to the engine unless the log
 * answers with a fault.
 */
#include "rtcmediaengine.h"

#include "localrtcengine.h"
#include "rtccalllog.h"

namespace kcrtc {

int RtcMediaEngine::registerVideoFrameObserver(IVideoFrameObserver* observer)
{
    if (int fault = RtcCallLog::instance().record("IMediaEngine::registerVideoFrameObserver",
                                                  {observer ? QStringLiteral("observer") : QStringLiteral("null")}))
        return fault;
    return m_engine->registerVideoFrameObserver(observer);
}

// Requires an object created with new; the pointer is dead afterwards.
void RtcMediaEngine::release()
{
    delete this;
}

} // namespace kcrtc
