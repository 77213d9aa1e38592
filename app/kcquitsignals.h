#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop when the process is asked to stop (SIGTERM, SIGINT), so the program leaves
// through its normal path and releases its single-instance segment and socket.
class KcQuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit KcQuitSignals(QObject* parent = nullptr);
    ~KcQuitSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

private slots:
    void sltSignalArrived();

private:
    static void onSignal(int signalNumber);

    QSocketNotifier* m_notifier = nullptr;
};
