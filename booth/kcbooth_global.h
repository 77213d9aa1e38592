/*
 * Marks booth symbols exported when KCBOOTH_LIBRARY is defined, imported otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(KCBOOTH_LIBRARY)
#define KCBOOTH_EXPORT Q_DECL_EXPORT
#else
#define KCBOOTH_EXPORT Q_DECL_IMPORT
#endif
