/*
 * Sorts a window message into ignored, consumed, or consumed with a state to forward, from its
 * numbers alone.
 */
#include "kcdevicechangedecision.h"

namespace KcDeviceChangeDecision {

Decision decide(quint32 message, quintptr wParam, qint64 recordType)
{
    Decision decision;
    if (message != kWmDeviceChange)
        return decision;
    if (wParam == kDbtDevNodesChanged) {
        decision.handled = true;
        return decision;
    }
    if (wParam != kDbtDeviceArrival && wParam != kDbtDeviceRemoveComplete)
        return decision;
    decision.handled = true;
    // Other record types, and kNoRecord, keep state 0: consumed but not forwarded.
    if (recordType == qint64(kDeviceTypeInterface))
        decision.state = wParam == kDbtDeviceArrival ? kStateArrival : kStateRemoval;
    return decision;
}

} // namespace KcDeviceChangeDecision
