/*
 * Holds two independent tables, faults and canned replies, keyed by endpoint. A test arms an entry
 * with a count; each take call then uses up one, and the entry disappears after the last. One
 * mutex guards both tables, so concurrent requests cannot use the same count twice.
 */
#include "kcfaultinjector.h"

#include <QMutexLocker>

namespace {

constexpr char AnyEndpoint[] = "*";

} // namespace

void KcFaultInjector::set(const QString& endpoint, const Fault& fault, int count)
{
    QMutexLocker locker(&m_mutex);
    if (fault.kind == Kind::None || count == 0) {
        m_armed.remove(endpoint);
        return;
    }
    // Replaces what was armed for this endpoint, its remaining count included. All negative counts
    // become -1, which take() does not count down.
    m_armed.insert(endpoint, Armed{fault, count < 0 ? -1 : count});
}

void KcFaultInjector::clear()
{
    QMutexLocker locker(&m_mutex);
    m_armed.clear();
    m_replies.clear();
}

KcFaultInjector::Fault KcFaultInjector::take(const QString& endpoint)
{
    QMutexLocker locker(&m_mutex);
    // The endpoint's own entry goes before "*", and only the one used is counted off.
    for (const QString& key : {endpoint, QString::fromLatin1(AnyEndpoint)}) {
        auto it = m_armed.find(key);
        if (it == m_armed.end())
            continue;
        const Fault fault = it->fault;
        // With a count of 2 the first call leaves 1 and the second reaches 0 and erases. The fault
        // was copied beforehand because erasing invalidates the iterator.
        if (it->remaining > 0 && --it->remaining == 0)
            m_armed.erase(it);
        return fault;
    }
    return Fault();
}

bool KcFaultInjector::parseKind(const QString& text, Kind* kind)
{
    static const QHash<QString, Kind> kinds{
            {QStringLiteral("none"), Kind::None},       {QStringLiteral("delay"), Kind::Delay},
            {QStringLiteral("error"), Kind::ServerError}, {QStringLiteral("garbage"), Kind::Garbage},
            {QStringLiteral("refuse"), Kind::Refuse},
    };
    // Case and surrounding blanks do not matter; for an unknown word *kind stays unchanged.
    const auto found = kinds.constFind(text.trimmed().toLower());
    if (found == kinds.constEnd())
        return false;
    *kind = *found;
    return true;
}

void KcFaultInjector::setReply(const QString& endpoint, const QJsonObject& body, int count)
{
    QMutexLocker locker(&m_mutex);
    if (count == 0) {
        m_replies.remove(endpoint);
        return;
    }
    m_replies.insert(endpoint, ArmedReply{body, count < 0 ? -1 : count});
}

std::optional<QJsonObject> KcFaultInjector::takeReply(const QString& endpoint)
{
    QMutexLocker locker(&m_mutex);
    // Unlike take(), this looks up the exact endpoint only, so a reply armed under "*" does not
    // stand in for the others.
    auto it = m_replies.find(endpoint);
    if (it == m_replies.end())
        return std::nullopt;
    const QJsonObject body = it->body;
    if (it->remaining > 0 && --it->remaining == 0)
        m_replies.erase(it);
    return body;
}
