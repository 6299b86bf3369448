#include "platform/presence.h"

namespace platform {

// A desktop window stays the demo's while it runs: the music plays on whatever covers it, and the
// clock runs with it.
std::int64_t NanosecondsAway() { return 0; }

} // namespace platform
