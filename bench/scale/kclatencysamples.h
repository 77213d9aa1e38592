#pragma once

#include <QByteArray>
#include <QVector>

// Delivery latencies in microseconds, as gathered by the workers and merged by the coordinator.
class KcLatencySamples
{
public:
    void add(qint64 micros) { m_samples.append(qMax<qint64>(0, micros)); }
    void merge(const KcLatencySamples& other) { m_samples += other.m_samples; }
    int count() const { return m_samples.size(); }
    // The q-quantile (0..1) in milliseconds; 0 without samples.
    double quantileMs(double q) const;

    // Compact text form for the worker's report line (base64 of little-endian 64-bit values).
    QByteArray encode() const;
    static KcLatencySamples decode(const QByteArray& text);

private:
    QVector<qint64> m_samples;
};
