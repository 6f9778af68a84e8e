// The time source of the random choice (whole seconds); replaceable in tests.
#pragma once

#include <cstdint>

namespace taglib {

using RetrievalClock = int64_t (*)();
// Null brings back the system clock.
void SetRetrievalClock(RetrievalClock clock);
// The current time of the random choice.
int64_t RetrievalSeconds();

}  // namespace taglib
