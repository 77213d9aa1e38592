#pragma once

#include "kcscenariolistener_global.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class IKcEventCenter;
class KcIPC;

// The listener classroom's side of the canvas program: opens the shared whiteboard there (starting
// the program, or messaging it when this classroom's copy already runs), closes it with or without
// ending the program, and acts on what the program sends back on the canvas channel.
class KCSCENARIOLISTENER_EXPORT KcListenerCanvasLink : public QObject
{
    Q_OBJECT

public:
    explicit KcListenerCanvasLink(QObject* parent = nullptr);
    ~KcListenerCanvasLink() override;

    void setEventCenter(IKcEventCenter* center) { m_eventCenter = center; }
    // The program file started when the canvas program is not running: "VaronCanvas" in the
    // classroom program's folder unless set.
    void setProgramPath(const QString& path) { m_programPath = path; }
    QString programPath() const { return m_programPath; }

    KcIPC* ipc() const { return m_ipc; }
    QString canvasProportion() const { return m_canvasProportion; }
    QJsonObject openCanvasMessage() const { return m_openCanvasMessage; }

    // The speaker's whiteboard opened (or was already open when this classroom came): show it.
    void open(const QJsonObject& message);
    // The speaker closed the whiteboard: the canvas hides, the program stays for the next open.
    void close();
    // The speaker classroom left: hide the canvas of a running program, keeping it.
    void hideKeepProgram();
    // This classroom leaves: a running program closes its canvas and ends itself.
    void closeOnLeaving();
    void sendNetworkState(bool online);
    // One text received on the canvas channel.
    void handleText(const QString& text);

    // Whether this classroom's copy of the program runs (another classroom's never counts).
    static bool isProgramRunning(const QString& imageName);
    // Ends this classroom's copies of the program and waits, briefly, until they are gone.
    static void endProgram(const QString& imageName);

signals:
    // A press on the canvas.
    void canvasPressed();

private:
    void setCanvasOpen(bool open);
    void sendOpen();
    void send(const QString& text);

    KcIPC* m_ipc = nullptr;
    IKcEventCenter* m_eventCenter = nullptr;
    QString m_programPath;
    QString m_canvasProportion;
    QJsonObject m_openCanvasMessage;
    // This link started the program, which therefore holds no strokes yet.
    bool m_startedProgram = false;
};
