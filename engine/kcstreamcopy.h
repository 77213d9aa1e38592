#pragma once

#include "kcengine_global.h"

#include <cstddef>

// Copies a picture into a pool buffer that another thread reads later. Large copies use
// streaming stores where the CPU has them: the bytes go to memory without first reading the
// destination into the caches and without evicting what the caches hold, since the reader comes
// long after they would have left the caches anyway. Small copies, and CPUs without such stores,
// use memcpy. The copied bytes are visible to other threads once a call returns.
class KCENGINE_EXPORT KcStreamCopy
{
public:
    // From this size on a copy streams: smaller ones stay in the caches for their reader.
    static constexpr size_t kStreamFrom = 256 * 1024;

    // rows rows of width bytes, from rows stride bytes apart into packed rows.
    static void copyRows(unsigned char* to, const unsigned char* from, size_t width, size_t rows, size_t stride);
    static void copy(unsigned char* to, const unsigned char* from, size_t bytes) { copyRows(to, from, bytes, 1, bytes); }
};
