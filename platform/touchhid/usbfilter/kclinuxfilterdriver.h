#pragma once

#include "ikcfilterdriver.h"
#include "kcusbfilter_global.h"

// Linux has no such filter driver: its control device never opens.
class KCUSBFILTER_EXPORT KcLinuxFilterDriver : public IKcFilterDriver
{
public:
    std::unique_ptr<IKcControlDevice> openControlDevice(const QString& path, bool overlapped) override;
};
