#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

// The whiteboard batches the back end stored for one room, read from its "getmsg" route: per
// sender the batch numbers it gave ("localNum"), the canvas size it reported, and the points of
// every stroke, by "uid,oid".
class KcStoredBatches
{
public:
    // False (with *error) when the service did not answer with the room's messages.
    bool load(const QString& serviceUrl, const QString& room, QString* error);

    QList<int> senders() const { return m_localNums.keys(); }
    // The batch numbers of a sender in the order stored.
    QList<int> localNums(int senderUid) const { return m_localNums.value(senderUid); }
    QSize canvasSize(int senderUid) const { return m_canvasSizes.value(senderUid); }
    // The rectangle around a stroke's points on its sender's canvas; null when no point was stored.
    QRectF strokeBounds(const QString& key) const { return m_bounds.value(key); }
    // Whether the stroke's commands began ("D") and ended ("U").
    bool strokeComplete(const QString& key) const;
    int messageCount() const { return m_messageCount; }
    // Where a stroke's commands are stored, for a report: "number (sender localNum): types" each.
    QStringList strokeStorage(const QString& key) const { return m_storage.value(key); }

private:
    QMap<int, QList<int>> m_localNums;
    QHash<int, QSize> m_canvasSizes;
    QHash<QString, QRectF> m_bounds;
    QHash<QString, QString> m_types; // the command types seen per stroke, in order
    QHash<QString, QStringList> m_storage;
    int m_messageCount = 0;
};
