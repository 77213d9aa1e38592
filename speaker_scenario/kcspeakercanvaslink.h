#pragma once

#include "kcscenariospeaker_global.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class KcIPC;

// The speaker screen's link to the canvas program: one channel object for the whole run, shared
// by the teaching window and the booth window, and the program itself, found among this
// classroom's processes and started from the program folder.
class KCSCENARIOSPEAKER_EXPORT KcSpeakerCanvasLink : public QObject
{
    Q_OBJECT
public:
    explicit KcSpeakerCanvasLink(QObject* parent = nullptr);

    KcIPC* ipc() const { return m_ipc; }

    // This classroom's canvas program runs (another classroom's on the machine does not count).
    static bool isProgramRunning();
    // Starts the canvas program detached with the request id and this classroom's uid; false,
    // with a log line, when it cannot be started.
    static bool startProgram(const char* requestId);
    // The application's "uid" as a number.
    static int uid();

    void send(const QString& text) const;
    // A compact JSON message with "eventid" and the given members.
    void sendJson(const char* eventId, QJsonObject members = {}) const;

private:
    KcIPC* m_ipc = nullptr;
};
