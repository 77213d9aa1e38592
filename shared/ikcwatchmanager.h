#pragma once

class QObject;
class QEvent;

// Looks at every event of the program before delivery (the touch-keyboard watcher).
class IKcWatchManager
{
public:
    virtual QObject* getObject() = 0;
    virtual void watchEvent(QObject* receiver, QEvent* event) = 0;
    virtual void setWatchEnabled(bool enabled) = 0;

protected:
    ~IKcWatchManager() = default;
};
