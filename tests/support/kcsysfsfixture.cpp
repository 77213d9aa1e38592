/*
 * Builds a small copy of the kernel's device tree with plain folders, files and symbolic links.
 * The constructor makes the empty bus, class and dev folders; each added device then gets its
 * attribute files under sys/devices and is linked from the bus and class folders. A counter gives
 * each device its own USB name, so several can stand side by side.
 */
#include "kcsysfsfixture.h"

#include <QDir>
#include <QFile>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

KcSysfsFixture::KcSysfsFixture()
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("sys/bus/hid/devices"));
    root.mkpath(QStringLiteral("sys/bus/usb/devices"));
    root.mkpath(QStringLiteral("sys/class/hidraw"));
    root.mkpath(QStringLiteral("dev"));
}

bool KcSysfsFixture::isValid() const
{
    return m_dir.isValid();
}

QString KcSysfsFixture::sysRoot() const
{
    return m_dir.path() + QStringLiteral("/sys");
}

QString KcSysfsFixture::devRoot() const
{
    return m_dir.path() + QStringLiteral("/dev");
}

QString KcSysfsFixture::addHidDevice(const QString& sysName, quint32 vendorId, quint32 productId, quint32 bcdDevice,
                                     const QString& name, const QByteArray& reportDescriptor, int hidrawIndex)
{
    // Raised first, so the first device is "1-1", with interface "1-1:1.0" and serial "sn1".
    ++m_usbDevices;
    const QString usbDevice = QStringLiteral("%1/devices/pci0000:00/usb1/1-%2").arg(sysRoot()).arg(m_usbDevices);
    const QString hidDevice = QStringLiteral("%1/1-%2:1.0/%3").arg(usbDevice).arg(m_usbDevices).arg(sysName);
    const QString hidraw = QStringLiteral("hidraw%1").arg(hidrawIndex);
    // One call makes the whole chain from the USB device down to the hidraw folder, so the files
    // written below find their folders.
    QDir().mkpath(hidDevice + QStringLiteral("/hidraw/") + hidraw);
    // Four lower-case hex digits and a line end, as in sysfs: 0xC4 becomes "00c4".
    writeFile(usbDevice + QStringLiteral("/bcdDevice"), QByteArray::number(bcdDevice, 16).rightJustified(4, '0') + '\n');
    writeFile(usbDevice + QStringLiteral("/idVendor"), QByteArray::number(vendorId, 16).rightJustified(4, '0') + '\n');
    writeFile(usbDevice + QStringLiteral("/idProduct"), QByteArray::number(productId, 16).rightJustified(4, '0') + '\n');
    writeFile(usbDevice + QStringLiteral("/product"), name.toUtf8() + '\n');
    writeFile(usbDevice + QStringLiteral("/serial"), QStringLiteral("sn%1\n").arg(m_usbDevices).toUtf8());
    const QString usbName = QStringLiteral("1-%1").arg(m_usbDevices);
    // QFile::link takes the existing target first and the name of the new link second.
    QFile::link(usbDevice, sysRoot() + QStringLiteral("/bus/usb/devices/") + usbName);
    QFile::link(QStringLiteral("%1/%2:1.0").arg(usbDevice, usbName),
                sysRoot() + QStringLiteral("/bus/usb/devices/") + usbName + QStringLiteral(":1.0"));
    // Unlike the USB attributes, the ids here have eight upper-case digits: 0x1A2B and 0xC4 give
    // "0003:00001A2B:000000C4".
    const QString hidId = QStringLiteral("0003:%1:%2")
                              .arg(vendorId, 8, 16, QLatin1Char('0'))
                              .arg(productId, 8, 16, QLatin1Char('0'))
                              .toUpper();
    const QByteArray uevent =
        QStringLiteral("DRIVER=hid-multitouch\nHID_ID=%1\nHID_NAME=%2\n").arg(hidId, name).toUtf8();
    writeFile(hidDevice + QStringLiteral("/uevent"), uevent);
    writeFile(hidDevice + QStringLiteral("/report_descriptor"), reportDescriptor);
    QFile::link(hidDevice, sysRoot() + QStringLiteral("/bus/hid/devices/") + sysName);
    QDir().mkpath(sysRoot() + QStringLiteral("/class/hidraw/") + hidraw);
    // From the hidraw name, "device" leads back to the HID device's uevent and report descriptor.
    QFile::link(hidDevice, sysRoot() + QStringLiteral("/class/hidraw/") + hidraw + QStringLiteral("/device"));
    return devRoot() + QLatin1Char('/') + hidraw;
}

QByteArray KcSysfsFixture::touchScreenDescriptor()
{
    // Usage Page (Digitizer), Usage (Touch Screen), Collection (Application), Report ID 1, ...
    return QByteArray::fromHex("050d0904a10185010922a102094215002501750195018102c0c0");
}
