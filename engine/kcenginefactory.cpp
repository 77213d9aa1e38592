/*
 * Makes each service at most once and hands out the same object afterwards. Creation checks an
 * atomic pointer first and takes a lock only while that pointer is null.
 */
#include "kcenginefactory.h"

#include "kcclassroommanager.h"
#include "kcdevicemanger.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<KcClassRoomManager*> g_classroomManager {nullptr};
std::atomic<KcDeviceManger*> g_deviceManager {nullptr};
std::mutex g_classroomCreation;
std::mutex g_deviceCreation;
} // namespace

IKcClassRoomManager* KcEngineFactory::createClassroomManager(QObject* parent)
{
    if (KcClassRoomManager* manager = g_classroomManager.load())
        return manager;
    std::lock_guard<std::mutex> lock(g_classroomCreation);
    // Checked again under the lock, since another thread may have finished creating it in between.
    // The mutex is not recursive, so the constructor must not call createClassroomManager.
    if (!g_classroomManager.load())
        g_classroomManager.store(new KcClassRoomManager(parent));
    return g_classroomManager.load();
}

IKcDeviceManger* KcEngineFactory::createDeviceManger(QObject* parent)
{
    if (KcDeviceManger* manager = g_deviceManager.load())
        return manager;
    std::lock_guard<std::mutex> lock(g_deviceCreation);
    if (!g_deviceManager.load())
        g_deviceManager.store(new KcDeviceManger(parent));
    return g_deviceManager.load();
}

// Stays null until the constructor has returned, because the pointer is stored only then.
IKcClassRoomManager* KcEngineFactory::classroomManager()
{
    return g_classroomManager.load();
}

IKcDeviceManger* KcEngineFactory::deviceManager()
{
    return g_deviceManager.load();
}
