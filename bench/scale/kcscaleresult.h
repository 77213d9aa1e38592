#pragma once

#include <QString>

// What one step of the scale benchmark measured.
struct KcScaleResult
{
    bool ok = false;
    QString error;
    int groups = 0;
    int processes = 0;
    double loadSeconds = 0;

    double eventP50Ms = 0;
    double eventP99Ms = 0;
    qint64 eventsExpected = 0;
    qint64 eventsDelivered = 0;

    double batchP50Ms = 0;
    double batchP99Ms = 0;
    qint64 batchesExpected = 0;
    qint64 batchesDelivered = 0;
    qint64 strokesAccepted = 0;
    qint64 strokesLost = 0; // refused by a full relay queue or never stored
    qint64 duplicates = 0;

    double brokerCpuPercent = 0;
    double servicesCpuPercent = 0;
    double workerCpuPercent = 0;  // the busiest worker, over the whole run
    double workerPeakMiB = 0;     // the largest worker
    double loopLagP99Ms = 0;      // how late the busiest worker's tick came

    qint64 lost() const
    {
        return qMax<qint64>(0, eventsExpected - eventsDelivered) + qMax<qint64>(0, batchesExpected - batchesDelivered)
               + strokesLost;
    }
    double worstP99Ms() const { return qMax(eventP99Ms, batchP99Ms); }
};
