#pragma once

#include "touchport_global.h"

#include <QtGlobal>

// One touch contact as the device sent it; the library copies the bytes without interpreting them.
struct TOUCHPORT_EXPORT ZqtTouchinfo
{
    // Decodes the 10 contact bytes when length > 0 and contact is set; otherwise an empty record.
    ZqtTouchinfo(const unsigned char* contact, int length, unsigned time);

    quint32 state = 0;   // byte 0; non-zero marks a present contact
    quint32 contact = 0; // byte 1
    quint16 data0 = 0;   // bytes 2-3, little-endian
    quint16 data1 = 0;   // bytes 4-5
    quint16 data2 = 0;   // bytes 6-7
    quint16 data3 = 0;   // bytes 8-9
    quint32 time = 0;
    qint32 valid = 0; // 1 when decoded from contact bytes
};

static_assert(sizeof(ZqtTouchinfo) == 24, "ZqtTouchinfo is a 24-byte record");
