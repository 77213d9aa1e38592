#pragma once

#include "kcrtc_global.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

namespace kcrtc {

// Records every engine call of the process as "name(arg, arg, ...)" in call order, and answers
// the fault a test has set for an operation (its error code, 0 for none).
class KCRTC_EXPORT RtcCallLog
{
public:
    static RtcCallLog& instance();

    // Records the call; returns the fault code set for the name or for the whole call text.
    int record(const char* name, const QStringList& args = {});
    QStringList calls() const;
    void clear();
    void setFault(const QString& operation, int errorCode);
    void clearFaults();

private:
    RtcCallLog() = default;

    // Enough for any test; the oldest entries go first in a long run.
    static constexpr int kMaxCalls = 20000;

    mutable QMutex m_mutex;
    QStringList m_calls;
    QHash<QString, int> m_faults;
};

// Argument texts for the call log.
QString rtcArg(const char* text);
QString rtcArg(bool value);
QString rtcArg(int value);
QString rtcArg(unsigned value);
QString rtcArg(double value);

} // namespace kcrtc
