/*
 * Empties the segment in one step, then hands each record's batches to the controller together
 * with that record's own history flag.
 */
#include "kcstrokesegmentreader.h"

#include "ikcnetstrokecontroller.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSegmentReader, "kc.strokesegment.reader", QtInfoMsg)
}

KcStrokeSegmentReader::KcStrokeSegmentReader(const QString& folder)
    : m_segment(folder)
{
}

int KcStrokeSegmentReader::replayInto(IKcNetStrokeController* controller)
{
    if (!controller) {
        // The records stay for a notice that finds a controller.
        qCWarning(lcSegmentReader) << "a stroke notice arrived before the stroke controller; left for later";
        return 0;
    }
    // From here on the records exist only in this list, so the controller has to be known before
    // they are taken.
    const QList<QByteArray> records = m_segment.takeAll();
    for (const QByteArray& record : records) {
        bool history = false;
        const QVector<QJsonObject> batches = KcStrokeSegment::batchesOf(record, &history);
        controller->recvStrokeData(batches, history);
    }
    return records.size();
}
