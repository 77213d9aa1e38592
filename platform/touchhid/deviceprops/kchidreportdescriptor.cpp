/*
 * Walks the items of a HID report descriptor until it has one usage page and one usage. The output
 * arguments are written only on success.
 */
#include "kchidreportdescriptor.h"

namespace {

constexpr quint8 LongItemPrefix = 0xFE;
constexpr int TypeGlobal = 1;
constexpr int TypeLocal = 2;
constexpr int TagUsagePage = 0;
constexpr int TagUsage = 0;

} // namespace

bool KcHidReportDescriptor::firstUsage(const QByteArray& descriptor, quint16* usagePage, quint16* usage)
{
    bool havePage = false;
    bool haveUsage = false;
    quint16 page = 0;
    quint16 use = 0;
    const int length = descriptor.size();
    int offset = 0;
    while (offset < length && !(havePage && haveUsage)) {
        const quint8 prefix = static_cast<quint8>(descriptor.at(offset));
        if (prefix == LongItemPrefix) {
            // A long item is prefix, data size, tag, then data: with 2 data bytes the step is 3 +
            // 2 = 5.
            if (offset + 1 >= length)
                break;
            offset += 3 + static_cast<quint8>(descriptor.at(offset + 1));
            continue;
        }
        const int sizeCode = prefix & 0x03;
        // Size code 3 means 4 bytes. Prefix 0x05 splits into size 1, type 1, tag 0: a usage page
        // with one data byte.
        const int size = sizeCode == 3 ? 4 : sizeCode;
        const int type = (prefix >> 2) & 0x03;
        const int tag = prefix >> 4;
        // A cut-off item ends the walk before bytes past the end are read.
        if (offset + 1 + size > length)
            break;
        quint32 value = 0;
        // Data is little-endian: bytes 0x0D 0xFF give 0xFF0D.
        for (int i = 0; i < size; ++i)
            value |= quint32(static_cast<quint8>(descriptor.at(offset + 1 + i))) << (8 * i);
        if (type == TypeGlobal && tag == TagUsagePage && !havePage) {
            page = quint16(value);
            havePage = true;
        } else if (type == TypeLocal && tag == TagUsage && !haveUsage) {
            use = quint16(value); // a 4-byte usage carries its page in the high half
            haveUsage = true;
        }
        offset += 1 + size;
    }
    if (!havePage || !haveUsage)
        return false;
    *usagePage = page;
    *usage = use;
    return true;
}
