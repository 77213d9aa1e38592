/*
 * Gives the responder interface its parentless constructor and its destructor.
 */
#include "ikcdevicelisten.h"

IKcDeviceListen::IKcDeviceListen()
    : QObject(nullptr)
{
}

IKcDeviceListen::~IKcDeviceListen() = default;
