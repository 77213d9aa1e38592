#pragma once

#include "kcwebdatacommunite_global.h"
#include "kcwebdataconstants.h"

#include <QString>

// Where the relay finds the whiteboard message service and the MQTT broker, and how long it waits
// and retries. Read from the INI group [wbrelay] (keys in kcwebdataconstants.h); a missing or
// unusable value keeps its default. The broker password is never logged.
struct KCWEBDATACOMMUNITE_EXPORT KcWebDataSettings
{
    // Plain HTTP base of the service, without a trailing slash.
    QString serviceUrl = QString::fromLatin1(KcWebDataConstants::DefaultServiceUrl);
    QString brokerHost = QString::fromLatin1(KcWebDataConstants::DefaultBrokerHost);
    quint16 brokerPort = KcWebDataConstants::DefaultBrokerPort;
    // Empty: the broker is asked without credentials.
    QString brokerUser;
    QString brokerPassword;
    int serialTimeoutMs = KcWebDataConstants::DefaultSerialTimeoutMs;
    int postTimeoutMs = KcWebDataConstants::DefaultPostTimeoutMs;
    int fetchTimeoutMs = KcWebDataConstants::DefaultFetchTimeoutMs;
    qint64 maxFetchReplyBytes = KcWebDataConstants::MaxFetchReplyBytes;
    // A batch that could not be stored is tried again after retryDelayMs, doubling up to
    // retryMaxDelayMs; after an unclassified network failure the sender waits
    // networkRestartDelayMs with a new network manager.
    int retryDelayMs = KcWebDataConstants::DefaultRetryDelayMs;
    int retryMaxDelayMs = KcWebDataConstants::DefaultRetryMaxDelayMs;
    int networkRestartDelayMs = KcWebDataConstants::DefaultNetworkRestartDelayMs;
    // MQTT reconnection; libmosquitto counts in whole seconds, so this is rounded up to one.
    int reconnectIntervalMs = KcWebDataConstants::DefaultReconnectIntervalMs;
    int queueCapacity = KcWebDataConstants::DefaultQueueCapacity;
    // The own-number filter remembers this many of the newest posted numbers.
    int sentMapLimit = KcWebDataConstants::DefaultSentMapLimit;
    // Folder of "WEBBoard.db"; empty: VaronClass/WebBoard under the program-data root
    // (KcPaths::programDataRoot(), which KC_DATA_ROOT moves).
    QString storeFolder;

    // Reads the file; values it lacks keep their defaults. A missing file gives the defaults.
    static KcWebDataSettings load(const QString& iniPath);
    // KC_WBRELAY_INI when set, else "wbrelay.ini" beside the program.
    static QString defaultIniPath();
    static KcWebDataSettings fromDefaultFile() { return load(defaultIniPath()); }

    // The base URL as it is used: trailing slashes cut off.
    static QString normalizedServiceUrl(const QString& url, bool* ok);
};
