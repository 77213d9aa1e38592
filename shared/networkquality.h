#pragma once

#include <QMetaType>

// The channel quality of one participant as the RTC SDK grades it: 0 not measured, 1 best,
// rising to 6 (connection lost); tx is the sending, rx the receiving quality.
struct NetworkQuality
{
    int tx = 0;
    int rx = 0;
};

inline bool operator==(const NetworkQuality& a, const NetworkQuality& b)
{
    return a.tx == b.tx && a.rx == b.rx;
}

Q_DECLARE_METATYPE(NetworkQuality)
