/*
 * Exports marked symbols while building the library, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(KCFINDDEVICE_LIBRARY)
#define KCFINDDEVICE_EXPORT Q_DECL_EXPORT
#else
#define KCFINDDEVICE_EXPORT Q_DECL_IMPORT
#endif
