/*
 * Gathers one HID device's identity from its resolved folder, its uevent, its report descriptor
 * and a bcdDevice file further up the tree. read() has to succeed first; the name methods then
 * build their texts from the stored fields on each call.
 */
#include "kcsysfshiddevice.h"

#include "kchidreportdescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKcSysfsHid, "kc.deviceprops")

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Four digits is the least width: 0x3C gives "003C", while a value above 0xFFFF keeps all its
// digits.
QString hex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

bool KcSysfsHidDevice::read(const QString& sysRoot, const QString& deviceDir)
{
    // Reached through links (class/hidraw/hidrawN/device): the device's own folder names it.
    const QString canonical = QFileInfo(deviceDir).canonicalFilePath();
    m_sysName = QFileInfo(canonical).fileName();
    const QString canonicalRoot = QFileInfo(sysRoot).canonicalFilePath();
    m_pdoName = canonical.startsWith(canonicalRoot) ? canonical.mid(canonicalRoot.size()) : canonical;

    bool haveId = false;
    const QList<QByteArray> lines = readFile(deviceDir + QStringLiteral("/uevent")).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("HID_ID=")) {
            // The value is bus:vendor:product in hex, so 0003:00001A2B:0000003C gives vendor
            // 0x1A2B and product 0x3C.
            const QList<QByteArray> parts = line.mid(7).split(':');
            bool okVendor = false;
            bool okProduct = false;
            if (parts.size() == 3) {
                m_vendorId = parts.at(1).toUInt(&okVendor, 16);
                m_productId = parts.at(2).toUInt(&okProduct, 16);
            }
            // With any other number of parts both flags stay false, and the device is refused
            // below.
            haveId = okVendor && okProduct;
        } else if (line.startsWith("HID_NAME=")) {
            m_name = QString::fromUtf8(line.mid(9));
        }
    }
    if (!haveId) {
        qCWarning(lcKcSysfsHid) << "HID device without a usable HID_ID, skipped:" << deviceDir;
        return false;
    }
    // A device with no readable usage is kept, with page and usage 0. The reset is needed because
    // firstUsage() leaves its outputs alone on failure, so values of an earlier read would remain.
    if (!KcHidReportDescriptor::firstUsage(readFile(deviceDir + QStringLiteral("/report_descriptor")), &m_usagePage,
                                           &m_usage)) {
        m_usagePage = 0;
        m_usage = 0;
    }
    // The release number is the USB device's, a few folders above the HID device.
    m_versionNumber = 0;
    QDir dir(canonical);
    // Climbs from the parent folder and stops at the sysfs root, judged by path length. The
    // nearest bcdDevice wins; with none, the version stays 0.
    while (dir.cdUp() && dir.absolutePath().size() > canonicalRoot.size()) {
        const QByteArray bcd = readFile(dir.absoluteFilePath(QStringLiteral("bcdDevice"))).trimmed();
        if (!bcd.isEmpty()) {
            m_versionNumber = bcd.toUInt(nullptr, 16);
            break;
        }
    }
    return true;
}

QString KcSysfsHidDevice::vidPid() const
{
    return QStringLiteral("VID_%1&PID_%2").arg(hex4(m_vendorId), hex4(m_productId));
}

QString KcSysfsHidDevice::instance() const
{
    QString text = m_sysName;
    // Turns 0003:1A2B:003C.0005 into 0003&1A2B&003C&0005.
    text.replace(QLatin1Char(':'), QLatin1Char('&')).replace(QLatin1Char('.'), QLatin1Char('&'));
    return text;
}

QString KcSysfsHidDevice::devicePath() const
{
    // The instance is lower case here but upper case in instanceId(), so matching the two must
    // ignore case.
    return QStringLiteral("\\\\?\\HID#%1#%2#%3").arg(vidPid(), instance().toLower(), HidClassGuid);
}

QString KcSysfsHidDevice::instanceId() const
{
    return QStringLiteral("HID\\%1\\%2").arg(vidPid(), instance().toUpper());
}

QString KcSysfsHidDevice::hardwareId() const
{
    return QStringLiteral("HID\\%1&REV_%2").arg(vidPid(), hex4(m_versionNumber));
}
