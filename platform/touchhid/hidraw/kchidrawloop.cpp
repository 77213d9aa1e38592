/*
 * Reads reports from the hidraw nodes whose usage is registered. Registrations only change a set
 * under the mutex and write to an eventfd; run() then wakes from poll(), brings the open nodes in
 * line with the set and polls again. m_open is used without the lock, so it belongs to the thread
 * in run(). create() must succeed first, as run() returns at once without the eventfd.
 */
#include "kchidrawloop.h"

#include <QDir>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

Q_LOGGING_CATEGORY(lcKcHidraw, "kc.hidraw")

namespace {

// Larger than any HID report a full-speed or high-speed device sends.
constexpr int MaxReportBytes = 4096;

} // namespace

KcHidrawLoop::KcHidrawLoop(const QString& sysRoot, const QString& devRoot,
                           const std::function<int(const QString&)>& opener)
    : m_sysRoot(sysRoot)
    , m_devRoot(devRoot)
    , m_opener(opener)
{
}

KcHidrawLoop::~KcHidrawLoop()
{
    closeAll();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

QVector<KcHidrawLoop::Node> KcHidrawLoop::listNodes(const QString& sysRoot, const QString& devRoot)
{
    QVector<Node> nodes;
    const QDir dir(sysRoot + QStringLiteral("/class/hidraw"));
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        Node node;
        // The "device" link leads to the HID device's folder, which read() resolves.
        if (!node.device.read(sysRoot, dir.absoluteFilePath(entry) + QStringLiteral("/device")))
            continue;
        node.path = devRoot + QLatin1Char('/') + entry;
        nodes.append(node);
    }
    return nodes;
}

bool KcHidrawLoop::create()
{
    // A second call keeps the descriptor already made.
    if (m_wakeFd < 0)
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        qCWarning(lcKcHidraw) << "eventfd failed:" << strerror(errno);
    return m_wakeFd >= 0;
}

bool KcHidrawLoop::registerDevices(const QVector<UsagePair>& pairs, bool sink)
{
    if (pairs.isEmpty())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const UsagePair& pair : pairs) {
            if (sink)
                m_registered.insert(pair);
            else
                m_registered.remove(pair);
        }
        // Set even when the set stays the same, so registering a pair again makes the loop look
        // for newly attached nodes.
        m_changed = true;
    }
    // Called after the lock is released, so the woken loop need not wait for it.
    wake();
    return true;
}

bool KcHidrawLoop::registerDevice(quint16 usagePage, quint16 usage, bool on)
{
    return registerDevices({UsagePair(usagePage, usage)}, on);
}

void KcHidrawLoop::postQuit()
{
    // The flag goes up before the wake, so the woken loop sees it. run() does not clear it, which
    // is why a quit posted early still ends it.
    m_quit = true;
    wake();
}

void KcHidrawLoop::wake()
{
    // Before create() there is nothing to wake; run() finds the change by m_changed on its first
    // pass.
    if (m_wakeFd < 0)
        return;
    const quint64 one = 1;
    // EAGAIN means the counter is full, hence not zero, so the loop wakes anyway.
    if (::write(m_wakeFd, &one, sizeof one) < 0 && errno != EAGAIN)
        qCWarning(lcKcHidraw) << "waking the loop failed:" << strerror(errno);
}

void KcHidrawLoop::reopenNodes()
{
    QSet<UsagePair> registered;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        registered = m_registered;
        // Cleared under the same lock as the copy: a registration that comes later sets it again
        // and gets its own pass.
        m_changed = false;
    }
    QSet<QString> wanted;
    for (const Node& node : listNodes(m_sysRoot, m_devRoot)) {
        if (!registered.contains(UsagePair(node.device.usagePage(), node.device.usage())))
            continue;
        // Marked before the open check, so a node already open survives the clean-up below and is
        // not opened twice.
        wanted.insert(node.path);
        if (m_open.contains(node.path))
            continue;
        const int fd = m_opener(node.path);
        if (fd < 0) {
            qCWarning(lcKcHidraw) << "cannot open" << node.path << ":" << strerror(errno);
            continue;
        }
        m_open.insert(node.path, fd);
    }
    // Closes nodes whose usage was removed or that sysfs no longer lists.
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        ::close(it.value());
        it = m_open.erase(it);
    }
}

void KcHidrawLoop::closeAll()
{
    for (int fd : qAsConst(m_open))
        ::close(fd);
    m_open.clear();
}

void KcHidrawLoop::run(const InputHandler& onInput)
{
    if (m_wakeFd < 0)
        return;
    QByteArray report(MaxReportBytes, Qt::Uninitialized);
    while (!m_quit) {
        bool changed;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            changed = m_changed;
        }
        if (changed)
            reopenNodes();
        std::vector<pollfd> fds;
        std::vector<QString> paths;
        // The wake descriptor takes index 0, with an empty path beside it to keep both lists in
        // step; nodes start at 1.
        fds.push_back({m_wakeFd, POLLIN, 0});
        paths.emplace_back();
        for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
            fds.push_back({it.value(), POLLIN, 0});
            paths.push_back(it.key());
        }
        // There is no timeout. A registration made after the flag was read still ends the wait,
        // since the eventfd stays readable until drained.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            qCWarning(lcKcHidraw) << "poll failed:" << strerror(errno);
            break;
        }
        if (fds[0].revents & POLLIN) {
            quint64 count;
            // The first read resets the counter and the next fails with EAGAIN, ending the loop.
            // Undrained, it would make each poll() return at once.
            while (::read(m_wakeFd, &count, sizeof count) > 0) {
            }
        }
        for (size_t i = 1; i < fds.size() && !m_quit; ++i) {
            if (!fds[i].revents)
                continue;
            // A hang-up or error without input counts as 0 bytes and so falls through to the
            // closing branch.
            const ssize_t n = (fds[i].revents & POLLIN) ? ::read(fds[i].fd, report.data(), report.size()) : 0;
            if (n > 0) {
                // One hidraw read gives one report, so the count is 1 and the size is the bytes
                // read.
                onInput(report.left(int(n)), 1, int(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // The device went away: stop reading it until the registration changes.
            qCInfo(lcKcHidraw) << "node closed:" << paths[i];
            ::close(fds[i].fd);
            // Only m_open shrinks; fds and paths are this pass's own copies, so the indexes stay
            // valid.
            m_open.remove(paths[i]);
        }
    }
    // Reached after a quit or a failed poll(); the wake descriptor stays open until the
    // destructor.
    closeAll();
}
