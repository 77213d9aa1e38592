#pragma once

#include "kcdeviceprops_global.h"

#include <QByteArray>

// Reads the top-level usage of a HID report descriptor: its first Usage Page and first Usage item.
class KCDEVICEPROPS_EXPORT KcHidReportDescriptor
{
public:
    // False when the descriptor holds no usage page or no usage before its bytes end.
    static bool firstUsage(const QByteArray& descriptor, quint16* usagePage, quint16* usage);
};
