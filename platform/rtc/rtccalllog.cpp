/*
 * Keeps one process-wide, mutex-guarded list of call texts and a table of test faults. Engine
 * calls go through record(), which writes the entry first and then looks up the fault, so a call
 * made to fail is still logged.
 */
#include "rtccalllog.h"

namespace kcrtc {

RtcCallLog& RtcCallLog::instance()
{
    static RtcCallLog log;
    return log;
}

int RtcCallLog::record(const char* name, const QStringList& args)
{
    const QString text = QStringLiteral("%1(%2)").arg(QLatin1String(name), args.join(QStringLiteral(", ")));
    QMutexLocker lock(&m_mutex);
    if (m_calls.size() >= kMaxCalls)
        m_calls.removeFirst();
    m_calls.append(text);
    if (m_faults.isEmpty())
        return 0;
    const int byName = m_faults.value(QLatin1String(name), 0);
    // A fault on the bare name wins over one on the full text. A fault set for
    // "IDeviceCollection::getDevice(2)" fails only index 2, one set for the name fails every
    // index.
    return byName != 0 ? byName : m_faults.value(text, 0);
}

QStringList RtcCallLog::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void RtcCallLog::clear()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

void RtcCallLog::setFault(const QString& operation, int errorCode)
{
    QMutexLocker lock(&m_mutex);
    if (errorCode == 0)
        m_faults.remove(operation);
    else
        m_faults.insert(operation, errorCode);
}

void RtcCallLog::clearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

QString rtcArg(const char* text)
{
    return text ? QString::fromUtf8(text) : QStringLiteral("null");
}

QString rtcArg(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString rtcArg(int value)
{
    return QString::number(value);
}

QString rtcArg(unsigned value)
{
    return QString::number(value);
}

QString rtcArg(double value)
{
    return QString::number(value);
}

} // namespace kcrtc
