#pragma once

#include "ikcwatchmanager.h"
#include "kcsysteminfo.h"

#include <QObject>

class QTimer;

// Starts the on-screen keyboard 200 ms after a touch tap is released on a text input.
class KcWatchManager : public QObject, public IKcWatchManager
{
    Q_OBJECT
public:
    static constexpr int kKeyboardDelayMs = 200;
    // From this Windows 10 build on the system shows its own touch keyboard.
    static constexpr int kFirstBuildWithOwnKeyboard = 17134;

    explicit KcWatchManager(QObject* parent = nullptr);
    ~KcWatchManager() override;

    QObject* getObject() override;
    void watchEvent(QObject* receiver, QEvent* event) override;
    void setWatchEnabled(bool enabled) override;

    // True while a keyboard start is due.
    bool isKeyboardPending() const;

    // Whether the receiver is a text input by its class, its direct base class or its parent.
    static bool isTextInput(const QObject* receiver);
    // Whether this system needs the keyboard started for it.
    static bool keyboardWantedOn(const KcSystemInfo::OsVersion& os);

public slots:
    void handleTimeOut();

private:
    bool m_enabled = false;
    QTimer* m_timer = nullptr;
    bool m_keyboardWanted = true;
};
