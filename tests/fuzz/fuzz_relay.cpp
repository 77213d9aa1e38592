// What reaches the whiteboard relay from outside: an announcement payload on the room's MQTT topic
// (first byte even) or the body of the service's "getmsg" answer (first byte odd), served over
// loopback HTTP. A number is announced only when the payload is one; fetched messages keep their
// numbers and texts.
#include "kcfuzzapp.h"
#include "kcfuzzhttpserver.h"
#include "kcjsontext.h"
#include "kcwebdatacommunite.h"
#include "mqttclient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

constexpr char kRoom[] = "room-fuzz";

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes: the broker is never there
}

KcWebDataCommunite* relay(KcFuzzHttpServer* server)
{
    static QTemporaryDir store;
    KcWebDataSettings settings;
    settings.serviceUrl = server->url();
    settings.brokerHost = QStringLiteral("127.0.0.1");
    settings.brokerPort = closedPort();
    settings.storeFolder = store.path();
    settings.fetchTimeoutMs = 2000;
    auto* communite = new KcWebDataCommunite(settings);
    communite->setRoomID(QLatin1String(kRoom));
    return communite;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure();
    static KcFuzzHttpServer* const server = new KcFuzzHttpServer;
    static KcWebDataCommunite* const communite = relay(server);
    static MqttClient* const mqtt = communite->findChild<MqttClient*>();
    KC_FUZZ_CHECK(mqtt);
    if (size < 1)
        return 0;
    const QByteArray payload(reinterpret_cast<const char*>(data + 1), int(size - 1));

    if (data[0] % 2 == 0) {
        QSignalSpy announced(communite, &KcWebDataCommunite::sigIndexUpdate);
        QMetaObject::invokeMethod(mqtt, "onReceived", Qt::DirectConnection, Q_ARG(QString, QLatin1String(kRoom)),
                                  Q_ARG(QByteArray, payload));
        bool number = false;
        const qint64 seq = QString::fromUtf8(payload).trimmed().toLongLong(&number);
        KC_FUZZ_CHECK(announced.size() == (number ? 1 : 0));
        if (number)
            KC_FUZZ_CHECK(announced.first().first().toLongLong() == seq);
        return 0;
    }

    server->setBody(payload);
    QSignalSpy ready(communite, &KcWebDataCommunite::sigNewDataReady);
    communite->mUpdateData(1, 100);
    KC_FUZZ_CHECK(KcFuzzApp::waitUntil([&] { return !ready.isEmpty(); }, 5000));
    // Each fetched message is one of the answer's members: a number as its name, its text as value.
    const QMap<qint64, QString> received = communite->mReceiveData();
    // Read as the relay reads it: Qt's own parser leaks on a key given twice.
    const QJsonObject fetched = KcJsonText::parse(payload).object().value("data").toObject();
    for (auto it = received.constBegin(); it != received.constEnd(); ++it) {
        bool found = false;
        for (auto member = fetched.constBegin(); !found && member != fetched.constEnd(); ++member)
            found = member.key().toLongLong() == it.key() && member.value().toString() == it.value();
        KC_FUZZ_CHECK(found);
    }
    return 0;
}
