#include "kctestroots.h"

#include <QDir>
#include <QTcpServer>

KcTestRoots::KcTestRoots()
{
    if (!m_dir.isValid())
        return;
    for (const QString& sub : {dataRoot(), desktopDir(), runtimeDir(), tempDir()})
        QDir().mkpath(sub);
    set("KC_DATA_ROOT", dataRoot());
    set("KC_DESKTOP_DIR", desktopDir());
    set("KC_RUNTIME_DIR", runtimeDir());
    set("TMPDIR", tempDir());
}

KcTestRoots::~KcTestRoots()
{
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void KcTestRoots::set(const char* name, const QString& value)
{
    m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value.toLocal8Bit());
}

quint16 kcFreeLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}
