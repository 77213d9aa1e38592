#pragma once

#include <QApplication>

class QtLocalPeer;
class QWidget;

// An application that knows whether another instance of itself already runs, and lets a later
// start hand a text to the first one once that one is ready.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QtSingleApplication(const QString& appId, int& argc, char** argv);

    bool isRunning() const;
    QString id() const;

    // Ready flag of the segment: later starts hand their text over only while it is raised.
    void setReady(bool ready);

    void setActivationWindow(QWidget* window) { m_activationWindow = window; }
    QWidget* activationWindow() const { return m_activationWindow; }

signals:
    void messageReceived(const QString& message);

public slots:
    bool sendMessage(const QString& message, int timeout = 5000);
    void activateWindow();

private:
    QtLocalPeer* m_peer = nullptr;
    QWidget* m_activationWindow = nullptr;
};
