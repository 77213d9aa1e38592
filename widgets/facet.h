#pragma once

#include "facet_global.h"

// The widget library's namesake class; it carries no behaviour.
class FACET_EXPORT Facet
{
public:
    Facet() = default;
    Facet(const Facet&) = default;
    Facet& operator=(const Facet&) = default;
    Facet& operator=(Facet&&) = default;
};
