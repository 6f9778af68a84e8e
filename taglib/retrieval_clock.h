// The time source of the random choice (whole seconds); replaceable in tests.
#pragma once

#include <cstdint>

namespace taglib {

using RetrievalClock = int64_t (*)();
// Null brings back the system clock.
void SetRetrievalClock(RetrievalClock clock);

}  // namespace taglib
