#include "kcstrokesegment.h"
#include "kcjsontext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QtEndian>

#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcStrokeSegment, "kc.strokesegment", QtInfoMsg)

constexpr char JsonArrayKey[] = "jsonarray";
constexpr char HistoryKey[] = "history";

qint32 readLength(const uchar* base, qint64 pos)
{
    return qFromLittleEndian<qint32>(base + pos);
}

void writeLength(uchar* base, qint64 pos, qint32 value)
{
    qToLittleEndian<qint32>(value, base + pos);
}

// The lock's key: QSystemSemaphore keeps its key file in the temporary folder, shared by all
// users, so the key carries the user's runtime folder.
QString lockKey(const QString& folder)
{
    return QStringLiteral("%1:%2").arg(QLatin1String(KcStrokeSegment::Name), QDir::cleanPath(folder));
}

// How often the writer gives its key file a new inode when the key turns out to be taken.
constexpr int KeyAttempts = 8;

} // namespace

KcStrokeSegment::KcStrokeSegment(const QString& folder, int size)
    : m_createSize(size)
    , m_usable(!folder.isEmpty())
    , m_key(m_usable ? nativeKeyIn(folder) : QString())
    , m_lock(lockKey(folder), 1, QSystemSemaphore::Open)
{
    renewMemory();
    if (!m_usable)
        qCWarning(lcStrokeSegment) << "no runtime folder: the stroke segment is not available";
}

void KcStrokeSegment::renewMemory()
{
    m_memory = std::make_unique<QSharedMemory>();
    if (m_usable)
        m_memory->setNativeKey(m_key);
}

KcStrokeSegment::~KcStrokeSegment()
{
    if (m_memory->isAttached())
        m_memory->detach();
}

QString KcStrokeSegment::nativeKeyIn(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(Name));
}

bool KcStrokeSegment::attach(bool createWhenMissing)
{
    if (m_memory->isAttached())
        return true;
    if (!m_usable)
        return false;
    bool created = false;
    if (!m_memory->attach(QSharedMemory::ReadWrite)) {
        if (!createWhenMissing) {
            qCDebug(lcStrokeSegment) << "cannot attach to the stroke segment:" << m_memory->errorString();
            return false;
        }
        if (!create())
            return false;
        created = true;
    }
    if (m_memory->size() < 2 * LengthBytes) {
        qCWarning(lcStrokeSegment) << "the stroke segment holds only" << m_memory->size() << "bytes; not used";
        m_memory->detach();
        return false;
    }
    m_cachedEnd = -1;
    if (created) {
        // A new segment is zero-filled by the system; say so explicitly all the same.
        if (lock()) {
            writeLength(static_cast<uchar*>(m_memory->data()), 0, 0);
            m_cachedEnd = 0;
            m_cachedFirstLength = 0;
            unlock();
        }
        qCInfo(lcStrokeSegment) << "created the stroke segment," << m_memory->size() << "bytes";
    }
    return true;
}

// The system key is ftok() of the key file: the low 16 bits of its inode and the device number.
// A key file can therefore map onto the segment of another key file on the same file system, a
// live one or one left behind by a killed process. The key file was missing when the attach
// failed, and only the one writer creates, so "already exists" means such a collision: the
// colliding key file is moved aside, holding its inode, so that the next one gets another.
bool KcStrokeSegment::create()
{
    QStringList movedAside;
    QString reason;
    bool created = false;
    for (int attempt = 1; attempt <= KeyAttempts; ++attempt) {
        created = m_memory->create(m_createSize, QSharedMemory::ReadWrite);
        if (created)
            break;
        const QSharedMemory::SharedMemoryError error = m_memory->error();
        reason = m_memory->errorString();
        // After a failed create Qt refuses every later attach or create of a native-key object.
        renewMemory();
        if (error != QSharedMemory::AlreadyExists)
            break;
        const QString aside = QStringLiteral("%1.taken-%2").arg(m_key).arg(attempt);
        QFile::remove(aside);
        if (!QFile::rename(m_key, aside)) {
            // The file may be gone with its segment; otherwise the key cannot change.
            if (QFile::exists(m_key))
                break;
        } else {
            movedAside.append(aside);
        }
        qCInfo(lcStrokeSegment) << "the system key of" << m_key << "is taken by another segment; trying a new key file";
    }
    for (const QString& path : qAsConst(movedAside))
        QFile::remove(path);
    if (!created)
        qCWarning(lcStrokeSegment) << "cannot create the stroke segment" << m_key << ":" << reason;
    return created;
}

bool KcStrokeSegment::lock()
{
    if (m_lock.acquire())
        return true;
    qCWarning(lcStrokeSegment) << "cannot take the stroke segment's lock:" << m_lock.errorString();
    return false;
}

void KcStrokeSegment::unlock()
{
    m_lock.release();
}

bool KcStrokeSegment::open()
{
    if (!attach(true) || !lock())
        return false;
    std::memset(m_memory->data(), 0, size_t(qMin(m_memory->size(), int(ClearedBytes))));
    m_cachedEnd = 0;
    m_cachedFirstLength = 0;
    unlock();
    return true;
}

qint64 KcStrokeSegment::endOfList(uchar* base, qint64 size)
{
    const qint32 first = readLength(base, 0);
    if (first == 0) {
        // Empty, or emptied by the reader since the last append.
        m_cachedEnd = 0;
        m_cachedFirstLength = 0;
        return 0;
    }
    if (m_cachedEnd > 0 && first == m_cachedFirstLength && m_cachedEnd + LengthBytes <= size
        && readLength(base, m_cachedEnd) == 0)
        return m_cachedEnd;

    // Nothing remembered (a new writer, or the segment changed behind it): walk the records.
    qint64 pos = 0;
    for (;;) {
        const qint32 length = readLength(base, pos);
        if (length == 0)
            break;
        // The record and the length field behind it must lie within the segment.
        if (length < 0 || length > size - pos - 2 * LengthBytes) {
            qCWarning(lcStrokeSegment) << "malformed record length" << length << "at offset" << pos
                                       << "; the record list is cut there";
            writeLength(base, pos, 0);
            break;
        }
        pos += LengthBytes + length;
    }
    m_cachedFirstLength = readLength(base, 0);
    m_cachedEnd = pos;
    return pos;
}

KcStrokeSegment::AppendResult KcStrokeSegment::append(const QByteArray& text)
{
    if (text.isEmpty()) {
        qCWarning(lcStrokeSegment) << "an empty record cannot be written; dropped";
        return AppendResult::Empty;
    }
    if (!attach(true))
        return AppendResult::NoSegment;
    const qint64 size = m_memory->size();
    const qint64 needed = qint64(LengthBytes) + text.size() + LengthBytes;
    if (needed > size) {
        qCWarning(lcStrokeSegment) << "a record of" << text.size() << "bytes can never fit the" << size
                                   << "byte stroke segment; dropped";
        return AppendResult::TooLarge;
    }
    if (!lock())
        return AppendResult::LockFailed;
    auto* base = static_cast<uchar*>(m_memory->data());
    const qint64 pos = endOfList(base, size);
    if (pos + needed > size) {
        unlock();
        qCWarning(lcStrokeSegment) << "a record of" << text.size() << "bytes does not fit behind" << pos
                                   << "bytes of records the canvas program has not read; dropped";
        return AppendResult::TooLarge;
    }
    const qint32 length = qint32(text.size());
    std::memcpy(base + pos + LengthBytes, text.constData(), size_t(length));
    writeLength(base, pos + LengthBytes + length, 0);
    writeLength(base, pos, length);
    if (pos == 0)
        m_cachedFirstLength = length;
    m_cachedEnd = pos + LengthBytes + length;
    unlock();
    return AppendResult::Appended;
}

QList<QByteArray> KcStrokeSegment::takeAll()
{
    const bool wasAttached = m_memory->isAttached();
    if (!attach(false))
        return {};
    QList<QByteArray> records;
    if (lock()) {
        auto* base = static_cast<uchar*>(m_memory->data());
        const qint64 size = m_memory->size();
        qint64 pos = 0;
        for (;;) {
            if (pos + LengthBytes > size) {
                qCWarning(lcStrokeSegment) << "the records run to the end of the segment without an end mark";
                break;
            }
            const qint32 length = readLength(base, pos);
            if (length == 0)
                break;
            if (length < 0 || length > size - pos - LengthBytes) {
                qCWarning(lcStrokeSegment) << "malformed record length" << length << "at offset" << pos
                                           << "; it and the records behind it are dropped";
                break;
            }
            records.append(QByteArray(reinterpret_cast<const char*>(base + pos + LengthBytes), length));
            pos += LengthBytes + length;
        }
        writeLength(base, 0, 0);
        m_cachedEnd = 0;
        m_cachedFirstLength = 0;
        unlock();
    }
    if (!wasAttached)
        m_memory->detach();
    return records;
}

QVector<QJsonObject> KcStrokeSegment::batchesOf(const QByteArray& record, bool* history)
{
    if (history)
        *history = false;
    QJsonParseError error;
    const QJsonDocument document = KcJsonText::parse(record, &error);
    if (!document.isObject()) {
        qCWarning(lcStrokeSegment) << "skipped a record that is no JSON object:"
                                   << (error.error == QJsonParseError::NoError ? QStringLiteral("a JSON array")
                                                                                : error.errorString());
        return {};
    }
    const QJsonValue array = document.object().value(QLatin1String(JsonArrayKey));
    if (!array.isArray()) {
        qCWarning(lcStrokeSegment) << "skipped a record without a \"jsonarray\" array";
        return {};
    }
    if (history)
        *history = document.object().value(QLatin1String(HistoryKey)).toBool();
    QVector<QJsonObject> batches;
    const QJsonArray elements = array.toArray();
    batches.reserve(elements.size());
    for (const QJsonValue& element : elements)
        batches.append(element.toObject());
    return batches;
}
