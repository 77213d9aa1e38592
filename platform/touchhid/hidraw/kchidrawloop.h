#pragma once

#include "ikcrawinputloop.h"
#include "kchidraw_global.h"
#include "kcsysfshiddevice.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

// Reads the hidraw nodes whose usage pair is registered (every present device with that pair,
// as raw input delivers), one report per read, and wakes on an eventfd for a changed
// registration or to quit.
class KCHIDRAW_EXPORT KcHidrawLoop : public IKcRawInputLoop
{
public:
    struct Node
    {
        QString path; // /dev/hidrawN
        KcSysfsHidDevice device;
    };

    KcHidrawLoop(const QString& sysRoot, const QString& devRoot, const std::function<int(const QString&)>& opener);
    ~KcHidrawLoop() override;

    bool create() override;
    bool registerDevices(const QVector<UsagePair>& pairs, bool sink) override;
    bool registerDevice(quint16 usagePage, quint16 usage, bool on) override;
    void run(const InputHandler& onInput) override;
    void postQuit() override;

    static QVector<Node> listNodes(const QString& sysRoot, const QString& devRoot);

private:
    void wake();
    void reopenNodes();
    void closeAll();

    QString m_sysRoot;
    QString m_devRoot;
    std::function<int(const QString&)> m_opener;
    int m_wakeFd = -1;
    std::mutex m_mutex;
    QSet<UsagePair> m_registered; // guarded by m_mutex
    bool m_changed = false;       // guarded by m_mutex
    std::atomic<bool> m_quit{false};
    QMap<QString, int> m_open; // node path -> descriptor; the loop's thread only
};
