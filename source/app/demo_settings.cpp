/*
 * Holds the one settings record, built on the first call to Settings() and shared from then on.
 */
#include "app/demo_settings.h"

DemoSettings& Settings() {
    static DemoSettings settings;
    return settings;
}
