/*
 * Exports the capture API when KCCAPTURE_LIBRARY is defined, otherwise imports it.
 */
#pragma once

#include <QtGlobal>

#if defined(KCCAPTURE_LIBRARY)
#define KCCAPTURE_EXPORT Q_DECL_EXPORT
#else
#define KCCAPTURE_EXPORT Q_DECL_IMPORT
#endif
