/*
 * Records what a reader delivers on its own thread so that a test thread can wait for it and read
 * it. One mutex guards both lists, and the getters return copies.
 */
#pragma once

#include "itouchdatasink.h"

#include <QStringList>

#include <condition_variable>
#include <mutex>

// Keeps every batch a reader hands over, as "valid:state:contact:time" rows.
class RecordingTouchSink : public ITouchDataSink
{
public:
    void onTouchData(TouchInfoList& contacts) override
    {
        QStringList rows;
        for (const auto& info : contacts)
            rows << QStringLiteral("%1:%2:%3").arg(info->valid).arg(info->state).arg(info->contact);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_batches.append(rows);
        // Times go into one flat list across the batches, not into the rows.
        for (const auto& info : contacts)
            m_times.append(info->time);
        m_changed.notify_all();
    }

    QVector<QStringList> batches() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_batches;
    }

    QVector<quint32> times() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_times;
    }

    bool waitForBatches(int count, int milliseconds) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before waiting, so batches that came earlier count; false means
        // the time ran out.
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [&] { return m_batches.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QVector<QStringList> m_batches;
    QVector<quint32> m_times;
};
