#include "kcdeviceinforecord.h"

#include "kcdiscoveryconstants.h"

#include <QStringList>

namespace {

// Text that is no number reads 0, as the peers of this protocol expect.
int toIntOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

bool DeviceInfoRecord::operator==(const DeviceInfoRecord& other) const
{
    return version == other.version && intField == other.intField && ip == other.ip
           && port == other.port && type == other.type && serviceContent == other.serviceContent
           && spareInt == other.spareInt && devInfo == other.devInfo && valid == other.valid;
}

QByteArray serializeDeviceInfo(const DeviceInfoRecord& record)
{
    const QChar sep = QLatin1Char(KcDiscovery::FieldSeparator);
    QString text = QLatin1String(KcDiscovery::DatagramTag);
    // 'g' with 6 digits is the shortest of fixed and exponent form, as printf's %g writes it.
    text += sep + QString::number(record.version, 'g', 6);
    text += sep + QString::number(record.intField);
    text += sep + record.ip;
    text += sep + QString::number(record.port);
    text += sep + QString::number(record.type);
    text += sep + QString::number(record.serviceContent);
    text += sep + QString::number(record.spareInt);
    text += sep + record.devInfo;
    text += sep;
    return text.toUtf8();
}

DeviceInfoRecord parseDeviceInfo(const QByteArray& datagram)
{
    const QStringList parts = QString::fromUtf8(datagram).split(
        QLatin1Char(KcDiscovery::FieldSeparator), Qt::SkipEmptyParts);
    DeviceInfoRecord record;
    if (parts.size() < KcDiscovery::MinimumParts)
        return record;

    bool ok = false;
    const double version = parts.at(1).toDouble(&ok);
    record.version = ok ? version : 0.0;
    record.intField = toIntOrZero(parts.at(2));
    record.ip = parts.at(3);
    record.port = toIntOrZero(parts.at(4));
    record.type = toIntOrZero(parts.at(5));
    record.serviceContent = toIntOrZero(parts.at(6));
    record.spareInt = toIntOrZero(parts.at(7));
    // Colons inside devInfo were separators to the splitter: the pieces are joined back without them.
    record.devInfo = parts.mid(KcDiscovery::MinimumParts).join(QString());
    record.valid = true;
    return record;
}
