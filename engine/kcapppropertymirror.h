#pragma once

#include <QObject>

#include <atomic>

// Mirrors the application properties that the SDK's and the sources' threads read ("uid",
// "externVideoStop" and "isSpeaker") into atomics, updated by the property-change events of the application
// object: those threads never touch the property table while the GUI thread writes it.
class KcAppPropertyMirror : public QObject
{
    Q_OBJECT

public:
    // Installs the mirror once, from the application object's thread; elsewhere does nothing.
    static void ensureInstalled();
    // The local classroom's uid ("uid" as text, base 10).
    static int uid();
    static bool externVideoStop();
    static bool isSpeaker();

    ~KcAppPropertyMirror() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KcAppPropertyMirror();
    void refresh();

    static std::atomic<KcAppPropertyMirror*> s_instance;
    std::atomic<int> m_uid {0};
    std::atomic<bool> m_externVideoStop {false};
    std::atomic<bool> m_isSpeaker {false};
};
