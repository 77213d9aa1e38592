/*
 * Exports the library's symbols while it is built, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(KCRTC_LIBRARY)
#define KCRTC_EXPORT Q_DECL_EXPORT
#else
#define KCRTC_EXPORT Q_DECL_IMPORT
#endif
