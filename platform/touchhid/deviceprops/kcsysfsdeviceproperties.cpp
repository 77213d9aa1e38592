/*
 * Builds device records from the sysfs tree under m_sysRoot. presentDevices() picks the buses, and
 * each helper appends its records to the same list in folder-name order, HID devices before USB
 * ones. An enumerator that is neither empty nor HID gives an empty list.
 */
#include "kcsysfsdeviceproperties.h"

#include "kcsysfshiddevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A file that cannot be opened gives the same empty text as an empty one, which callers use as the
// sign of a missing property.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Pads to four upper-case digits: "3c" becomes "003C". Text that is not hex, or is empty, parses
// as 0 and gives "0000".
QString hex4(const QString& text)
{
    return QStringLiteral("%1").arg(text.toUInt(nullptr, 16), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

KcSysfsDeviceProperties::KcSysfsDeviceProperties(const QString& sysRoot)
    : m_sysRoot(sysRoot)
{
}

QVector<KcDevicePropertyRecord> KcSysfsDeviceProperties::presentDevices(const QString& enumerator)
{
    QVector<KcDevicePropertyRecord> records;
    if (enumerator.isEmpty() || enumerator.compare(HidEnumerator, Qt::CaseInsensitive) == 0)
        appendHidDevices(&records);
    if (enumerator.isEmpty())
        appendUsbDevices(&records);
    return records;
}

void KcSysfsDeviceProperties::appendHidDevices(QVector<KcDevicePropertyRecord>* records) const
{
    const QDir dir(m_sysRoot + QStringLiteral("/bus/hid/devices"));
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        KcSysfsHidDevice device;
        // A device without a usable HID_ID is left out; the others still follow.
        if (!device.read(m_sysRoot, dir.absoluteFilePath(entry)))
            continue;
        KcDevicePropertyRecord record;
        record.pdoName = device.pdoName();
        record.hardwareId = device.hardwareId();
        record.description = device.name();
        record.instanceId = device.instanceId();
        records->append(record);
    }
}

void KcSysfsDeviceProperties::appendUsbDevices(QVector<KcDevicePropertyRecord>* records) const
{
    // The bus folder holds links, so root and device are both resolved before the prefix is cut:
    // /sys/devices/x becomes /devices/x.
    const QString canonicalRoot = QFileInfo(m_sysRoot).canonicalFilePath();
    const QDir dir(m_sysRoot + QStringLiteral("/bus/usb/devices"));
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.absoluteFilePath(entry);
        const QString vendor = readText(path + QStringLiteral("/idVendor"));
        const QString product = readText(path + QStringLiteral("/idProduct"));
        if (vendor.isEmpty() || product.isEmpty())
            continue; // an interface, not a device
        const QString vidPid = QStringLiteral("VID_%1&PID_%2").arg(hex4(vendor), hex4(product));
        QString serial = readText(path + QStringLiteral("/serial"));
        // The folder name stands in for a missing serial, so two devices of the same model still
        // get different instance ids.
        if (serial.isEmpty())
            serial = entry;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        KcDevicePropertyRecord record;
        record.pdoName = canonical.startsWith(canonicalRoot) ? canonical.mid(canonicalRoot.size()) : canonical;
        // Vendor 1a2b, product 003c and release 0100 give USB\VID_1A2B&PID_003C&REV_0100.
        record.hardwareId =
            QStringLiteral("USB\\%1&REV_%2").arg(vidPid, hex4(readText(path + QStringLiteral("/bcdDevice"))));
        record.description = readText(path + QStringLiteral("/product"));
        // Both arguments are filled in one pass, so a "%1" inside the serial text stays as it is.
        record.instanceId = QStringLiteral("USB\\%1\\%2").arg(vidPid, serial.toUpper());
        records->append(record);
    }
}
