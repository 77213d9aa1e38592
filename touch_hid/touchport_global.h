/*
 * Marks classes as exported while building the library and imported elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(TOUCHPORT_LIBRARY)
#define TOUCHPORT_EXPORT Q_DECL_EXPORT
#else
#define TOUCHPORT_EXPORT Q_DECL_IMPORT
#endif
