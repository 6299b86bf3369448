// Compiled into each executable on its own, with that executable's switches.
#include "app/demo_settings.h"

#ifdef DEMO_SWITCHES_OFF
constexpr DiagnosticSwitches kSwitches{false, false, false, false};
#else
constexpr DiagnosticSwitches kSwitches{DEMO_DEBUG_KEYS != 0, DEMO_SHOW_HUD != 0, DEMO_WRITE_LOG != 0,
                                       DEMO_OPEN_CONSOLE != 0};
#endif

extern const DiagnosticSwitches kBuildSwitches = kSwitches;
