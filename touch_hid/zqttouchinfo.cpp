/*
 * Decodes a contact from ten raw bytes; with null bytes or a length of 0 or less only the time is
 * kept.
 */
#include "zqttouchinfo.h"

#include <QtEndian>

ZqtTouchinfo::ZqtTouchinfo(const unsigned char* bytes, int length, unsigned stamp)
    : time(stamp)
    , valid(1)
{
    if (length <= 0 || !bytes) {
        valid = 0;
        return;
    }
    state = bytes[0];
    contact = bytes[1];
    data0 = qFromLittleEndian<quint16>(bytes + 2);
    data1 = qFromLittleEndian<quint16>(bytes + 4);
    data2 = qFromLittleEndian<quint16>(bytes + 6);
    data3 = qFromLittleEndian<quint16>(bytes + 8);
}
