#pragma once

#include <QByteArray>
#include <QString>

// The MQTT broker's password file in mosquitto 2.0's format: one "user:$7$<iterations>$<salt>$<hash>"
// line per user, the hash PBKDF2-SHA512 of the password over the decoded salt. Lines of users this
// service does not manage (the service accounts) are kept as they are. Not thread-safe.
class KcBrokerPasswordFile
{
public:
    explicit KcBrokerPasswordFile(const QString& path);

    QString path() const { return m_path; }

    // A user name the file can hold: non-empty UTF-8 without ":" or line breaks.
    static bool isValidUser(const QString& user);
    // The hash part of a line for password, with a new random salt.
    static QByteArray hashEntry(const QString& password);
    // Whether the hash part of a line is password's; false for a format other than "$7$".
    static bool matches(const QByteArray& entry, const QString& password);

    // True when the file holds user with this password. A missing file holds nobody.
    bool holds(const QString& user, const QString& password) const;
    // Makes password the user's, replacing an older line of the user; the file is replaced in one
    // step (never seen half written) and readable by its owner only. False with error on failure.
    bool setPassword(const QString& user, const QString& password, QString* error);

private:
    // The file's lines, without their line ends; empty when it does not exist.
    bool readLines(QList<QByteArray>* lines, QString* error) const;
    static QByteArray userOf(const QByteArray& line);

    QString m_path;
};
