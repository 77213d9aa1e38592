#pragma once

#include "kcengine_global.h"

class QObject;
class IKcClassRoomManager;
class IKcDeviceManger;

// The engine library's exported factory of its two process-wide services.
class KCENGINE_EXPORT KcEngineFactory
{
public:
    KcEngineFactory() = default;
    KcEngineFactory(const KcEngineFactory&) = default;
    KcEngineFactory& operator=(const KcEngineFactory&) { return *this; }
    KcEngineFactory& operator=(KcEngineFactory&&) { return *this; }

    // The first call makes the classroom manager with parent as its Qt parent; every later call
    // returns it and ignores the argument. Thread-safe.
    static IKcClassRoomManager* createClassroomManager(QObject* parent);
    // The same for the device manager.
    static IKcDeviceManger* createDeviceManger(QObject* parent);

    // The objects once made, else null: SDK threads use these and never make them.
    static IKcClassRoomManager* classroomManager();
    static IKcDeviceManger* deviceManager();
};
