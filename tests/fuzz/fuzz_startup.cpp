// What a start hands the classroom program: its arguments (the input up to the first newline,
// split at NUL bytes) and, for an instance already running, the message a later start sends over
// the single-instance socket (the rest of the input, written in pieces of the first byte's size,
// at most 64 of them).
// A whole, well-formed message must arrive as sent.
#include "kcfuzzapp.h"
#include "kctandemapp.h"
#include "qtlocalpeer.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>

namespace {

QtLocalPeer* firstInstance(QString* received, bool* arrived)
{
    static QTemporaryDir runtime;
    qputenv("KC_RUNTIME_DIR", runtime.path().toUtf8());
    auto* peer = new QtLocalPeer(nullptr, QStringLiteral("kcfuzzstartup"));
    KC_FUZZ_CHECK(!peer->isClient());
    peer->setReady(true);
    QObject::connect(peer, &QtLocalPeer::messageReceived, [received, arrived](const QString& message) {
        *received = message;
        *arrived = true;
    });
    return peer;
}

// Every read costs a turn of both event loops; more pieces than this find nothing new in a long
// message and would only make one input outlast its time limit.
constexpr int kMaxPieces = 64;

void sendRaw(QtLocalPeer* peer, const QByteArray& bytes, int step, const bool& arrived)
{
    step = std::max(step, (bytes.size() + kMaxPieces - 1) / kMaxPieces);
    QLocalSocket socket;
    socket.connectToServer(peer->socketName());
    KC_FUZZ_CHECK(socket.waitForConnected(1000));
    for (int at = 0; at < bytes.size() && socket.state() == QLocalSocket::ConnectedState; at += step) {
        socket.write(bytes.mid(at, step));
        socket.flush();
        KcFuzzApp::processEvents();
        QCoreApplication::processEvents();
    }
    socket.disconnectFromServer();
    // Until the peer took the message or let the connection go.
    KcFuzzApp::waitUntil([peer, &arrived] {
        KcFuzzApp::processEvents();
        return arrived || peer->findChildren<QLocalSocket*>().isEmpty();
    }, 3000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure();
    static QString received;
    static bool arrived = false;
    static QtLocalPeer* const peer = firstInstance(&received, &arrived);
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const int newline = input.indexOf('\n');
    const QByteArray arguments = newline < 0 ? input : input.left(newline);
    QStringList list{QStringLiteral("VaronClass")};
    for (const QByteArray& argument : arguments.split('\0'))
        list << QString::fromLocal8Bit(argument);
    KcTandemApp::startParameters(list);

    if (newline < 0)
        return 0;
    const QByteArray message = input.mid(newline + 1);
    received.clear();
    arrived = false;
    sendRaw(peer, message, 1 + data[0], arrived);
    if (message.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(message.constData());
        if (length <= quint32(QtLocalPeer::kMaxMessageBytes) && quint32(message.size() - 4) == length) {
            KC_FUZZ_CHECK(arrived);
            KC_FUZZ_CHECK(received == QString::fromUtf8(message.constData() + 4, int(length)));
        }
    }
    return 0;
}
