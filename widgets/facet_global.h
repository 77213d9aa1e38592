/*
 * Exports the library's classes when FACET_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(FACET_LIBRARY)
#define FACET_EXPORT Q_DECL_EXPORT
#else
#define FACET_EXPORT Q_DECL_IMPORT
#endif
