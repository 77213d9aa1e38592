#pragma once

#include "kcstrokesegment_global.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>
#include <QVector>

#include <memory>

// The shared-memory segment "VaronClassShareRecv" that carries remote whiteboard batches, already
// scaled to the local canvas, from the classroom program (its one writer) to the canvas program
// (its one reader). From offset 0 it holds records, each a signed 32-bit little-endian byte count
// N > 0 followed by N bytes of UTF-8 JSON; a count of 0 ends the list. A system-wide semaphore
// serialises writer and reader. Needs Qt Core only; the classroom program and the canvas program
// both take it from this one library.
class KCSTROKESEGMENT_EXPORT KcStrokeSegment
{
public:
    enum class AppendResult {
        Appended,
        NoSegment,  // the segment can be neither attached nor created
        LockFailed, // the system-wide lock could not be taken
        Empty,      // an empty text cannot be framed: its count would end the list
        TooLarge,   // the record does not fit behind the waiting ones
    };

    static constexpr char Name[] = "VaronClassShareRecv";
    static constexpr int DefaultSize = 10485760;
    static constexpr int LengthBytes = 4;
    // The writer zeroes this much at its start, which leaves an empty list.
    static constexpr int ClearedBytes = 16;

    // folder: the user's private runtime folder. The segment's key file is "VaronClassShareRecv"
    // there and the lock's key names the folder, so two users, or two tests with folders of their
    // own, never share a segment. An empty folder leaves the object unusable.
    // size: what the writer creates; an existing segment keeps its own size.
    explicit KcStrokeSegment(const QString& folder, int size = DefaultSize);
    ~KcStrokeSegment();

    KcStrokeSegment(const KcStrokeSegment&) = delete;
    KcStrokeSegment& operator=(const KcStrokeSegment&) = delete;

    // Writer, once at start: attaches, or creates the segment, and empties the record list,
    // discarding what an earlier run left. Stays attached until destruction.
    bool open();

    // Writer: appends one record behind the waiting ones. The end of the list is remembered
    // between appends and checked against the segment, so an append does not walk the waiting
    // records (it does when the check fails). A record that does not fit is dropped with a log
    // line and leaves the list as it was.
    AppendResult append(const QByteArray& text);

    // Reader: every waiting record, oldest first, and the list emptied. Every length is checked
    // against the segment: a bad one ends the read (logged), and the records behind it are lost.
    // Detaches again unless this object was attached before. Empty when there is no segment or
    // it cannot be locked.
    QList<QByteArray> takeAll();

    // The batches of one record text {"jsonarray": [...]}, in order; an element that is no object
    // gives an empty object. A text that is no such object gives none (logged). history, when
    // given, is set to the record's "history" (true only for a fetched history: it may repeat
    // strokes the canvas shows already).
    static QVector<QJsonObject> batchesOf(const QByteArray& record, bool* history = nullptr);

    static QString nativeKeyIn(const QString& folder);

    bool isAttached() const { return m_memory->isAttached(); }
    // Bytes of the attached segment; 0 when not attached.
    int size() const { return m_memory->isAttached() ? m_memory->size() : 0; }
    QString nativeKey() const { return m_memory->nativeKey(); }

private:
    bool attach(bool createWhenMissing);
    bool create();
    // A fresh segment object on the same key (see create()).
    void renewMemory();
    bool lock();
    void unlock();
    // Under the lock: where the list ends. A malformed length met on the way cuts the list there.
    qint64 endOfList(uchar* base, qint64 size);

    const int m_createSize;
    const bool m_usable;
    const QString m_key;
    std::unique_ptr<QSharedMemory> m_memory;
    QSystemSemaphore m_lock;
    // The writer's view of the list: the offset of its end mark and the first record's length,
    // valid while the segment still shows them.
    qint64 m_cachedEnd = -1;
    qint32 m_cachedFirstLength = 0;
};
