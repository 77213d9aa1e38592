/*
 * Turns stream chunks of whatever size into complete texts, keeping the unfinished rest between
 * calls. feed first uses up bytes still owed to an oversized frame, then buffers the others and
 * cuts frames off the front until one is incomplete. The consumed front is removed once, after the
 * loop, rather than per frame.
 */
#include "kcipcframedecoder.h"

#include "kcipcconstants.h"
#include "kcipclog.h"

#include <QTextCodec>
#include <QtEndian>

#include <algorithm>

namespace {

bool decodeUtf8(const char* data, int size, QString* text)
{
    static QTextCodec* const utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = utf8->toUnicode(data, size, &state);
    // remainingChars catches a text that ends inside a multi-byte character, which is incomplete
    // rather than invalid.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

QStringList KcIpcFrameDecoder::feed(const QByteArray& bytes)
{
    using namespace KcIpcConstants;
    QStringList texts;
    int start = 0;
    if (m_skip > 0) {
        const int thrown = int(std::min<quint64>(m_skip, quint64(bytes.size())));
        m_skip -= quint64(thrown);
        start = thrown;
    }
    if (start < bytes.size())
        m_buffer.append(bytes.constData() + start, bytes.size() - start);

    int pos = 0;
    while (m_buffer.size() - pos >= kFrameHeaderBytes) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + pos);
        if (length > kMaxTextBytes) {
            qCWarning(lcKcIpc) << "dropping a text of" << length << "bytes, more than the limit of"
                               << kMaxTextBytes;
            pos += kFrameHeaderBytes;
            const int available = m_buffer.size() - pos;
            const int thrown = int(std::min<quint64>(length, quint64(available)));
            pos += thrown;
            // If 20,000,000 bytes are announced and 1,000 of them are already buffered, those are
            // passed over now and m_skip becomes 19,999,000, which later calls discard before
            // buffering anything.
            m_skip = length - quint32(thrown);
            continue;
        }
        if (quint64(m_buffer.size() - pos - kFrameHeaderBytes) < length) {
            // Wait for the rest. The buffer grows as bytes arrive, never to the size a peer only
            // announced: a header alone must not make us hold up to the limit in memory.
            break;
        }
        QString text;
        if (decodeUtf8(m_buffer.constData() + pos + kFrameHeaderBytes, int(length), &text))
            texts.append(text);
        else
            qCWarning(lcKcIpc) << "dropping a text that is not valid UTF-8," << length << "bytes";
        pos += kFrameHeaderBytes + int(length);
    }
    if (pos > 0)
        m_buffer.remove(0, pos);
    return texts;
}
