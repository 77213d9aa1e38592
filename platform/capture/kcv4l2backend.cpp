/*
 * Finds the V4L2 cameras of a device folder and opens sessions on them. Listing and opening share
 * one probe, which opens a node and checks that it can stream video. devices() closes each node
 * again and reports a path as its id; open() takes such a path, probes it anew and hands the open
 * descriptor to the session, which then owns it. The folder override is the only shared state and
 * has its own mutex.
 */
#include "kcv4l2backend.h"

#include "kccaptureconstants.h"
#include "kccapturelog.h"
#include "kcv4l2formats.h"
#include "kcv4l2session.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace KcCapture {

namespace {

QMutex g_folderMutex;
QString g_folder;

struct Node
{
    QString path;
    QString name;
};

// Opens a node if it is a camera this layer can stream from; -1 (logged) otherwise.
int openCaptureNode(const QString& path, QString* name)
{
    struct stat st;
    // stat() follows links, so a v4l/by-id link is judged by the device it points to. Checking the
    // type first keeps ordinary files from being opened.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        qCWarning(lcKcCapture).noquote() << path << "skipped: not a video device node";
        return -1;
    }
    // Non-blocking mode lets the session's dequeue return EAGAIN instead of hanging, and O_CLOEXEC
    // keeps the descriptor out of programs that are started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcKcCapture).noquote() << path << "skipped: cannot be opened:" << std::strerror(errno)
                                         << "(is the user in the group \"video\"?)";
        return -1;
    }
    v4l2_capability caps;
    std::memset(&caps, 0, sizeof caps);
    if (ioctl(fd, VIDIOC_QUERYCAP, &caps) != 0) {
        qCWarning(lcKcCapture).noquote() << path << "skipped: not a V4L2 device:" << std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // When the driver sets V4L2_CAP_DEVICE_CAPS, the capabilities field covers the whole device
    // and device_caps just this node. Without the distinction a camera's metadata node would pass
    // for a picture source.
    const __u32 device = caps.capabilities & V4L2_CAP_DEVICE_CAPS ? caps.device_caps : caps.capabilities;
    if (!(device & V4L2_CAP_VIDEO_CAPTURE) || !(device & V4L2_CAP_STREAMING)) {
        // A camera's metadata or output node: not a picture source.
        qCDebug(lcKcCapture).noquote() << path << "skipped: no streaming video capture";
        ::close(fd);
        return -1;
    }
    // The name may fill the whole array with no terminator, hence the bounded length.
    if (name) {
        *name = QString::fromUtf8(reinterpret_cast<const char*>(caps.card),
                                  int(strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card)));
    }
    return fd;
}

QList<Node> captureNodes(const QString& folder)
{
    QList<Node> nodes;
    const QDir dir(folder);
    // Device nodes are not regular files, so QDir::System is needed to list them. Sorting by name
    // puts video10 before video2.
    const QStringList entries = dir.entryList({QStringLiteral("video*")}, QDir::Files | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        Node node {dir.filePath(entry), QString()};
        // Opened just for the probe and closed below, so a listing does not hold on to the
        // cameras.
        const int fd = openCaptureNode(node.path, &node.name);
        if (fd < 0)
            continue;
        ::close(fd);
        nodes.append(node);
    }
    return nodes;
}

// The stable name of a node: its link in v4l/by-id (the camera's USB identity), so the camera
// keeps its id when it is plugged into another port or the nodes are numbered differently.
QString stableId(const QString& folder, const QString& node)
{
    const QString target = QFileInfo(node).canonicalFilePath();
    const QDir byId(QDir(folder).filePath(QStringLiteral("v4l/by-id")));
    const QFileInfoList links = byId.entryInfoList(QDir::Files | QDir::System, QDir::Name);
    // Links are tried in name order, so a node with several links gets the same one each time.
    // With no match the node's own path serves as the id.
    for (const QFileInfo& link : links) {
        if (link.isSymLink() && link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    }
    return node;
}

} // namespace

QString KcV4l2Backend::deviceFolder()
{
    {
        // The lock covers only the copy of the override; the environment is read after it is
        // released.
        QMutexLocker lock(&g_folderMutex);
        if (!g_folder.isEmpty())
            return g_folder;
    }
    const QString fromEnvironment = qEnvironmentVariable(V4l2FolderVariable);
    return fromEnvironment.isEmpty() ? QString::fromLatin1(V4l2DefaultFolder) : fromEnvironment;
}

void KcV4l2Backend::setDeviceFolder(const QString& folder)
{
    QMutexLocker lock(&g_folderMutex);
    g_folder = folder;
}

QList<DeviceInfo> KcV4l2Backend::devices() const
{
    const QString folder = deviceFolder();
    QList<DeviceInfo> list;
    for (const Node& node : captureNodes(folder))
        list.append({stableId(folder, node.path), node.name});
    return list;
}

std::unique_ptr<IKcCaptureSession> KcV4l2Backend::open(const QString& deviceId, int* result) const
{
    // The result pointer must not be null: it is written on success and on failure.
    QString name;
    const int fd = openCaptureNode(deviceId, &name);
    if (fd < 0) {
        *result = OpenRefused;
        return nullptr;
    }
    const QList<Capability> capabilities = KcV4l2Formats::capabilities(fd);
    *result = Ok;
    // The session takes over the descriptor and closes it in its destructor, so it must not be
    // closed here.
    return std::make_unique<KcV4l2Session>(fd, deviceId, name, capabilities);
}

} // namespace KcCapture
