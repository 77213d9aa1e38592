/*
 * Reduces microsecond samples to nearest-rank quantiles in milliseconds, and carries samples
 * between processes as text that decode() reads back in the order encode() wrote them.
 */
#include "kclatencysamples.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

double KcLatencySamples::quantileMs(double q) const
{
    if (m_samples.isEmpty())
        return 0.0;
    QVector<qint64> sorted = m_samples;
    // With 150 samples and q 0.99, ceil(148.5) - 1 picks index 148; the bound keeps q 0 at index 0
    // instead of -1.
    const int index = qBound(0, int(std::ceil(q * sorted.size())) - 1, sorted.size() - 1);
    std::nth_element(sorted.begin(), sorted.begin() + index, sorted.end());
    return sorted.at(index) / 1000.0;
}

QByteArray KcLatencySamples::encode() const
{
    QByteArray raw(m_samples.size() * int(sizeof(qint64)), Qt::Uninitialized);
    for (int i = 0; i < m_samples.size(); ++i)
        qToLittleEndian<qint64>(m_samples.at(i), raw.data() + i * sizeof(qint64));
    return raw.toBase64();
}

KcLatencySamples KcLatencySamples::decode(const QByteArray& text)
{
    const QByteArray raw = QByteArray::fromBase64(text);
    KcLatencySamples samples;
    for (int offset = 0; offset + int(sizeof(qint64)) <= raw.size(); offset += sizeof(qint64))
        samples.add(qFromLittleEndian<qint64>(raw.constData() + offset));
    return samples;
}
