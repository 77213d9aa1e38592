/*
 * Gives the raw input interface its out-of-line virtual destructor.
 */
#include "ikcrawinput.h"

IKcRawInput::~IKcRawInput() = default;
