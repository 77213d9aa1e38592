/*
 * Keeps whatever a caller hands to the setters and hands it back through the getters, so a test
 * can check the wiring afterwards.
 */
#pragma once

#include "recordingclassroommanager.h"

// The recording classroom manager, also keeping what it is wired to and the event messages it is
// asked to send.
class WiringClassRoomManager : public RecordingClassRoomManager
{
    Q_OBJECT

public:
    int setAndroidDevManager(IKcAndroidDevManager* manager) override
    {
        m_androidDevManager = manager;
        return 0;
    }
    int setDeviceManager(IKcDeviceManger* manager) override
    {
        m_deviceManager = manager;
        return 0;
    }
    int setEventHandler(IKcEventHandler* handler) override
    {
        m_eventHandler = handler;
        return 0;
    }
    void setConfigManager(IKcConfigManager* manager) override { m_configManager = manager; }
    int sendMessage(const QJsonObject& message) override
    {
        // Messages are kept in call order and go no further; the result is 0 whatever the message
        // holds.
        m_sent.append(message);
        return 0;
    }

    IKcAndroidDevManager* androidDevManager() const { return m_androidDevManager; }
    IKcDeviceManger* deviceManager() const { return m_deviceManager; }
    IKcEventHandler* eventHandler() const { return m_eventHandler; }
    IKcConfigManager* configManager() const { return m_configManager; }
    // This refers to the live list, so later sendMessage calls show through it; copy it to compare
    // before and after.
    const QList<QJsonObject>& sentMessages() const { return m_sent; }

signals:
    void signalUserJoined(IKcUser* user);

private:
    // The pointers are borrowed, never deleted here; null means not set yet or set to null, and a
    // second call replaces the first.
    IKcAndroidDevManager* m_androidDevManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcEventHandler* m_eventHandler = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    QList<QJsonObject> m_sent;
};
