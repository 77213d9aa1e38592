/*
 * Implements just the constructor, which passes the parent on to QObject.
 */
#include "kccefcallback.h"

namespace kcfacet {

KcCefCallBack::KcCefCallBack(QObject* parent)
    : QObject(parent)
{
}

} // namespace kcfacet
