/*
 * Serves two preset device lists and logs each enumerator asked for, all under one mutex.
 */
#include "kcfakedeviceproperties.h"

void KcFakeDeviceProperties::setDevices(const QVector<KcDevicePropertyRecord>& allClasses,
                                        const QVector<KcDevicePropertyRecord>& hid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_allClasses = allClasses;
    m_hid = hid;
}

QVector<KcDevicePropertyRecord> KcFakeDeviceProperties::presentDevices(const QString& enumerator)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_asked.append(enumerator);
    // The text is not compared: an empty enumerator gets the full list, a non-empty one the other.
    return enumerator.isEmpty() ? m_allClasses : m_hid;
}

QStringList KcFakeDeviceProperties::askedEnumerators() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_asked;
}
