/*
 * Lists the hidraw devices and makes the loops that read them. The list comes from
 * KcHidrawLoop::listNodes() with the same two roots the loops get.
 */
#include "kchidrawinput.h"

#include "kchidrawloop.h"
#include "kcsysfshiddevice.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>

KcHidrawInput::KcHidrawInput(const QString& sysRoot, const QString& devRoot)
    : m_sysRoot(sysRoot)
    , m_devRoot(devRoot)
    , m_opener(&KcHidrawInput::openNode)
{
}

void KcHidrawInput::setNodeOpener(const NodeOpener& opener)
{
    // An empty opener brings back the default, so m_opener can be called without a check.
    m_opener = opener ? opener : NodeOpener(&KcHidrawInput::openNode);
}

bool KcHidrawInput::deviceList(QVector<KcRawHidDevice>* devices)
{
    // Devices are appended; what the caller's list already holds stays.
    for (const KcHidrawLoop::Node& node : KcHidrawLoop::listNodes(m_sysRoot, m_devRoot)) {
        KcRawHidDevice device;
        device.name = node.device.devicePath();
        device.vendorId = node.device.vendorId();
        device.productId = node.device.productId();
        device.versionNumber = node.device.versionNumber();
        device.usagePage = node.device.usagePage();
        device.usage = node.device.usage();
        devices->append(device);
    }
    return true;
}

std::unique_ptr<IKcRawInputLoop> KcHidrawInput::createLoop()
{
    return std::make_unique<KcHidrawLoop>(m_sysRoot, m_devRoot, m_opener);
}

int KcHidrawInput::openNode(const QString& nodePath)
{
    // O_NONBLOCK keeps a read on a drained node from stalling the loop; O_CLOEXEC keeps the
    // descriptor out of programs started later.
    return ::open(QFile::encodeName(nodePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
