#pragma once

#include "kcengine_global.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Keeps the video encoder from being reconfigured faster than the SDK settles: a profile change
// closes the gate; it reopens a settle time after the SDK reports the new local video size. When
// no report can come (the change keeps the size) it reopens after the settle time anyway, and when
// none does come (no local video runs) after a report time-out. Changes asked for while it is
// closed wait as one pending profile, applied when it reopens. GUI thread only.
class KCENGINE_EXPORT KcVideoProfileGate : public QObject
{
    Q_OBJECT

public:
    // apply: hands a profile to the engine and returns the engine's result.
    using Apply = std::function<int(int)>;

    explicit KcVideoProfileGate(Apply apply, QObject* parent = nullptr);

    // Applies at once and closes the gate, or keeps the profile pending and returns -1.
    int request(int profile);
    // Arms the settle timer; when it fires the gate takes enable and a pending profile that
    // differs from the current one is applied.
    void setEnabled(bool enable);
    // A profile applied around the gate (the join profile): only its size is noted.
    void noteApplied(int profile);
    // Open at once (leaving the classroom); timers stop, the pending profile stays.
    void reset();

    bool isOpen() const { return m_allowed; }
    int currentProfile() const { return m_current; }
    int pendingProfile() const { return m_pending; }

    void setDelays(int settleMs, int reportTimeoutMs);

private:
    void settle(bool enable);

    Apply m_apply;
    QTimer m_reportTimeout;
    int m_settleMs;
    bool m_allowed = true;
    int m_current = 50;
    int m_pending = 0;
    int m_applied = 0; // last profile on the encoder, 0 when unknown
    quint64 m_generation = 0; // settle timers armed before a reset do not count
};
