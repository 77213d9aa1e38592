/*
 * Builds the relay's settings from an INI file. load() starts from a struct holding the defaults
 * and overwrites a field only when the file has a usable value for it, so one bad entry does not
 * spoil the others. The helpers readInt and readText work on the field in place, which is why the
 * field must hold its default before they are called. Checks that involve two settings come after
 * both were read.
 */
#include "kcwebdatasettings.h"

#include "kcwebdatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

using namespace KcWebDataConstants;

namespace {

// QSettings reads an unquoted value with commas as a list; the relay's values are plain texts.
QString textValue(const QSettings& ini, const QString& name)
{
    const QVariant value = ini.value(name);
    // An unquoted entry such as a,b arrives as the list "a", "b" and is joined to "a,b" again.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// A whole number from minimum to maximum, else the current value with a warning.
void readInt(const QSettings& ini, const char* key, int minimum, int maximum, int* value)
{
    const QString name = QString::fromLatin1(key);
    if (!ini.contains(name))
        return;
    bool ok = false;
    const int read = textValue(ini, name).trimmed().toInt(&ok);
    // toInt refuses trailing text, so "500ms" is rejected as a whole rather than read as 500.
    if (!ok || read < minimum || read > maximum) {
        qCWarning(lcWebData) << "relay setting" << name << "is not a number from" << minimum << "to" << maximum
                             << "; keeping" << *value;
        return;
    }
    *value = read;
}

void readText(const QSettings& ini, const char* key, QString* value)
{
    const QString name = QString::fromLatin1(key);
    if (ini.contains(name))
        *value = textValue(ini, name).trimmed();
}

} // namespace

// Returns the trimmed text even when it is unusable, so the caller must look at *ok first. A base
// ending in "/api//" comes back ending in "/api", which lets request paths that begin with a slash
// be appended. A query or fragment is refused because an appended path would become part of it.
QString KcWebDataSettings::normalizedServiceUrl(const QString& url, bool* ok)
{
    QString base = url.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl parsed(base, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    *ok = parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
          && !parsed.host().isEmpty() && !parsed.hasQuery() && !parsed.hasFragment();
    return base;
}

QString KcWebDataSettings::defaultIniPath()
{
    const QString fromEnvironment = qEnvironmentVariable(SettingsFileVariable);
    // A variable that is set but empty counts as not set.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(SettingsFileName));
}

KcWebDataSettings KcWebDataSettings::load(const QString& iniPath)
{
    KcWebDataSettings settings;
    const QFileInfo info(iniPath);
    if (iniPath.isEmpty() || !info.isFile()) {
        qCInfo(lcWebData) << "no relay settings file at" << iniPath << "; using the defaults";
        return settings;
    }
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        qCWarning(lcWebData) << "relay settings file" << iniPath << "is unreadable; using the defaults";
        return settings;
    }
    ini.beginGroup(QString::fromLatin1(SettingsGroup));

    // Read into a copy, so that a rejected URL leaves the default in settings.serviceUrl.
    QString url = settings.serviceUrl;
    readText(ini, KeyServiceUrl, &url);
    bool urlOk = false;
    const QString normalized = normalizedServiceUrl(url, &urlOk);
    if (urlOk)
        settings.serviceUrl = normalized;
    else
        qCWarning(lcWebData) << "relay setting" << KeyServiceUrl << "is no http URL; keeping" << settings.serviceUrl;

    readText(ini, KeyBrokerHost, &settings.brokerHost);
    // An entry that is present but empty would leave no host to connect to, so it falls back to
    // the default.
    if (settings.brokerHost.isEmpty())
        settings.brokerHost = QString::fromLatin1(DefaultBrokerHost);
    // readInt needs an int; the upper bound 65535 keeps the cast to quint16 free of loss. An entry
    // of 70000 is refused and the default port stays.
    int port = settings.brokerPort;
    readInt(ini, KeyBrokerPort, 1, 65535, &port);
    settings.brokerPort = quint16(port);
    readText(ini, KeyBrokerUser, &settings.brokerUser);
    if (ini.contains(QString::fromLatin1(KeyBrokerPassword))) {
        // Not trimmed, unlike the other texts, since blanks may belong to a password.
        settings.brokerPassword = textValue(ini, QString::fromLatin1(KeyBrokerPassword));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (info.permissions() & others)
            qCWarning(lcWebData) << "relay settings file" << iniPath
                                 << "holds the broker password but others may read it; make it mode 0600";
    }

    readInt(ini, KeySerialTimeoutMs, 1, 600000, &settings.serialTimeoutMs);
    readInt(ini, KeyPostTimeoutMs, 1, 600000, &settings.postTimeoutMs);
    readInt(ini, KeyFetchTimeoutMs, 1, 600000, &settings.fetchTimeoutMs);
    readInt(ini, KeyRetryDelayMs, 1, 600000, &settings.retryDelayMs);
    readInt(ini, KeyRetryMaxDelayMs, 1, 600000, &settings.retryMaxDelayMs);
    readInt(ini, KeyNetworkRestartDelayMs, 0, 600000, &settings.networkRestartDelayMs);
    readInt(ini, KeyReconnectIntervalMs, 1, 3600000, &settings.reconnectIntervalMs);
    readInt(ini, KeyQueueCapacity, 1, 1000000, &settings.queueCapacity);
    readInt(ini, KeySentMapLimit, 1, 10000000, &settings.sentMapLimit);
    readText(ini, KeyStoreFolder, &settings.storeFolder);
    // The bound of the doubling may not lie below its start: retryDelayMs=5000 with the default
    // maximum of 2000 raises the maximum to 5000.
    if (settings.retryMaxDelayMs < settings.retryDelayMs)
        settings.retryMaxDelayMs = settings.retryDelayMs;
    return settings;
}
