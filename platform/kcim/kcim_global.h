/*
 * Marks classes for export where KCIM_LIBRARY is defined and for import elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(KCIM_LIBRARY)
#define KCIM_EXPORT Q_DECL_EXPORT
#else
#define KCIM_EXPORT Q_DECL_IMPORT
#endif
