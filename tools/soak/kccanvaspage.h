#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

class KcProbeClient;

// The stroke items of the page a canvas program shows, read at once through its probe: how often
// each stroke ("uid,oid") is on the page and where.
class KcCanvasPage
{
public:
    // False when the probe gave no items.
    bool read(const KcProbeClient& probe);

    int count(const QString& key) const { return m_geometries.value(key).size(); }
    // The scene rectangle of the stroke's first item; null when absent.
    QRectF geometry(const QString& key) const { return m_geometries.value(key).value(0); }
    int strokeCount() const { return m_total; }

private:
    QHash<QString, QList<QRectF>> m_geometries;
    int m_total = 0;
};
