#pragma once

// Names, defaults and keys of the whiteboard message relay.
namespace KcWebDataConstants {

// Service requests and their query parameters.
constexpr char SerialNumberPath[] = "/getserialnumber";
constexpr char SetMsgPath[] = "/setmsg";
constexpr char GetMsgPath[] = "/getmsg";
constexpr char SetMsgMarker[] = "setmsg";
constexpr char GetMsgMarker[] = "getmsg";
// The largest answer to a fetch read: a whole room's history (thousands of small batches) stays
// far below it; a larger one is dropped unread.
constexpr qint64 MaxFetchReplyBytes = 64 * 1024 * 1024;

// Defaults of the settings.
constexpr char DefaultServiceUrl[] = "http://127.0.0.1:18080";
constexpr char DefaultBrokerHost[] = "127.0.0.1";
constexpr int DefaultBrokerPort = 1883;
constexpr int DefaultSerialTimeoutMs = 3000;
constexpr int DefaultPostTimeoutMs = 10000;
constexpr int DefaultFetchTimeoutMs = 10000;
constexpr int DefaultRetryDelayMs = 500;
constexpr int DefaultRetryMaxDelayMs = 2000;
constexpr int DefaultNetworkRestartDelayMs = 2000;
constexpr int DefaultReconnectIntervalMs = 5000;
constexpr int DefaultQueueCapacity = 200;
constexpr int DefaultSentMapLimit = 10000;

// A batch carries one to this many queued messages.
constexpr int MaxBatchMessages = 5;

// MQTT: one topic per room, subscribed with QoS 2.
constexpr int RoomTopicQos = 2;
constexpr int MqttKeepAliveSeconds = 60;

// The local store.
constexpr char StoreDriver[] = "QSQLITE";
constexpr char StoreConnectionName[] = "zqt";
constexpr char StoreFileName[] = "WEBBoard.db";
// Its default folder, under the classroom's program-data root.
constexpr char StoreFolder[] = "VaronClass/WebBoard";

// The settings file: "wbrelay.ini" beside the program, or the file KC_WBRELAY_INI names.
constexpr char SettingsFileName[] = "wbrelay.ini";
constexpr char SettingsFileVariable[] = "KC_WBRELAY_INI";
constexpr char SettingsGroup[] = "wbrelay";
constexpr char KeyServiceUrl[] = "serviceUrl";
constexpr char KeyBrokerHost[] = "brokerHost";
constexpr char KeyBrokerPort[] = "brokerPort";
constexpr char KeyBrokerUser[] = "brokerUser";
constexpr char KeyBrokerPassword[] = "brokerPassword";
constexpr char KeySerialTimeoutMs[] = "serialTimeoutMs";
constexpr char KeyPostTimeoutMs[] = "postTimeoutMs";
constexpr char KeyFetchTimeoutMs[] = "fetchTimeoutMs";
constexpr char KeyRetryDelayMs[] = "retryDelayMs";
constexpr char KeyRetryMaxDelayMs[] = "retryMaxDelayMs";
constexpr char KeyNetworkRestartDelayMs[] = "networkRestartDelayMs";
constexpr char KeyReconnectIntervalMs[] = "reconnectIntervalMs";
constexpr char KeyQueueCapacity[] = "queueCapacity";
constexpr char KeySentMapLimit[] = "sentMapLimit";
constexpr char KeyStoreFolder[] = "storeFolder";

} // namespace KcWebDataConstants
