/*
 * Makes the marked classes exported while this library is being built and imported everywhere
 * else, so only the library's own build may define KCSCENARIOMAIN_LIBRARY.
 */
#pragma once

#include <QtGlobal>

#if defined(KCSCENARIOMAIN_LIBRARY)
#define KCSCENARIOMAIN_EXPORT Q_DECL_EXPORT
#else
#define KCSCENARIOMAIN_EXPORT Q_DECL_IMPORT
#endif
