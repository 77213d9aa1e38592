/*
 * Gives the input loop interface its out-of-line virtual destructor.
 */
#include "ikcrawinputloop.h"

IKcRawInputLoop::~IKcRawInputLoop() = default;
