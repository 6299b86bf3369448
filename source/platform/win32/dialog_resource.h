#pragma once

// Identifiers of the configuration dialog in the executable's resources (demo_resources.rc.in
// holds the template itself and uses the same numbers).
namespace platform::dialog_resource {

inline constexpr int kDialogId = 101;
inline constexpr int kModeList = 1001;
inline constexpr int kFullscreenBox = 1002;
inline constexpr int kVsyncBox = 1003;

} // namespace platform::dialog_resource
