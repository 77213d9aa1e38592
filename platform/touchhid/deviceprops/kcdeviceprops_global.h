/*
 * Exports the library's classes while it is built, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(KCDEVICEPROPS_LIBRARY)
#define KCDEVICEPROPS_EXPORT Q_DECL_EXPORT
#else
#define KCDEVICEPROPS_EXPORT Q_DECL_IMPORT
#endif
