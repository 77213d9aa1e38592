/*
 * Keeps whiteboard messages per room in an SQLite table through a named Qt database connection.
 * openLocalStore() must come first: it claims the name, and the other methods look the connection
 * up by that name for each call. Before that, or after a failed open, queries answer empty, zero
 * or false and deleting does nothing. Query failures are reported through the same results, so an
 * empty answer does not prove that a room has no rows.
 */
#include "kclocalstore.h"

#include "kcpaths.h"
#include "kcwebdataconstants.h"
#include "kcwebdatalog.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace KcWebDataConstants;

namespace {

// ID alone is the key, so a number can occur once in the whole table, even across different rooms.
constexpr char CreateStatement[] = "CREATE TABLE IF NOT EXISTS Webdata (ID BIGINT PRIMARY KEY NOT NULL, "
                                   "ROOM TEXT NOT NULL, MSG TEXT NOT NULL)";
constexpr char SelectStatement[] = "SELECT ID, ROOM, MSG FROM Webdata WHERE ROOM = ?";
constexpr char DeleteStatement[] = "DELETE FROM Webdata WHERE ROOM = ?";
constexpr char InsertStatement[] = "INSERT INTO Webdata (ID, ROOM, MSG) VALUES (?, ?, ?)";
constexpr char CountStatement[] = "SELECT COUNT(*) FROM Webdata WHERE ROOM = ?";

// A null text would be bound as SQL NULL; the columns hold texts, the empty one included.
QString boundText(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Connection names are process-wide; several relays in one process each need their own.
QString claimConnectionName()
{
    static QMutex mutex;
    static int opened = 0;
    QMutexLocker locker(&mutex);
    for (;;) {
        // The counter only rises, so two stores never get the same name from here; the first claim
        // yields the bare name, the second the name with "-2". The check below also skips names
        // registered elsewhere in the process.
        ++opened;
        const QString name = opened == 1 ? QString::fromLatin1(StoreConnectionName)
                                         : QStringLiteral("%1-%2").arg(QLatin1String(StoreConnectionName)).arg(opened);
        if (!QSqlDatabase::contains(name))
            return name;
    }
}

} // namespace

KcLocalStore::~KcLocalStore()
{
    if (m_connectionName.isEmpty())
        return;
    {
        // The inner scope destroys this handle before removeDatabase(), which requires that no
        // handle to the connection is left. The false argument keeps the lookup from opening the
        // database again.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString KcLocalStore::defaultFolder()
{
    return QDir(KcPaths::programDataRoot()).filePath(QString::fromLatin1(StoreFolder));
}

QSqlDatabase KcLocalStore::database() const
{
    // A default-constructed database reports itself as not open, which is what the callers test
    // for.
    if (m_connectionName.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(m_connectionName, false);
}

bool KcLocalStore::isOpen() const
{
    return database().isOpen();
}

bool KcLocalStore::openLocalStore(const QString& folder)
{
    // Once a connection name is claimed, a further call ignores its folder and only reports
    // whether the database is open.
    if (!m_connectionName.isEmpty())
        return isOpen();
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    // A failure here is only logged; whether the store is usable is decided by the open below.
    if (!QDir().mkpath(dir))
        qCWarning(lcWebData) << "cannot create the local store folder" << dir;
    m_filePath = QDir(dir).filePath(QString::fromLatin1(StoreFileName));
    m_connectionName = claimConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(StoreDriver), m_connectionName);
    db.setDatabaseName(m_filePath);
    if (!db.open()) {
        qCWarning(lcWebData) << "cannot open the local store" << m_filePath << ":" << db.lastError().text();
        return false;
    }
    QSqlQuery create(db);
    if (!create.exec(QString::fromLatin1(CreateStatement)))
        qCWarning(lcWebData) << "cannot create the local table:" << create.lastError().text();
    return true;
}

QMap<qint64, QString> KcLocalStore::getAllLocallMsg(const QString& room) const
{
    QMap<qint64, QString> result;
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return result;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromLatin1(SelectStatement)))
        return result;
    query.addBindValue(boundText(room));
    // A single next() reads one row, so the map holds at most one entry; columns 0 and 2 are ID
    // and MSG in the order of the SELECT.
    if (query.exec() && query.next())
        result.insert(query.value(0).toLongLong(), query.value(2).toString());
    return result;
}

void KcLocalStore::deleteMsgByRoom(const QString& room)
{
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    if (!query.prepare(QString::fromLatin1(DeleteStatement)))
        return;
    query.addBindValue(boundText(room));
    query.exec();
}

bool KcLocalStore::insertMsg(qint64 id, const QString& room, const QString& msg)
{
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    if (!query.prepare(QString::fromLatin1(InsertStatement)))
        return false;
    query.addBindValue(id);
    query.addBindValue(boundText(room));
    query.addBindValue(boundText(msg));
    // The primary key makes this fail for an ID already stored, and the existing row stays as it
    // was.
    return query.exec();
}

int KcLocalStore::countMsgByRoom(const QString& room) const
{
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return 0;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromLatin1(CountStatement)))
        return 0;
    query.addBindValue(boundText(room));
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return 0;
}
