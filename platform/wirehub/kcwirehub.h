#pragma once

#include "wirehub_global.h"
#include "ikcnetworkmanager.h"

class QObject;

class WIREHUB_EXPORT KcWirehub
{
public:
    // The process's network centre, created on the first call with `parent` (later calls return
    // the same object and ignore the argument).
    static IKcNetWorkManager* getInst(QObject* parent);
};
