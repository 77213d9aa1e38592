#pragma once

#include "touchport_global.h"
#include "zqttouchinfo.h"

#include <QList>
#include <QSharedPointer>

using TouchInfoList = QList<QSharedPointer<ZqtTouchinfo>>;

// The client's receiver of contacts, called on the reader thread once per batch. The list is the
// reader's; a sink keeps a record by keeping its shared pointer.
class TOUCHPORT_EXPORT ITouchDataSink
{
public:
    virtual ~ITouchDataSink();
    virtual void onTouchData(TouchInfoList& contacts) = 0;
};
