/*
 * Defines the per-thread request and response bytes, both zero when a thread starts.
 */
#include "rt/calls.h"

namespace rt {

thread_local uint8_t GlobalRequest = 0;
thread_local uint8_t GlobalResponse = 0;

}  // namespace rt
