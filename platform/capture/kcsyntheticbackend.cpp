/*
 * Offers the synthetic cameras through the common back end interface, turning a camera's record
 * into a list entry or a new session.
 */
#include "kcsyntheticbackend.h"

#include "kccapturelog.h"
#include "kcsyntheticcameras.h"
#include "kcsyntheticsession.h"

namespace KcCapture {

QList<DeviceInfo> KcSyntheticBackend::devices() const
{
    QList<DeviceInfo> list;
    for (const KcSyntheticCamera& camera : KcSyntheticCameras::cameras())
        list.append({camera.id, camera.name});
    return list;
}

// result must not be null, as every path writes it.
std::unique_ptr<IKcCaptureSession> KcSyntheticBackend::open(const QString& deviceId, int* result) const
{
    KcSyntheticCamera camera;
    if (!KcSyntheticCameras::find(deviceId, &camera)) {
        *result = UnknownDevice;
        return nullptr;
    }
    // Checked before a session exists, so an armed fault yields null and -10, like a real camera
    // that is busy.
    if (KcSyntheticCameras::isArmed(deviceId, KcSyntheticFault::OpenRefused)) {
        qCWarning(lcKcCapture) << "synthetic camera" << camera.name << "refuses to open";
        *result = OpenRefused;
        return nullptr;
    }
    *result = Ok;
    return std::make_unique<KcSyntheticSession>(camera);
}

} // namespace KcCapture
