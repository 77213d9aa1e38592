/*
 * Marks symbols as exported while the library is built, imported otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(KCIPC_LIBRARY)
#define KCIPC_EXPORT Q_DECL_EXPORT
#else
#define KCIPC_EXPORT Q_DECL_IMPORT
#endif
