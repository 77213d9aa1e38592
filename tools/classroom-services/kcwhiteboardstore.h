#pragma once

#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// The whiteboard message service's store: the sequence numbers it hands out (one counter for all
// rooms, from 1 on) and the batches stored per room under them. Kept in a SQLite file, so that a
// restarted service goes on numbering where it stopped and still serves every room's history;
// without a file it lives in memory and starts from 1 again. Each newly stored number is handed
// to the publisher, in the order of storing. Safe to use from the server's worker threads.
class KcWhiteboardStore
{
public:
    using Publisher = std::function<void(const QString& room, qint64 seq)>;

    enum class StoreResult {
        Stored,         // new: published
        AlreadyStored,  // the same batch of the same room again (a repeated post): nothing changes
        UnknownNumber,  // a number never handed out
        Taken,          // the number holds another batch or room
        Failed,         // the store could not write it
    };

    KcWhiteboardStore() = default;
    ~KcWhiteboardStore();
    KcWhiteboardStore(const KcWhiteboardStore&) = delete;
    KcWhiteboardStore& operator=(const KcWhiteboardStore&) = delete;

    // Opens (or creates) the store; path empty: in memory. False with the reason in error.
    bool open(const QString& path, QString* error);

    // Called with the store's lock held, so numbers go out in the order they were stored.
    void setPublisher(Publisher publisher);

    // The next number, already kept; 0 when it could not be kept.
    qint64 nextSerialNumber();
    StoreResult store(qint64 seq, const QString& room, const QString& content);
    // The room's batches from start to end, both included; -1 stands for the room's newest number.
    QMap<qint64, QString> messages(const QString& room, qint64 start, qint64 end) const;
    // The room's newest stored number, 0 when it has none.
    qint64 newest(const QString& room) const;
    // The last number handed out, 0 before the first.
    qint64 lastNumber() const;

private:
    bool execute(const char* sql, QString* error);
    sqlite3_stmt* prepare(const char* sql, QString* error);
    void logError(const char* what) const;
    qint64 newestLocked(const QString& room) const;
    void close();

    mutable QMutex m_mutex;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_takeNumber = nullptr;
    sqlite3_stmt* m_findBatch = nullptr;
    sqlite3_stmt* m_insertBatch = nullptr;
    sqlite3_stmt* m_range = nullptr;
    sqlite3_stmt* m_newest = nullptr;
    qint64 m_lastNumber = 0;
    Publisher m_publisher;
};
