#include "kcreceivemanager.h"

#include "kceventcenterconstants.h"
#include "kcjsontext.h"
#include "kcwhiteboardlog.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>

using namespace KcEventCenterConstants;

namespace {

// A gap larger than this is not a store that came late: only its top end is followed.
constexpr qint64 MaxTrackedGap = 64;
constexpr int MaxMissingNumbers = 256;
// A number whose store failed is never given: it is forgotten after this long.
constexpr qint64 MissingKeepMs = 5 * 60 * 1000;

double appDouble(const char* name)
{
    return QCoreApplication::instance() ? QCoreApplication::instance()->property(name).toDouble() : 0.0;
}

// A sender's canvas side: a positive number, or nothing to scale by.
bool positiveSide(const QJsonValue& value, double* side)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() <= 0)
        return false;
    *side = value.toDouble();
    return true;
}

} // namespace

KcReceiveManager::KcReceiveManager(QObject* parent)
    : QThread(parent)
{
    setObjectName(QStringLiteral("KcReceiveManager"));
}

KcReceiveManager::~KcReceiveManager()
{
    stopWorker();
    wait();
}

void KcReceiveManager::queueBatch(const QMap<qint64, QString>& messages)
{
    Batch batch;
    batch.messages = messages;
    batch.history = m_history;
    batch.replayHandled = m_replayHandled;
    batch.check = m_check;
    batch.ownReplayUpTo = m_ownReplayUpTo;
    // Read here, on the GUI thread that writes them, rather than racing it from the worker.
    batch.room = QCoreApplication::instance() ? QCoreApplication::instance()->property(PropertyCourseId).toString()
                                              : QString();
    batch.localUid = QCoreApplication::instance() ? QCoreApplication::instance()->property(PropertyUid).toInt() : 0;
    batch.canvasWidth = appDouble(PropertyCanvasWidth);
    batch.canvasHeight = appDouble(PropertyCanvasHeight);

    QMutexLocker locker(&m_mutex);
    if (m_stop || !m_loopRunning) {
        qCDebug(lcWhiteboard) << "no receive loop runs; dropped a fetched batch of" << messages.size() << "messages";
        return;
    }
    batch.generation = m_generation;
    batch.numbering = m_numbering;
    m_queue.enqueue(batch);
    m_wake.wakeAll();
}

void KcReceiveManager::startWorker()
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_loopRunning) {
            // The loop has not acted on a stop yet: it simply goes on.
            m_stop = false;
            return;
        }
    }
    // The loop decided to end (or never ran); its thread may still be returning from run().
    wait();
    {
        QMutexLocker locker(&m_mutex);
        m_stop = false;
        m_loopRunning = true;
    }
    start();
}

void KcReceiveManager::stopWorker()
{
    QMutexLocker locker(&m_mutex);
    if (m_loopRunning)
        m_stop = true;
    m_queue.clear();
    ++m_generation;
    m_wake.wakeAll();
}

bool KcReceiveManager::isLoopRunning() const
{
    QMutexLocker locker(&m_mutex);
    return m_loopRunning;
}

int KcReceiveManager::pendingBatches() const
{
    QMutexLocker locker(&m_mutex);
    return m_queue.size();
}

void KcReceiveManager::run()
{
    for (;;) {
        Batch batch;
        {
            QMutexLocker locker(&m_mutex);
            // Tested under the mutex, so that no wake-up between test and wait is lost.
            while (!m_stop && m_queue.isEmpty())
                m_wake.wait(&m_mutex);
            if (m_stop) {
                m_stop = false;
                m_loopRunning = false;
                return;
            }
            batch = m_queue.dequeue();
            if (batch.numbering != m_numbering) {
                qCDebug(lcWhiteboard) << "dropped a batch fetched before the service was found numbering anew";
                continue;
            }
        }
        if (batch.messages.isEmpty())
            continue;

        qint64 highest = 0;
        qint64 renumbered = 0;
        const QJsonArray output = processBatch(batch, &highest, &renumbered);
        QJsonObject record{{QLatin1String(KeyJsonArray), output}};
        if (batch.history)
            record.insert(QLatin1String(KeyHistory), true);
        const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));

        // Under the mutex: a stop either comes before (and the output is dropped) or after the
        // output was posted, which the centre then delivers before it resets its sequences.
        QMutexLocker locker(&m_mutex);
        if (batch.generation != m_generation) {
            qCDebug(lcWhiteboard) << "the room was left while a batch was processed; its output is dropped";
            continue;
        }
        emit signalRecvData(text);
        // What is queued behind this batch was fetched under the old numbers.
        if (renumbered > 0)
            ++m_numbering;
        if (QObject* centre = parent()) {
            const QPair<qint64, qint64> missing = missingRange();
            QMetaObject::invokeMethod(centre, "slotMissingNumbers", Qt::QueuedConnection,
                                      Q_ARG(qlonglong, missing.first), Q_ARG(qlonglong, missing.second));
            QMetaObject::invokeMethod(centre, "slotUpdateCurSequence", Qt::QueuedConnection, Q_ARG(qlonglong, highest));
            if (renumbered > 0)
                QMetaObject::invokeMethod(centre, "slotNumbersWentBack", Qt::QueuedConnection,
                                          Q_ARG(qlonglong, renumbered));
        }
    }
}

void KcReceiveManager::trackMissing(qint64 seq)
{
    if (!m_missingClock.isValid())
        m_missingClock.start();
    m_missing.remove(seq);
    if (m_highestSeen > 0 && seq > m_highestSeen + 1) {
        const qint64 now = m_missingClock.elapsed();
        for (qint64 number = qMax(m_highestSeen + 1, seq - MaxTrackedGap); number < seq; ++number)
            m_missing.insert(number, now);
        while (m_missing.size() > MaxMissingNumbers)
            m_missing.erase(m_missing.begin());
    }
    m_highestSeen = qMax(m_highestSeen, seq);
}

QPair<qint64, qint64> KcReceiveManager::missingRange()
{
    const qint64 now = m_missingClock.isValid() ? m_missingClock.elapsed() : 0;
    for (auto it = m_missing.begin(); it != m_missing.end();) {
        if (now - it.value() >= MissingKeepMs) {
            qCDebug(lcWhiteboard) << "number" << it.key() << "never came; no longer asked for";
            it = m_missing.erase(it);
        } else {
            ++it;
        }
    }
    if (m_missing.isEmpty())
        return {0, 0};
    return {m_missing.firstKey(), m_missing.lastKey()};
}

QJsonArray KcReceiveManager::processBatch(const Batch& batch, qint64* highest, qint64* renumbered)
{
    if (batch.generation != m_handledGeneration || batch.numbering != m_handledNumbering) {
        m_handled.clear();
        m_missing.clear();
        m_highestSeen = 0;
        m_handledGeneration = batch.generation;
        m_handledNumbering = batch.numbering;
    }
    QJsonArray output;
    for (auto it = batch.messages.constBegin(); it != batch.messages.constEnd(); ++it) {
        const qint64 seq = it.key();
        const uint hash = qHash(it.value());
        auto handled = m_handled.find(seq);
        // The service numbers anew (restarted from an older store): this number held another
        // batch, or it was handed on long ago and was never missing. Its batch is new.
        const bool reused = handled != m_handled.end() ? handled->hash != hash
                                                       : batch.check && seq <= m_highestSeen && !m_missing.contains(seq);
        if (reused) {
            if (*renumbered == 0 || seq < *renumbered)
                *renumbered = seq;
            if (handled != m_handled.end()) {
                m_handled.erase(handled);
                handled = m_handled.end();
            }
        }
        *highest = qMax(*highest, seq);
        trackMissing(seq);

        // A range fetch starts at the newest number already fetched, so that one comes again:
        // hand on only what it did not bring before (the own messages, when this is history).
        const bool othersDone = !batch.replayHandled && handled != m_handled.end();
        const bool ownDone = othersDone && handled->own;
        if (othersDone && (ownDone || !batch.history))
            continue;

        QJsonParseError error;
        const QJsonDocument document = KcJsonText::parse(it.value().toUtf8(), &error);
        m_handled.insert(seq, Handled{batch.history, hash});
        if (!document.isArray()) {
            qCWarning(lcWhiteboard) << "message" << seq << "is no JSON array; skipped:"
                                    << (error.error == QJsonParseError::NoError ? QStringLiteral("a JSON object")
                                                                                 : error.errorString());
            continue;
        }
        const QJsonArray envelopes = document.array();
        int otherRooms = 0;
        for (const QJsonValue& value : envelopes) {
            if (!value.isObject()) {
                qCWarning(lcWhiteboard) << "message" << seq << "holds an envelope that is no object; skipped";
                continue;
            }
            const QJsonObject envelope = value.toObject();
            // Strokes of another room must never be drawn here, whoever posted them into this one.
            if (envelope.value(QLatin1String(KeyRoomId)).toString() != batch.room) {
                ++otherRooms;
                continue;
            }
            const bool own = envelope.value(QLatin1String(KeySenderUid)).toInt() == batch.localUid;
            const bool drawnBefore = own && batch.ownReplayUpTo > 0
                                     && envelope.value(QLatin1String(KeyLocalNum)).toInt() <= batch.ownReplayUpTo;
            if (own ? !(batch.history || drawnBefore) : othersDone)
                continue;

            const QJsonValue strokeValue = envelope.value(QLatin1String(KeyStrokeData));
            if (!strokeValue.isObject() || !strokeValue.toObject().value(QLatin1String(KeyCmdArr)).isArray()) {
                qCWarning(lcWhiteboard) << "message" << seq << "holds an envelope without stroke commands; skipped";
                continue;
            }
            double senderWidth = 0;
            double senderHeight = 0;
            if (!positiveSide(envelope.value(QLatin1String(KeyCanvasWidth)), &senderWidth)
                || !positiveSide(envelope.value(QLatin1String(KeyCanvasHeight)), &senderHeight)) {
                qCWarning(lcWhiteboard) << "message" << seq << "holds an envelope without a usable canvas size"
                                        << envelope.value(QLatin1String(KeyCanvasWidth)).toVariant()
                                        << envelope.value(QLatin1String(KeyCanvasHeight)).toVariant() << "; skipped";
                continue;
            }
            QJsonObject stroke = strokeValue.toObject();
            stroke.insert(QLatin1String(KeyWidthScale), double(float(batch.canvasWidth / senderWidth)));
            stroke.insert(QLatin1String(KeyHeightScale), double(float(batch.canvasHeight / senderHeight)));
            output.append(stroke);
        }
        if (otherRooms > 0)
            qCWarning(lcWhiteboard) << "message" << seq << "holds" << otherRooms << "envelope(s) of another room; skipped";
    }
    return output;
}
