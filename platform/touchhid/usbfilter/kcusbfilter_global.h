/*
 * Exports the module's classes when KCUSBFILTER_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(KCUSBFILTER_LIBRARY)
#define KCUSBFILTER_EXPORT Q_DECL_EXPORT
#else
#define KCUSBFILTER_EXPORT Q_DECL_IMPORT
#endif
