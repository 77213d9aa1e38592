/*
 * Exports marked symbols while KCCEF_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(KCCEF_LIBRARY)
#define KCCEF_EXPORT Q_DECL_EXPORT
#else
#define KCCEF_EXPORT Q_DECL_IMPORT
#endif
