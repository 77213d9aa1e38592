#pragma once

#include "recordingeventhandler.h"

// The recording event handler, also keeping the HTTP requester it is given; it declares the
// whiteboard signals the net-commands transfer follows.
class WiringEventHandler : public RecordingEventHandler
{
    Q_OBJECT

public:
    void setHttpRequester(IKcHttpRequester* requester) override { m_requester = requester; }
    IKcHttpRequester* requester() const { return m_requester; }

signals:
    void signalNetCanvasNewStroke(QJsonObject params);
    void signalNetCanvasEraser(QJsonObject params);

private:
    IKcHttpRequester* m_requester = nullptr;
};
