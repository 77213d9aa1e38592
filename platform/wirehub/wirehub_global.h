/*
 * Exports the marked classes while WIREHUB_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(WIREHUB_LIBRARY)
#define WIREHUB_EXPORT Q_DECL_EXPORT
#else
#define WIREHUB_EXPORT Q_DECL_IMPORT
#endif
