/*
 * Holds the replaceable seconds source behind RetrievalSeconds; it starts as std::time, and a null
 * clock restores that.
 */
#include "taglib/retrieval_clock.h"

#include <ctime>

namespace taglib {
namespace {

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
RetrievalClock g_clock = SystemSeconds;

}  // namespace

void SetRetrievalClock(RetrievalClock clock) { g_clock = clock ? clock : SystemSeconds; }
int64_t RetrievalSeconds() { return g_clock(); }

}  // namespace taglib
