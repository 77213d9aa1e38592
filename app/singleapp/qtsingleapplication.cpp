/*
 * Wraps one local peer whose construction settles whether this process is first or later; the
 * other calls forward to it.
 */
#include "qtsingleapplication.h"

#include "qtlocalpeer.h"

#include <QWidget>

QtSingleApplication::QtSingleApplication(const QString& appId, int& argc, char** argv)
    : QApplication(argc, argv)
{
    m_peer = new QtLocalPeer(this, appId);
    // Connecting after the peer already listens loses nothing, since connections are only taken up
    // once the event loop runs.
    connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
}

bool QtSingleApplication::isRunning() const
{
    return m_peer->isClient();
}

QString QtSingleApplication::id() const
{
    return m_peer->applicationId();
}

void QtSingleApplication::setReady(bool ready)
{
    m_peer->setReady(ready);
}

bool QtSingleApplication::sendMessage(const QString& message, int timeout)
{
    return m_peer->sendMessage(message, timeout);
}

void QtSingleApplication::activateWindow()
{
    if (!m_activationWindow)
        return;
    // Clears only the minimized bit, so a maximized window comes back maximized.
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->raise();
    m_activationWindow->activateWindow();
}
