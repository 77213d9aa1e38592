#pragma once

#include "ikcfilterdriver.h"

#include <QByteArray>
#include <QMap>
#include <QQueue>
#include <QVector>

#include <condition_variable>
#include <memory>
#include <mutex>

// A filter driver for tests: answers controls from byte fixtures, records every control with its
// input, and keeps each trace read pending until the test releases trace bytes.
class KcFakeFilterDriver : public IKcFilterDriver
{
public:
    struct Control
    {
        quint32 code = 0;
        QByteArray input;
        bool overlapped = false;
    };

    // What the devices of this driver share (they may outlive the driver object).
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool present = true;
        QMap<quint32, QByteArray> answers;
        QVector<Control> controls;
        QQueue<QByteArray> traces;
        int pendingReads = 0; // reads that went pending so far
        int openDevices = 0;
        int openDelayMs = 0;
    };

    KcFakeFilterDriver();

    std::unique_ptr<IKcControlDevice> openControlDevice(const QString& path, bool overlapped) override;

    // Without the driver every open fails.
    void setPresent(bool present);
    // The output of a control; a code without an answer fails.
    void setAnswer(quint32 code, const QByteArray& output);
    QVector<Control> controls() const;
    QVector<Control> controls(quint32 code) const;
    void clearControls();
    // Completes the pending (or the next) trace read with these bytes.
    void releaseTrace(const QByteArray& bytes);
    // Waits until at least count reads have gone pending.
    bool waitForPendingReads(int count, int milliseconds) const;
    int openDevices() const;
    // Each open takes this long, so that racing first requests overlap.
    void setOpenDelay(int milliseconds);

private:
    std::shared_ptr<State> m_state;
};
