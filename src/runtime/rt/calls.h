// The request/response pair between a list and the procedure it runs, one pair per thread: a list
// sets the request and runs the form on its own thread, which answers in the response.  The window
// layer and the module's rules use these same variables.
#pragma once
#include <cstdint>

namespace rt {

extern thread_local uint8_t GlobalRequest;
extern thread_local uint8_t GlobalResponse;

}  // namespace rt
