#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// Points every root the system uses (program data, desktop, runtime sockets, temp) into one
// temporary folder for the life of the object, in this process's environment; child processes
// started afterwards inherit it. The previous values come back on destruction.
// It also points the clock sync of this process (the application's "daytimeHost" and "daytimePort"
// properties, when the application object exists) at a loopback port where nothing listens, so no
// test reaches a public Daytime server; a test with a Daytime server of its own sets them again.
class KcTestRoots
{
public:
    KcTestRoots();
    ~KcTestRoots();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString dataRoot() const { return m_dir.path() + "/data"; }
    QString desktopDir() const { return m_dir.path() + "/desktop"; }
    QString runtimeDir() const { return m_dir.path() + "/run"; }
    QString tempDir() const { return m_dir.path() + "/tmp"; }
    // Takes the time a program under test sets instead of the machine's clock.
    QString clockFile() const { return m_dir.path() + "/clock"; }
    // The loopback Daytime address given to the clock sync.
    QString daytimeHost() const { return QStringLiteral("127.0.0.1"); }
    quint16 daytimePort() const { return m_daytimePort; }

    // The environment for a child process (the current one, which already holds the roots).
    QProcessEnvironment environment() const { return QProcessEnvironment::systemEnvironment(); }

private:
    struct Saved
    {
        QByteArray name;
        QByteArray value;
        bool wasSet = false;
    };
    struct SavedProperty
    {
        const char* name;
        QVariant value;
    };
    void set(const char* name, const QString& value);
    void setProperty(const char* name, const QVariant& value);

    QTemporaryDir m_dir;
    QList<Saved> m_saved;
    QList<SavedProperty> m_savedProperties;
    quint16 m_daytimePort = 0;
};

// A free TCP port on 127.0.0.1 at the moment of the call.
quint16 kcFreeLoopbackPort();
