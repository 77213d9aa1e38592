#pragma once

#include "kcfacet_global.h"

// The library's namesake: an empty class.
class KCFACET_EXPORT KcFacet
{
public:
    KcFacet();
    KcFacet& operator=(const KcFacet&) = default;
};
