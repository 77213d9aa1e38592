/*
 * Hands out the process-wide readers by name and checks whether the filter driver can be used.
 * Each reader is made on the first request for it and then shared by later callers, who must not
 * delete it: one static holder owns both and deletes them at unload. Its mutex covers creation and
 * lookup, not the use of a reader afterwards.
 */
#include "ihidreader.h"

#include "cnativedev.h"
#include "ikcdriverservice.h"
#include "rawtouchinfomgr.h"
#include "touchdriverversion.h"
#include "touchportconstants.h"
#include "touchportlayers.h"
#include "touchportlog.h"

#include <QMutex>

using namespace touchport;

namespace {

// The process-wide readers; deleted, and so stopped, when the library is unloaded.
struct ReaderInstances
{
    ~ReaderInstances()
    {
        delete busDog;
        delete navHid;
    }

    // Guards both pointers, so two threads asking at once cannot make two readers.
    QMutex mutex;
    CNativeDev* busDog = nullptr;
    RawTouchInfoMgr* navHid = nullptr;
};

ReaderInstances& readers()
{
    static ReaderInstances instances;
    return instances;
}

RawTouchInfoMgr* navHidInstance()
{
    // This takes the mutex itself, so it must not be called with the mutex already held; QMutex is
    // not recursive by default.
    ReaderInstances& instances = readers();
    QMutexLocker lock(&instances.mutex);
    if (!instances.navHid) {
        instances.navHid = new RawTouchInfoMgr;
        qCDebug(lcTouchPort) << "GetNavHidInstance new RawTouchInfoMgr:  " << static_cast<void*>(instances.navHid);
    }
    return instances.navHid;
}

} // namespace

IHidReader::~IHidReader() = default;

IHidReader* IHidReader::GetHidInstance(const char* name)
{
    // Logged first so that the log outlives the readers at unload.
    qCDebug(lcTouchPort) << "GetHidInstance with: " << name;
    const QString wanted = QString::fromUtf8(name);
    if (wanted == BusDogReaderName) {
        ReaderInstances& instances = readers();
        QMutexLocker lock(&instances.mutex);
        if (!instances.busDog) {
            // Nothing is stored on failure, so a later call checks again; once the reader exists
            // the check is skipped.
            if (!IsDirverInstall())
                return nullptr;
            instances.busDog = new CNativeDev;
            qCDebug(lcTouchPort) << "GetBusDogInstance new CNativeDev:  " << static_cast<void*>(instances.busDog);
        }
        return instances.busDog;
    }
    if (wanted == NavHidReaderName)
        return navHidInstance();
    return nullptr;
}

void IHidReader::CloseHidInstance()
{
    // Makes the reader if there is none yet; its thread is then not running and the stop returns
    // at once.
    navHidInstance()->StopTraceReader();
}

bool IHidReader::IsDirverInstall()
{
    IKcDriverService& service = TouchPortLayers::driverService();
    QString configuredPath;
    const bool installed = service.serviceBinaryPath(BusDogServiceName, &configuredPath);
    QString version;
    if (installed) {
        const QString systemRoot = QString::fromLocal8Bit(qgetenv("SystemRoot"));
        version = service.fileVersion(TouchDriverVersion::driverFilePath(configuredPath, systemRoot));
    }
    qCDebug(lcTouchPort) << "IsDirverInstall DirverVersion:  " << version << "bIsInstalled: " << installed;
    // Without the service the version stays empty, and isAtLeast() would reject that too.
    return installed && TouchDriverVersion::isAtLeast(version, BusDogMinimumVersion);
}
