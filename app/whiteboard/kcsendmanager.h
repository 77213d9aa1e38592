#pragma once

#include <QJsonObject>
#include <QObject>

class IKcWebDataCommunite;

// Wraps each local stroke batch in the envelope the other classrooms expect (room, sender, a
// running number, the local canvas size) and hands it to the web message relay.
class KcSendManager : public QObject
{
    Q_OBJECT
public:
    explicit KcSendManager(QObject* parent = nullptr);

    // Raises the counter, builds the envelope from the application properties as they are now and
    // queues it in the relay. Without a relay nothing happens and the counter stays. Returns the
    // relay's answer (false: refused, logged by the relay).
    bool sendStrokeData(const QJsonObject& strokeData, IKcWebDataCommunite* relay);

    // Back to 0 when the room is left: the next envelope carries 1.
    void resetCounter() { m_counter = 0; }
    int counter() const { return m_counter; }

    static QJsonObject buildEnvelope(const QJsonObject& strokeData, int localNum);

private:
    int m_counter = 0;
    bool m_warnedCanvasSize = false;
};
