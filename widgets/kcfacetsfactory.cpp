/*
 * Creates a factory without a parent, so its creator must delete it.
 */
#include "kcfacetsfactory.h"

KcFacetsFactory::KcFacetsFactory()
    : QObject(nullptr)
{
}

KcFacetsFactory::~KcFacetsFactory() = default;
