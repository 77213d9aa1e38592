/*
 * Exports the marked symbols while the library is built, and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(KCOS_LIBRARY)
#define KCOS_EXPORT Q_DECL_EXPORT
#else
#define KCOS_EXPORT Q_DECL_IMPORT
#endif
