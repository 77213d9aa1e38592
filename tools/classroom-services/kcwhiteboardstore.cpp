/*
 * Keeps the number counter and the rooms' batches in SQLite, behind one mutex. A successful open
 * prepares the statements that the later calls share; without it they fail or return nothing.
 * nextSerialNumber raises the counter, store accepts a batch only under a number already handed
 * out, and messages reads ranges. m_lastNumber mirrors the counter row, so that check needs no
 * query. The private helpers take no lock themselves.
 */
#include "kcwhiteboardstore.h"

#include <QMutexLocker>

#include <sqlite3.h>

#include <cstdio>

namespace {

// One row holds the counter; batches are keyed by their number, found by room.
constexpr const char* SchemaStatements[] = {
    "PRAGMA journal_mode=WAL",
    // A committed number or batch survives the service being killed; only a power cut may take
    // the last ones, as with any write-back cache.
    "PRAGMA synchronous=NORMAL",
    "CREATE TABLE IF NOT EXISTS counter (id INTEGER PRIMARY KEY CHECK (id = 1), last INTEGER NOT NULL)",
    "INSERT OR IGNORE INTO counter (id, last) VALUES (1, 0)",
    "CREATE TABLE IF NOT EXISTS batches (seq INTEGER PRIMARY KEY, room TEXT NOT NULL, content TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS batches_by_room ON batches (room, seq)",
};

// Raising and reading are one statement, so no two callers can get the same number: with last at
// 41, the next caller gets 42.
constexpr char TakeNumberSql[] = "UPDATE counter SET last = last + 1 WHERE id = 1 RETURNING last";
constexpr char FindBatchSql[] = "SELECT room, content FROM batches WHERE seq = ?1";
constexpr char InsertBatchSql[] = "INSERT INTO batches (seq, room, content) VALUES (?1, ?2, ?3)";
constexpr char RangeSql[] = "SELECT seq, content FROM batches WHERE room = ?1 AND seq BETWEEN ?2 AND ?3 ORDER BY seq";
constexpr char NewestSql[] = "SELECT MAX(seq) FROM batches WHERE room = ?1";
constexpr char LastNumberSql[] = "SELECT last FROM counter WHERE id = 1";

QString columnText(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its length, because that call may convert the value and the byte
    // count must match the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes; utf8 is gone before the statement is stepped.
    sqlite3_bind_text(statement, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

// Leaves a statement ready for its next use whatever happened to it.
struct StatementReset
{
    sqlite3_stmt* statement;
    ~StatementReset()
    {
        // A reset ends the statement and the transaction it may hold open, but keeps the bindings,
        // so they are cleared separately.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

} // namespace

KcWhiteboardStore::~KcWhiteboardStore()
{
    close();
}

void KcWhiteboardStore::close()
{
    // Finalizing null does nothing, so this also works after a half-finished open or a second
    // call. Statements go before the connection, since sqlite3_close refuses while one is left.
    for (sqlite3_stmt** statement : {&m_takeNumber, &m_findBatch, &m_insertBatch, &m_range, &m_newest}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

bool KcWhiteboardStore::open(const QString& path, QString* error)
{
    QMutexLocker locker(&m_mutex);
    close();
    const QByteArray file = path.isEmpty() ? QByteArray(":memory:") : path.toUtf8();
    // One connection, used under the store's lock by whichever worker holds it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    // SQLite usually hands back a handle even when opening fails; it carries the error message and
    // still has to be closed.
    if (sqlite3_open_v2(file.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open the whiteboard store %1: %2")
                     .arg(path, QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory"));
        close();
        return false;
    }
    // Waits up to 5 seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    // Order matters: the counter row and the index need their tables. On an existing file the
    // ignored insert leaves the counter as it was.
    for (const char* sql : SchemaStatements) {
        if (!execute(sql, error)) {
            *error = QStringLiteral("whiteboard store %1: %2").arg(path, *error);
            close();
            return false;
        }
    }
    // Each statement is prepared only if the one before succeeded, so error keeps the first
    // failure and the single test of last covers all six.
    m_takeNumber = prepare(TakeNumberSql, error);
    m_findBatch = m_takeNumber ? prepare(FindBatchSql, error) : nullptr;
    m_insertBatch = m_findBatch ? prepare(InsertBatchSql, error) : nullptr;
    m_range = m_insertBatch ? prepare(RangeSql, error) : nullptr;
    m_newest = m_range ? prepare(NewestSql, error) : nullptr;
    sqlite3_stmt* last = m_newest ? prepare(LastNumberSql, error) : nullptr;
    if (!last) {
        *error = QStringLiteral("whiteboard store %1: %2").arg(path, *error);
        close();
        return false;
    }
    // Picks up the stored counter, so numbers handed out before a restart are still accepted by
    // store.
    m_lastNumber = sqlite3_step(last) == SQLITE_ROW ? sqlite3_column_int64(last, 0) : 0;
    sqlite3_finalize(last);
    return true;
}

bool KcWhiteboardStore::execute(const char* sql, QString* error)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
    // The message was allocated by sqlite3_exec and must be released by SQLite's own function;
    // null is allowed.
    sqlite3_free(message);
    return false;
}

sqlite3_stmt* KcWhiteboardStore::prepare(const char* sql, QString* error)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// Call it before the failed statement is reset or another call is made, while sqlite3_errmsg still
// describes that failure.
void KcWhiteboardStore::logError(const char* what) const
{
    std::fprintf(stderr, "classroom-services: whiteboard store: %s failed: %s\n", what,
                 m_db ? sqlite3_errmsg(m_db) : "not open");
}

void KcWhiteboardStore::setPublisher(Publisher publisher)
{
    QMutexLocker locker(&m_mutex);
    m_publisher = std::move(publisher);
}

qint64 KcWhiteboardStore::nextSerialNumber()
{
    QMutexLocker locker(&m_mutex);
    if (!m_db)
        return 0;
    StatementReset reset{m_takeNumber};
    if (sqlite3_step(m_takeNumber) != SQLITE_ROW) {
        logError("taking a number");
        return 0;
    }
    // Updated under the same lock, so store knows the number before the client can post with it.
    m_lastNumber = sqlite3_column_int64(m_takeNumber, 0);
    return m_lastNumber;
}

KcWhiteboardStore::StoreResult KcWhiteboardStore::store(qint64 seq, const QString& room, const QString& content)
{
    QMutexLocker locker(&m_mutex);
    if (!m_db)
        return StoreResult::Failed;
    if (seq <= 0 || seq > m_lastNumber)
        return StoreResult::UnknownNumber;
    {
        // The inner block resets the lookup before the insert starts.
        StatementReset reset{m_findBatch};
        sqlite3_bind_int64(m_findBatch, 1, seq);
        const int found = sqlite3_step(m_findBatch);
        if (found == SQLITE_ROW) {
            // After storing 7 for room "a" with "x", the same call again gives AlreadyStored;
            // other content or another room gives Taken. Neither writes or publishes.
            if (columnText(m_findBatch, 0) == room && columnText(m_findBatch, 1) == content)
                return StoreResult::AlreadyStored;
            return StoreResult::Taken;
        }
        if (found != SQLITE_DONE) {
            logError("looking up a number");
            return StoreResult::Failed;
        }
    }
    {
        StatementReset reset{m_insertBatch};
        sqlite3_bind_int64(m_insertBatch, 1, seq);
        bindText(m_insertBatch, 2, room);
        bindText(m_insertBatch, 3, content);
        if (sqlite3_step(m_insertBatch) != SQLITE_DONE) {
            logError("storing a batch");
            return StoreResult::Failed;
        }
    }
    // Reached only after a successful insert. m_mutex is held and not recursive, so a publisher
    // that calls back into the store's public methods would deadlock.
    if (m_publisher)
        m_publisher(room, seq);
    return StoreResult::Stored;
}

QMap<qint64, QString> KcWhiteboardStore::messages(const QString& room, qint64 start, qint64 end) const
{
    QMutexLocker locker(&m_mutex);
    if (!m_db)
        return {};
    // Uses the helper, as newest would lock m_mutex a second time. For a room holding 3, 5 and 8,
    // start 5 with end -1 gives 5 and 8; -1 for both gives just 8.
    const qint64 newestNumber = newestLocked(room);
    if (newestNumber <= 0)
        return {};
    StatementReset reset{m_range};
    bindText(m_range, 1, room);
    sqlite3_bind_int64(m_range, 2, start == -1 ? newestNumber : start);
    sqlite3_bind_int64(m_range, 3, end == -1 ? newestNumber : end);
    QMap<qint64, QString> range;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(m_range)) == SQLITE_ROW)
        range.insert(sqlite3_column_int64(m_range, 0), columnText(m_range, 1));
    if (step != SQLITE_DONE)
        logError("reading a range");
    return range;
}

qint64 KcWhiteboardStore::newest(const QString& room) const
{
    QMutexLocker locker(&m_mutex);
    return m_db ? newestLocked(room) : 0;
}

qint64 KcWhiteboardStore::newestLocked(const QString& room) const
{
    StatementReset reset{m_newest};
    bindText(m_newest, 1, room);
    if (sqlite3_step(m_newest) != SQLITE_ROW)
        return 0;
    // MAX over no rows still yields one row, holding NULL, which is read here as 0: the answer for
    // an empty room.
    return sqlite3_column_int64(m_newest, 0);
}

qint64 KcWhiteboardStore::lastNumber() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastNumber;
}
