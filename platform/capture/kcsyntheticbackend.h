#pragma once

#include "ikccapturebackend.h"

namespace KcCapture {

// Lists the synthetic cameras and opens them as synthetic sessions.
class KcSyntheticBackend final : public IKcCaptureBackend
{
public:
    QList<DeviceInfo> devices() const override;
    std::unique_ptr<IKcCaptureSession> open(const QString& deviceId, int* result) const override;
};

} // namespace KcCapture
