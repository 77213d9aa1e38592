/*
 * Exports marked classes when KCFACET_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(KCFACET_LIBRARY)
#define KCFACET_EXPORT Q_DECL_EXPORT
#else
#define KCFACET_EXPORT Q_DECL_IMPORT
#endif
