#pragma once

#include "kcos_global.h"

#include <QByteArray>
#include <QString>

// A named shared segment between the programs of one classroom: a file of that name in the
// per-user runtime folder, mapped shared by the writer and read under an advisory lock (a lock
// file beside it), so nothing outlives a killed process and no other classroom's segment can be
// met by mistake. The writer keeps its segment mapped and replaces it by a larger one when a
// record outgrows it; a reader that still holds the old one reads it whole.
class KCOS_EXPORT KcHandOverSegment
{
public:
    explicit KcHandOverSegment(const QString& name);
    ~KcHandOverSegment();

    KcHandOverSegment(const KcHandOverSegment&) = delete;
    KcHandOverSegment& operator=(const KcHandOverSegment&) = delete;

    // Writes the bytes at the start of the segment, creating or enlarging it first. Only the
    // writer's object removes the segment, when it is destroyed.
    bool write(const QByteArray& bytes);

    // The whole segment's bytes; empty (with a log line) when there is none.
    QByteArray read();

private:
    bool ensureSize(qint64 size);
    void unmap();

    QString m_name;
    QString m_path;     // empty without a runtime folder
    QString m_lockPath;
    unsigned char* m_mapped = nullptr;
    qint64 m_size = 0;
    bool m_wrote = false;
};
