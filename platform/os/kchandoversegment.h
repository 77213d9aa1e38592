#pragma once

#include "kcos_global.h"

#include <QByteArray>
#include <QString>
#include <QSystemSemaphore>

#include <memory>

class QSharedMemory;

// A named shared-memory segment whose key file lives in the per-user runtime folder, written
// and read under its own system-wide lock (QSharedMemory's lock needs a non-native key). The
// writer keeps the segment attached and recreates it when a record outgrows it; a reader
// attaches, copies and detaches, so the writer can recreate it.
class KCOS_EXPORT KcHandOverSegment
{
public:
    explicit KcHandOverSegment(const QString& name);
    ~KcHandOverSegment();

    KcHandOverSegment(const KcHandOverSegment&) = delete;
    KcHandOverSegment& operator=(const KcHandOverSegment&) = delete;

    // Writes the bytes at the start of the segment, creating or enlarging it first.
    bool write(const QByteArray& bytes);

    // The whole segment's bytes; empty (with a log line) when there is none.
    QByteArray read();

private:
    bool ensureSize(int size);

    QString m_name;
    QString m_key;
    std::unique_ptr<QSharedMemory> m_memory;
    QSystemSemaphore m_lock;
};
