#pragma once

#include "ikccapturebackend.h"
#include "kccapture_global.h"

namespace KcCapture {

// Real cameras through the kernel's V4L2 interface: every video capture node of the device
// folder that streams, named by its stable v4l/by-id link when it has one.
class KCCAPTURE_EXPORT KcV4l2Backend final : public IKcCaptureBackend
{
public:
    // The folder holding the nodes: the one set here, else KC_V4L2_DIR, else /dev.
    static QString deviceFolder();
    // An empty folder goes back to the environment variable or the default.
    static void setDeviceFolder(const QString& folder);

    QList<DeviceInfo> devices() const override;
    std::unique_ptr<IKcCaptureSession> open(const QString& deviceId, int* result) const override;
};

} // namespace KcCapture
