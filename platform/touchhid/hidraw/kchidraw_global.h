/*
 * Switches the class export macro between building and using the library.
 */
#pragma once

#include <QtGlobal>

#if defined(KCHIDRAW_LIBRARY)
#define KCHIDRAW_EXPORT Q_DECL_EXPORT
#else
#define KCHIDRAW_EXPORT Q_DECL_IMPORT
#endif
