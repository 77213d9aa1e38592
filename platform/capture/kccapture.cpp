/*
 * Joins the back ends into one device list and sends each open to the back end that lists the id.
 * Nothing is cached here, so both functions ask the back ends afresh on every call.
 */
#include "kccapture.h"

#include "kccapturelog.h"
#include "kcsyntheticbackend.h"
#include "kcv4l2backend.h"

namespace KcCapture {

namespace {

// The synthetic cameras come first, so a test or the demo sees its own cameras at the top.
QList<const IKcCaptureBackend*> backends()
{
    // Static, so the returned pointers outlive the call.
    static const KcSyntheticBackend synthetic;
    static const KcV4l2Backend v4l2;
    return {&synthetic, &v4l2};
}

} // namespace

QList<DeviceInfo> devices()
{
    QList<DeviceInfo> all;
    for (const IKcCaptureBackend* backend : backends())
        all += backend->devices();
    return all;
}

std::unique_ptr<IKcCaptureSession> open(const QString& deviceId, int* result)
{
    // Back ends write the result unchecked, so a null from the caller is replaced here.
    int ignored = Ok;
    int& code = result ? *result : ignored;
    bool any = false;
    for (const IKcCaptureBackend* backend : backends()) {
        const QList<DeviceInfo> list = backend->devices();
        any = any || !list.isEmpty();
        for (const DeviceInfo& device : list) {
            // The first match decides: if it refuses, no later back end is tried.
            if (device.id == deviceId)
                return backend->open(deviceId, &code);
        }
    }
    // An unknown id gives -5 if some camera was listed, -2 if every list was empty.
    code = any ? UnknownDevice : NoDevices;
    qCWarning(lcKcCapture) << (any ? "no camera with the requested id" : "no camera at all");
    return nullptr;
}

} // namespace KcCapture
