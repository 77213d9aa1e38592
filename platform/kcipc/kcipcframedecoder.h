#pragma once

#include <QByteArray>
#include <QStringList>

// Cuts the byte stream of one connection into texts: 4-byte big-endian length, then UTF-8.
// Oversized frames are skipped without being buffered and texts that are not UTF-8 are dropped,
// each with a log line, and the stream stays in step.
class KcIpcFrameDecoder
{
public:
    // Takes the next bytes of the stream; returns the texts they complete, in order.
    QStringList feed(const QByteArray& bytes);

    // True when the stream stopped inside a frame (its text is lost if nothing follows).
    bool hasPartialFrame() const { return !m_buffer.isEmpty() || m_skip > 0; }

private:
    QByteArray m_buffer;
    quint64 m_skip = 0; // bytes of an oversized frame still to be thrown away
};
