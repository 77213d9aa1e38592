/*
 * Turns kernel uevents into deviceChanged signals. A successful start binds a netlink socket and
 * attaches a notifier, which calls sltReadSocket from the event loop of this object's thread. That
 * slot drains the socket and hands each accepted message to feedUevent, which checks size and form
 * itself, keeps no state between messages and so also works without a socket.
 */
#include "kcusbdevicewatcher.h"

#include "kcoslog.h"

#include <QByteArrayList>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The kernel sends its uevents to multicast group 1; udev re-broadcasts them on group 2 with
// its own "libudev" header.
constexpr unsigned KernelUeventGroup = 1;
constexpr int MaxUeventSize = 8192;
constexpr char LibudevPrefix[] = "libudev";
constexpr char UsbSubsystem[] = "usb";
constexpr char UsbDeviceType[] = "usb_device";
constexpr char AddAction[] = "add";
constexpr char RemoveAction[] = "remove";
} // namespace

KcUsbDeviceWatcher::KcUsbDeviceWatcher(QObject* parent)
    : QObject(parent)
{
}

KcUsbDeviceWatcher::~KcUsbDeviceWatcher()
{
    // The notifier goes before the descriptor is closed; left to the QObject base destructor, it
    // would still be watching a closed descriptor.
    delete m_notifier;
    if (m_socket >= 0)
        ::close(m_socket);
}

bool KcUsbDeviceWatcher::start()
{
    if (m_socket >= 0)
        return true;
    // Non-blocking mode is what ends the read loop, with EAGAIN once the queue is empty; otherwise
    // the event loop would hang in recvfrom.
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) {
        const int error = errno;
        qCWarning(lcKcOs).noquote() << "usb devices: no uevent socket:" << std::strerror(error);
        return false;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = KernelUeventGroup;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Kept before logging and close, either of which may overwrite errno.
        const int error = errno;
        qCWarning(lcKcOs).noquote() << "usb devices: the uevent socket was refused:" << std::strerror(error);
        ::close(fd);
        return false;
    }
    // Stored only after bind succeeds, so a failed start leaves -1 and can be tried again.
    m_socket = fd;
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &KcUsbDeviceWatcher::sltReadSocket);
    return true;
}

void KcUsbDeviceWatcher::sltReadSocket()
{
    // One more byte than the largest message accepted, so an oversized one shows as such.
    QByteArray buffer(MaxUeventSize + 1, Qt::Uninitialized);
    for (;;) {
        sockaddr_nl sender{};
        // recvfrom overwrites this with the sender's actual address length, so it is set afresh
        // for each message.
        socklen_t senderSize = sizeof(sender);
        // MSG_TRUNC makes the call return the message's full length even when the buffer holds
        // less: a 10000-byte message returns 10000 and is dropped below rather than parsed cut
        // short.
        const ssize_t size = ::recvfrom(m_socket, buffer.data(), size_t(buffer.size()), MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&sender), &senderSize);
        if (size < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error != EAGAIN && error != EWOULDBLOCK)
                qCDebug(lcKcOs).noquote() << "usb devices: uevent read failed:" << std::strerror(error);
            return;
        }
        // Anyone on the machine may send to the group; only the kernel's messages count.
        if (senderSize != sizeof(sender) || sender.nl_family != AF_NETLINK || sender.nl_pid != 0) {
            qCDebug(lcKcOs) << "usb devices: a uevent not from the kernel is ignored";
            continue;
        }
        if (size > MaxUeventSize) {
            qCDebug(lcKcOs) << "usb devices: an oversized uevent is ignored";
            continue;
        }
        feedUevent(QByteArray(buffer.constData(), int(size)));
    }
}

void KcUsbDeviceWatcher::feedUevent(const QByteArray& message)
{
    if (message.isEmpty() || message.size() > MaxUeventSize) {
        qCDebug(lcKcOs) << "usb devices: an empty or oversized uevent is ignored";
        return;
    }
    if (message.startsWith(LibudevPrefix)) {
        qCDebug(lcKcOs) << "usb devices: a udev message is ignored";
        return;
    }
    const QByteArrayList fields = message.split('\0');
    QByteArray action;
    QByteArray devPath;
    QByteArray subsystem;
    QByteArray devType;
    // Field 0 is the "ACTION@devpath" header. The closing NUL leaves an empty last field, which
    // the test for "=" skips.
    for (int i = 1; i < fields.size(); ++i) {
        const QByteArray& field = fields.at(i);
        const int equals = field.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = field.left(equals);
        // Only the first "=" splits, so a value may contain more of them.
        const QByteArray value = field.mid(equals + 1);
        if (key == "ACTION")
            action = value;
        else if (key == "DEVPATH")
            devPath = value;
        else if (key == "SUBSYSTEM")
            subsystem = value;
        else if (key == "DEVTYPE")
            devType = value;
    }
    // Returns without a log line, since uevents of other subsystems and of USB interfaces arrive
    // here as a matter of course.
    if (subsystem != UsbSubsystem || devType != UsbDeviceType)
        return;
    // The kernel's header repeats action and path; a message where they disagree is not its.
    if (action.isEmpty() || devPath.isEmpty() || fields.first() != action + '@' + devPath) {
        qCDebug(lcKcOs) << "usb devices: a malformed usb uevent is ignored";
        return;
    }
    // Other actions on a USB device, such as "bind" or "change", end without a signal.
    int state = 0;
    if (action == AddAction)
        state = kDeviceArrival;
    else if (action == RemoveAction)
        state = kDeviceRemoveComplete;
    else
        return;
    emit deviceChanged(QString::fromUtf8(devPath), state);
}
