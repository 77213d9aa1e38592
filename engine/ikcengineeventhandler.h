#pragma once

#include <QtPlugin>

class IKcEventHandler;

// The SDK event handler as the engine sees it: it only needs the event sink.
class IKcEngineEventHandler
{
public:
    virtual void setEventHandler(IKcEventHandler* sink) = 0;

protected:
    ~IKcEngineEventHandler() = default;
};

#define IKcEngineEventHandler_iid "com.zqt.deVidarIdoru.IKcEngineEventHandler/1.0"
Q_DECLARE_INTERFACE(IKcEngineEventHandler, IKcEngineEventHandler_iid)
