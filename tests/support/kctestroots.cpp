/*
 * Redirects the process's environment variables and application properties, noting each old value
 * before it is replaced, and puts them back on destruction.
 */
#include "kctestroots.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>

KcTestRoots::KcTestRoots()
{
    // A clock sync under test asks a loopback port: refused at once, never a public server.
    m_daytimePort = kcFreeLoopbackPort();
    // Done before the folder check, so the clock sync is redirected even when no temporary folder
    // could be made; the environment then stays as it was.
    setProperty("daytimeHost", daytimeHost());
    setProperty("daytimePort", int(m_daytimePort));
    if (!m_dir.isValid())
        return;
    for (const QString& sub : {dataRoot(), desktopDir(), runtimeDir(), tempDir()})
        QDir().mkpath(sub);
    set("KC_DATA_ROOT", dataRoot());
    set("KC_DESKTOP_DIR", desktopDir());
    set("KC_RUNTIME_DIR", runtimeDir());
    set("TMPDIR", tempDir());
    // A program under test that sets the clock writes this file instead.
    set("KC_CLOCK_FILE", clockFile());
}

KcTestRoots::~KcTestRoots()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Restoring an invalid value removes a property that did not exist before.
        for (auto it = m_savedProperties.crbegin(); it != m_savedProperties.crend(); ++it)
            app->setProperty(it->name, it->value);
    }
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void KcTestRoots::set(const char* name, const QString& value)
{
    // The flag tells an empty variable from an unset one.
    m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value.toLocal8Bit());
}

void KcTestRoots::setProperty(const char* name, const QVariant& value)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Only the pointer is kept, so the name must outlive this object, as a literal does.
    m_savedProperties.append({name, app->property(name)});
    app->setProperty(name, value);
}

quint16 kcFreeLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}
