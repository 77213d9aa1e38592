/*
 * Keeps each user's salted password hash in a text file that is read afresh on every call, so no
 * parsed copy can go stale between calls. A check reads the lines, finds the user's first line and
 * derives the hash again from the salt and iteration count stored there. A change reads the same
 * lines, swaps in a newly salted entry and writes the whole list back. As that is a read followed
 * by a write, callers must serialize changes, as KcBrokerAccounts does with its mutex.
 */
#include "kcbrokerpasswordfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

// What mosquitto_passwd 2.0 writes.
constexpr char HashPrefix[] = "$7$";
// Stored in each entry, so a change here affects new entries only; matches() uses the count it
// reads back.
constexpr int Iterations = 101;
constexpr int SaltBytes = 12;
// Both the length derived and the length matches() demands, so changing it makes existing entries
// fail the check.
constexpr int HashBytes = 64;
// Iteration counts read back are bounded, so a doctored file cannot stall a request.
constexpr int MaxIterations = 1000000;

// The password is hashed as UTF-8, the same bytes KcBrokerProbe sends when it signs in.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha512, password.toUtf8(), salt, iterations,
                                              HashBytes);
}

} // namespace

KcBrokerPasswordFile::KcBrokerPasswordFile(const QString& path)
    : m_path(path)
{
}

bool KcBrokerPasswordFile::isValidUser(const QString& user)
{
    return !user.isEmpty() && !user.contains(QLatin1Char(':')) && !user.contains(QLatin1Char('\n'))
           && !user.contains(QLatin1Char('\r')) && !user.contains(QChar(0));
}

QByteArray KcBrokerPasswordFile::hashEntry(const QString& password)
{
    // Uninitialized is fine because the loop fills all 12 bytes, each from 0 to 255, from the
    // system's random generator.
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    for (char& byte : salt)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QByteArray(HashPrefix) + QByteArray::number(Iterations) + '$' + salt.toBase64() + '$'
           + derive(password, salt, Iterations).toBase64();
}

bool KcBrokerPasswordFile::matches(const QByteArray& entry, const QString& password)
{
    if (!entry.startsWith(HashPrefix))
        return false;
    // sizeof counts the terminating zero, hence the minus 1: "$7$101$salt$hash" loses three
    // characters and splits into "101", "salt" and "hash". Base64 has no "$", so a well-formed
    // entry gives exactly three parts.
    const QList<QByteArray> parts = entry.mid(int(sizeof(HashPrefix)) - 1).split('$');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts.at(0).toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(1));
    const QByteArray hash = QByteArray::fromBase64(parts.at(2));
    // The length check also keeps hash.at(i) in range in the comparison below.
    if (salt.isEmpty() || hash.size() != HashBytes)
        return false;
    const QByteArray derived = derive(password, salt, iterations);
    // Compared in constant time, as the broker does.
    int difference = 0;
    for (int i = 0; i < HashBytes; ++i)
        difference |= derived.at(i) ^ hash.at(i);
    return difference == 0;
}

QByteArray KcBrokerPasswordFile::userOf(const QByteArray& line)
{
    // The first colon ends the name. A line without one yields an empty name, which no valid user
    // has, so setPassword() leaves such a line alone.
    const int colon = line.indexOf(':');
    return colon < 0 ? QByteArray() : line.left(colon);
}

bool KcBrokerPasswordFile::readLines(QList<QByteArray>* lines, QString* error) const
{
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the broker password file %1: %2").arg(m_path, file.errorString());
        return false;
    }
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines->append(line);
    }
    // Splitting "a:x\n" gives "a:x" and an empty piece; dropping trailing empties keeps that piece
    // out of the list.
    while (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

bool KcBrokerPasswordFile::holds(const QString& user, const QString& password) const
{
    QList<QByteArray> lines;
    QString error;
    if (!readLines(&lines, &error))
        return false;
    const QByteArray name = user.toUtf8();
    for (const QByteArray& line : qAsConst(lines)) {
        // The first line of the user decides, even if a later duplicate would match; the 1 skips
        // the colon.
        if (userOf(line) == name)
            return matches(line.mid(name.size() + 1), password);
    }
    return false;
}

bool KcBrokerPasswordFile::setPassword(const QString& user, const QString& password, QString* error)
{
    // Must come before the lines are touched: a line break or colon in the name would forge other
    // entries, and an empty name would equal userOf() of every line without a colon.
    if (!isValidUser(user)) {
        *error = QStringLiteral("a broker user name must be non-empty, without \":\" or line breaks");
        return false;
    }
    QList<QByteArray> lines;
    if (!readLines(&lines, error))
        return false;
    const QByteArray name = user.toUtf8();
    const QByteArray entry = name + ':' + hashEntry(password);
    bool replaced = false;
    for (QByteArray& line : lines) {
        if (userOf(line) != name)
            continue;
        if (!replaced)
            line = entry;
        else
            line.clear(); // a second line of the user would shadow nothing; drop it
        replaced = true;
    }
    // Removes the duplicates cleared above, along with blank lines that were already in the file.
    lines.removeAll(QByteArray());
    if (!replaced)
        lines.append(entry);

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the broker password file %1: %2").arg(m_path, file.errorString());
        return false;
    }
    // Set before commit(), so the permissions are on the temporary file before it takes the final
    // name.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QByteArray& line : qAsConst(lines))
        file.write(line + '\n');
    // QSaveFile remembers a failed write and makes commit() fail, so the writes above need no
    // check of their own; the old file then stays in place.
    if (!file.commit()) {
        *error = QStringLiteral("cannot write the broker password file %1: %2").arg(m_path, file.errorString());
        return false;
    }
    return true;
}
