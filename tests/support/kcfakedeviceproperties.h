/*
 * Keeps the preset lists and the query log behind one mutex, so a test can read the log while
 * another thread asks.
 */
#pragma once

#include "ikcdeviceproperties.h"

#include <QStringList>

#include <mutex>

// Present devices for tests, with the enumerators asked for.
class KcFakeDeviceProperties : public IKcDeviceProperties
{
public:
    void setDevices(const QVector<KcDevicePropertyRecord>& allClasses, const QVector<KcDevicePropertyRecord>& hid);

    QVector<KcDevicePropertyRecord> presentDevices(const QString& enumerator) override;

    QStringList askedEnumerators() const;

private:
    // Mutable so that the const askedEnumerators can lock it.
    mutable std::mutex m_mutex;
    QVector<KcDevicePropertyRecord> m_allClasses;
    QVector<KcDevicePropertyRecord> m_hid;
    QStringList m_asked;
};
