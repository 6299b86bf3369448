/*
 * Checks how display modes become the entries of the configuration dialog and how the dialog's
 * answer becomes settings. BuildModeList makes the list, DialogContent turns it into what the
 * dialog shows, and ApplyDialogAnswer combines it with the user's answer. The chosen size comes
 * back as the entry's text, so formatting and parsing must agree, while the refresh rate comes
 * from the list and not from the chosen entry.
 */
#include "app/config_dialog.h"
#include "app/mode_list.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::DesktopReference;
using platform::DialogResult;
using platform::DisplayMode;

TEST(ModeEntry, FormatsSizeAndRateWithTwoDecimalsAndParsesBack) {
    struct Case {
        DisplayMode mode;
        const char* text;
    };
    // The fractions show the rounding: 60000 / 1001 is 59.9400..., printed 59.94, and 143856 /
    // 1000 is 143.856, printed 143.86. A numerator of 0 prints as 0.00.
    const Case cases[] = {
        {{1920, 1080, 60, 1}, "1920x1080 @ 60.00Hz"},
        {{1280, 720, 60000, 1001}, "1280x720 @ 59.94Hz"},
        {{2560, 1080, 143856, 1000}, "2560x1080 @ 143.86Hz"},
        {{800, 600, 0, 1}, "800x600 @ 0.00Hz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatModeEntry(c.mode), c.text);
        // Only the size is read back; two printed decimals could not restore a fraction such as
        // 60000 / 1001.
        const ParsedModeEntry parsed = ParseModeEntry(c.text);
        EXPECT_EQ(parsed.width, c.mode.width) << c.text;
        EXPECT_EQ(parsed.height, c.mode.height) << c.text;
    }
}

TEST(ModeEntry, ParsingKeepsZeroWhereTheTextGivesNothing) {
    struct Case {
        const char* text;
        int width;
        int height;
    };
    // A missing number leaves its field at 0 without an error: "1024x" gives 1024 and 0, and "Hz",
    // which has no digits, gives 0 and 0.
    const Case cases[] = {
        {"", 0, 0}, {"Hz", 0, 0}, {"1024", 1024, 0}, {"1024x", 1024, 0}, {"1024x768", 1024, 768}};
    for (const Case& c : cases) {
        const ParsedModeEntry parsed = ParseModeEntry(c.text);
        EXPECT_EQ(parsed.width, c.width) << c.text;
        EXPECT_EQ(parsed.height, c.height) << c.text;
    }
}

// One BuildModeList call and its expected result. The rate is empty when no mode matches the
// desktop, which tells a real match on entry 0 from the fallback to entry 0.
struct ListCase {
    const char* name;
    std::vector<DisplayMode> modes;
    DesktopReference desktop;
    std::vector<std::string> entries;
    // An index into entries, not modes: in the first case the desktop's mode last stands at
    // modes[2] but is entry 1.
    int selected;
    std::optional<std::uint32_t> numerator;
    std::optional<std::uint32_t> denominator;
};

TEST(ModeList, FillsTheListAsTheOutputOrdersItAndSelectsTheLastDesktopMatch) {
    const DesktopReference desktop60{1920, 1080, 60, 1};
    // A repeated text is skipped even when its first copy is not adjacent, and before the desktop
    // test: 59940 / 1000 equals the desktop's 59.94 Hz, but its text is already listed, so 60000 /
    // 1001 is stored. Were it tested, the last match would win and store 59940 / 1000. As for the
    // tolerance, 59.95 Hz is 0.05 away from 60 and matches, 60.20 Hz is 0.2 away and does not.
    const ListCase cases[] = {
        {"modes differing only in what the text hides are listed once",
         {{1280, 720, 60, 1}, {1920, 1080, 60, 1}, {1920, 1080, 60, 1}, {1280, 720, 60, 1}},
         desktop60,
         {"1280x720 @ 60.00Hz", "1920x1080 @ 60.00Hz"},
         1,
         60u,
         1u},
        {"of two rates printed alike, the first is the one tested against the desktop",
         {{1920, 1080, 60000, 1001}, {1920, 1080, 59940, 1000}},
         {1920, 1080, 5994, 100},
         {"1920x1080 @ 59.94Hz"},
         0,
         60000u,
         1001u},
        {"several desktop matches: the last one wins",
         {{1920, 1080, 60, 1}, {1920, 1080, 5995, 100}, {1280, 720, 60, 1}},
         desktop60,
         {"1920x1080 @ 60.00Hz", "1920x1080 @ 59.95Hz", "1280x720 @ 60.00Hz"},
         1,
         5995u,
         100u},
        {"the rate must be within 0.1 Hz of the desktop's",
         {{1920, 1080, 6020, 100}, {1920, 1080, 50, 1}},
         desktop60,
         {"1920x1080 @ 60.20Hz", "1920x1080 @ 50.00Hz"},
         0,
         std::nullopt,
         std::nullopt},
        {"the size must be the desktop's in both directions",
         {{1920, 1200, 60, 1}, {1080, 1920, 60, 1}, {1920, 1080, 60, 1}},
         desktop60,
         {"1920x1200 @ 60.00Hz", "1080x1920 @ 60.00Hz", "1920x1080 @ 60.00Hz"},
         2,
         60u,
         1u},
        {"no desktop match: the first entry, no rate",
         {{1280, 720, 60, 1}, {1024, 768, 60, 1}},
         desktop60,
         {"1280x720 @ 60.00Hz", "1024x768 @ 60.00Hz"},
         0,
         std::nullopt,
         std::nullopt},
        {"no output: nothing listed", {}, {0, 0, 0, 1}, {}, 0, std::nullopt, std::nullopt},
    };
    for (const ListCase& c : cases) {
        const ModeList list = BuildModeList(c.modes, c.desktop);
        EXPECT_EQ(list.entries, c.entries) << c.name;
        EXPECT_EQ(list.selected, c.selected) << c.name;
        EXPECT_EQ(list.refreshNumerator, c.numerator) << c.name;
        EXPECT_EQ(list.refreshDenominator, c.denominator) << c.name;
    }
}

// The dialog's answer as it lands in the settings.
struct AnswerCase {
    const char* name;
    std::vector<DisplayMode> modes;
    platform::ConfigDialogAnswer answer;
    int width;
    int height;
    bool fullscreen;
    bool vsync;
    // Fresh settings hold the rate 0 / 1, so that pair means no rate was written.
    std::uint32_t numerator;
    std::uint32_t denominator;
};

TEST(ConfigurationDialog, WritesTheChoicesAndTheDesktopRefreshRateIntoTheSettings) {
    const DesktopReference desktop{1920, 1080, 60, 1};
    const std::vector<DisplayMode> desktopAnd50Hz{{1280, 720, 50, 1}, {1920, 1080, 60, 1}};
    // Fresh settings are 1080 x 1920, fullscreen, with vertical sync, so these values mark
    // untouched fields. Choosing 1280x720 at 50 Hz still stores 60 / 1, the rate of the desktop's
    // entry. With Demo the two boxes are written even if no entry was chosen.
    const AnswerCase cases[] = {
        {"the desktop's rate whatever size is chosen",
         desktopAnd50Hz,
         {DialogResult::Demo, "1280x720 @ 50.00Hz", true, true},
         1280,
         720,
         true,
         true,
         60,
         1},
        {"unticked boxes: windowed without vertical sync",
         desktopAnd50Hz,
         {DialogResult::Demo, "1920x1080 @ 60.00Hz", false, false},
         1920,
         1080,
         false,
         false,
         60,
         1},
        {"an empty list keeps 1080 x 1920",
         {},
         {DialogResult::Demo, std::nullopt, true, false},
         1080,
         1920,
         true,
         false,
         0,
         1},
        {"no desktop match keeps the rate 0 / 1",
         {{1280, 720, 50, 1}},
         {DialogResult::Demo, "1280x720 @ 50.00Hz", true, true},
         1280,
         720,
         true,
         true,
         0,
         1},
        {"\"Die\" changes nothing but the rate the list filling stored",
         desktopAnd50Hz,
         {DialogResult::Die, std::nullopt, false, false},
         1080,
         1920,
         true,
         true,
         60,
         1},
        {"a dialog that could not be shown changes nothing",
         desktopAnd50Hz,
         {DialogResult::Failed, std::nullopt, false, false},
         1080,
         1920,
         true,
         true,
         0,
         1},
    };
    for (const AnswerCase& c : cases) {
        DemoSettings settings;
        const ModeList list = BuildModeList(c.modes, desktop);
        ApplyDialogAnswer(list, c.answer, settings);
        EXPECT_EQ(settings.width, c.width) << c.name;
        EXPECT_EQ(settings.height, c.height) << c.name;
        EXPECT_EQ(settings.fullscreen, c.fullscreen) << c.name;
        EXPECT_EQ(settings.vsync, c.vsync) << c.name;
        EXPECT_EQ(settings.refreshNumerator, c.numerator) << c.name;
        EXPECT_EQ(settings.refreshDenominator, c.denominator) << c.name;
    }
}

TEST(ConfigurationDialog, OpensWithTheListTheSelectionAndTheBoxesOfTheSettings) {
    const ModeList list = BuildModeList({{1280, 720, 60, 1}, {1920, 1080, 60, 1}}, {1920, 1080, 60, 1});
    DemoSettings settings;
    // Moved off its default, so the unticked box can only come from the settings.
    settings.vsync = false;
    const platform::ConfigDialogContent content = DialogContent(list, settings);
    EXPECT_EQ(content.modeEntries, list.entries);
    EXPECT_EQ(content.selectedEntry, 1);
    EXPECT_TRUE(content.fullscreen);
    EXPECT_FALSE(content.vsync);

    const platform::ConfigDialogContent empty = DialogContent(BuildModeList({}, {}), DemoSettings{});
    EXPECT_TRUE(empty.modeEntries.empty());
    // BuildModeList selects 0 even for an empty list; DialogContent turns that into -1, as there
    // is no entry 0.
    EXPECT_EQ(empty.selectedEntry, -1);
}

} // namespace
