/*
 * Marks the library's public classes for export when KCENGINE_LIBRARY is defined, otherwise for
 * import.
 */
#pragma once

#include <QtGlobal>

#if defined(KCENGINE_LIBRARY)
#define KCENGINE_EXPORT Q_DECL_EXPORT
#else
#define KCENGINE_EXPORT Q_DECL_IMPORT
#endif
