#pragma once

#include "kcwebdatacommunite_global.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>

// The relay's local SQLite table of whiteboard messages, "Webdata" (ID, ROOM, MSG) in
// "WEBBoard.db", on a connection of the thread that opened it. The room id only ever travels as a
// bound parameter, never as part of a statement.
class KCWEBDATACOMMUNITE_EXPORT KcLocalStore
{
public:
    KcLocalStore() = default;
    // Closes and removes its connection.
    ~KcLocalStore();
    KcLocalStore(const KcLocalStore&) = delete;
    KcLocalStore& operator=(const KcLocalStore&) = delete;

    // Opens "WEBBoard.db" in the folder (created when missing; empty: defaultFolder()) and
    // creates the table when it is not there. The first store of a process uses the connection
    // "zqt", later ones "zqt-2", "zqt-3", ... False when the database did not open.
    bool openLocalStore(const QString& folder = QString());
    // The classroom's own store folder: VaronClass/WebBoard under the program-data root.
    static QString defaultFolder();
    bool isOpen() const;
    QString filePath() const { return m_filePath; }
    QString connectionName() const { return m_connectionName; }

    // The first row of the room as ID -> MSG; empty when there is none or the query fails.
    QMap<qint64, QString> getAllLocallMsg(const QString& room) const;
    // Deletes every row of the room.
    void deleteMsgByRoom(const QString& room);
    // Adds one row; false when the number is taken or the query fails.
    bool insertMsg(qint64 id, const QString& room, const QString& msg);
    // Rows of the room.
    int countMsgByRoom(const QString& room) const;

private:
    QSqlDatabase database() const;

    QString m_connectionName;
    QString m_filePath;
};
