#pragma once

namespace platform {

// Called between two steps of the start-up, which runs for a second or more before the first frame.
// A page hands the browser a turn now and then, so that what it shows ("starting") is painted and
// it keeps answering; a desktop window system needs nothing here.
void YieldDuringStartUp();

} // namespace platform
