/*
 * Passes encoder profiles to m_apply one at a time: request closes the gate, setEnabled arms a
 * delayed settle, and settle may feed the pending profile back into request.
 */
#include "kcvideoprofilegate.h"

#include "kcengine.h"
#include "kcengineconstants.h"

namespace {

bool sameSize(int a, int b)
{
    const KcEngine::Profile pa = KcEngine::profile(a);
    const KcEngine::Profile pb = KcEngine::profile(b);
    return pa.width == pb.width && pa.height == pb.height;
}

} // namespace

KcVideoProfileGate::KcVideoProfileGate(Apply apply, QObject* parent)
    : QObject(parent)
    , m_apply(std::move(apply))
    , m_settleMs(KcEngineConstants::kProfileSettleMs)
{
    m_reportTimeout.setSingleShot(true);
    m_reportTimeout.setInterval(KcEngineConstants::kProfileReportTimeoutMs);
    connect(&m_reportTimeout, &QTimer::timeout, this, [this] { setEnabled(true); });
}

void KcVideoProfileGate::setDelays(int settleMs, int reportTimeoutMs)
{
    m_settleMs = settleMs;
    m_reportTimeout.setInterval(reportTimeoutMs);
}

int KcVideoProfileGate::request(int profile)
{
    // There is one waiting place, so the last request wins: 30 and then 40 while closed leaves 40.
    if (!m_allowed) {
        m_pending = profile;
        return -1;
    }
    // Must be worked out before m_applied is overwritten. An unknown profile (0) counts as a size
    // change.
    const bool sizeKept = m_applied != 0 && sameSize(m_applied, profile);
    m_current = profile;
    const int result = m_apply(profile);
    m_applied = profile;
    m_allowed = false;
    m_pending = 0;
    if (sizeKept)
        setEnabled(true); // the SDK reports no size change for it
    else
        m_reportTimeout.start();
    return result;
}

void KcVideoProfileGate::setEnabled(bool enable)
{
    m_reportTimeout.stop();
    // Each call arms its own timer; reset raises the counter, so timers from before it do nothing.
    const quint64 generation = m_generation;
    QTimer::singleShot(m_settleMs, this, [this, enable, generation] {
        if (generation == m_generation)
            settle(enable);
    });
}

void KcVideoProfileGate::settle(bool enable)
{
    m_allowed = enable;
    // A pending profile equal to the current one is not applied again and stays pending.
    if (m_allowed && m_pending != 0 && m_pending != m_current)
        request(m_pending);
}

void KcVideoProfileGate::noteApplied(int profile)
{
    m_applied = profile;
}

void KcVideoProfileGate::reset()
{
    ++m_generation;
    m_reportTimeout.stop();
    m_allowed = true;
}
