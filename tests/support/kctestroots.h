#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// Points every root the system uses (program data, desktop, runtime sockets, temp) into one
// temporary folder for the life of the object, in this process's environment; child processes
// started afterwards inherit it. The previous values come back on destruction.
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

    // The environment for a child process (the current one, which already holds the roots).
    QProcessEnvironment environment() const { return QProcessEnvironment::systemEnvironment(); }

private:
    struct Saved
    {
        QByteArray name;
        QByteArray value;
        bool wasSet = false;
    };
    void set(const char* name, const QString& value);

    QTemporaryDir m_dir;
    QList<Saved> m_saved;
};

// A free TCP port on 127.0.0.1 at the moment of the call.
quint16 kcFreeLoopbackPort();
