#pragma once

#include "kcrtctypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace kcrtc {

// What one member of a channel tells the others about itself.
struct RtcPeerInfo
{
    UserId uid = 0;
    bool broadcaster = false;
    bool sendsVideo = false;
    int width = 0;
    int height = 0;
    int fps = 0;

    bool operator==(const RtcPeerInfo& o) const
    {
        return uid == o.uid && broadcaster == o.broadcaster && sendsVideo == o.sendsVideo
            && width == o.width && height == o.height && fps == o.fps;
    }
    bool operator!=(const RtcPeerInfo& o) const { return !(*this == o); }
};

// Lets the engines of one machine that joined the same channel see each other, without any
// outside service: each member owns a UDP socket on 127.0.0.1 and lists itself (uid, port, pid)
// in a folder named after the channel under the bus root (the runtime folder unless
// KC_RTC_BUS_DIR names another); a joining member reads that folder
// and greets every member, members send a heartbeat every second, say goodbye on leaving, and are
// taken as dropped when silent for a few seconds. Listener calls come from the bus thread.
class RtcChannelBus
{
public:
    class Listener
    {
    public:
        virtual void onPeerJoined(const RtcPeerInfo& peer) = 0;
        virtual void onPeerUpdated(const RtcPeerInfo& peer) = 0;
        virtual void onPeerLeft(UserId uid, bool dropped) = 0;
        virtual void onPeerStreamMessage(UserId uid, int streamId, const QByteArray& data) = 0;

    protected:
        ~Listener() = default;
    };

    static constexpr int kHeartbeatMs = 1000;
    static constexpr int kPeerTimeoutMs = 3500;
    static constexpr int kMaxDatagram = 4096;

    explicit RtcChannelBus(Listener* listener);
    ~RtcChannelBus();

    // False (with a log line) when the runtime folder or the socket cannot be used.
    bool join(const QString& channel, const RtcPeerInfo& self);
    void update(const RtcPeerInfo& self);
    void sendStreamMessage(int streamId, const QByteArray& data);
    void leave();
    bool isActive() const { return m_thread.joinable(); }

    // Names the folder under which the channels' member folders live; the runtime folder when unset.
    static constexpr const char* kBusDirVariable = "KC_RTC_BUS_DIR";

    // The member folder of a channel under the bus root (exposed for tests).
    static QString channelFolder(const QString& channel);
    // The channel's key: read from its folder, made there by the first engine (empty: none).
    static QByteArray channelKey(const QString& folder);
    static QString busRoot();

private:
    struct Peer
    {
        RtcPeerInfo info;
        qint64 pid = 0;
        std::chrono::steady_clock::time_point lastSeen;
    };

    void run();
    void greetListedMembers();
    void receive();
    void handle(const QJsonObject& message, quint16 fromPort);
    void beat();
    // A peer left or timed out: the user leaves unless another peer of the same uid is there.
    void reportGone(UserId uid, bool dropped);
    void expire();
    void sendTo(quint16 port, const QJsonObject& message);
    QJsonObject message(const char* type) const;
    void wake();

    Listener* m_listener;
    int m_socket = -1;
    int m_wakePipe[2] = {-1, -1};
    quint16 m_port = 0;
    QString m_channel;
    QByteArray m_key; // the channel's key, in every datagram; others are dropped
    QString m_memberFile;
    std::thread m_thread;

    std::mutex m_mutex; // guards the fields below
    RtcPeerInfo m_self;
    bool m_selfChanged = false;
    bool m_stopping = false;
    std::deque<std::pair<int, QByteArray>> m_outgoing;

    std::map<quint16, Peer> m_peers; // by port; bus thread only
};

} // namespace kcrtc
