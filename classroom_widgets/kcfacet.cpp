/*
 * Defines the constructor of the empty class out of line.
 */
#include "kcfacet.h"

KcFacet::KcFacet() = default;
