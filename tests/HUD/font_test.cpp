/*
 * Checks the two halves of Font without a GPU device: reading the glyph table from a text file,
 * and laying out text as quads. The file tests write good or damaged tables and load them through
 * LoadGlyphsOrGiveUp, which guards against a reading loop that never ends. The layout tests skip
 * the file and fill the table with MakeByHand, so that every position and width can be worked out
 * on paper. BuildGlyphQuads and TextWidth must agree on how far each character moves the pen, so
 * they are checked on the same strings.
 */
#include "HUD/font.h"

#include "hud_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::ScopedWorkingDirectory;

// A well-formed glyph file: entry i has left i / 100, right i / 100 + 0.005, width i % 7 + 5.
std::string GlyphFile(int entries = kGlyphCount) {
    std::string text;
    for (int i = 0; i < entries; ++i) {
        const int code = kFirstGlyphCode + i;
        // Entry 65, for example, is the line "97 a 0.650000 0.655000 7", since 65 % 7 + 5 is 7.
        // The first entry is the space, so its line has three blanks in a row, and a reader that
        // skips white space to find the character would lose its place there.
        text += std::to_string(code) + " " + static_cast<char>(code) + " " + std::to_string(i / 100.0) + " " +
                std::to_string(i / 100.0 + 0.005) + " " + std::to_string(i % 7 + 5) + "\n";
    }
    return text;
}

void WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the line ends as given on every platform, and the temporary stream closes
    // the file before the caller reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// LoadGlyphs on its own thread; a reading loop that never ends fails the test instead of hanging
// the whole run.
bool LoadGlyphsOrGiveUp(Font& font, const std::string& path) {
    // The lambda holds references to font and path, so this function may not return while the
    // thread still runs.
    std::packaged_task<bool()> task([&] { return font.LoadGlyphs(path); });
    std::future<bool> result = task.get_future();
    std::thread reader(std::move(task));
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "LoadGlyphs did not return for " << path;
        // A running thread cannot be stopped, and destroying a joinable std::thread calls
        // std::terminate. Leaving through _Exit skips all destructors and ends the process, so
        // tests that would follow do not run.
        std::_Exit(1);
    }
    reader.join();
    // get also rethrows an exception that LoadGlyphs threw on the other thread, so it surfaces in
    // the calling test.
    return result.get();
}

TEST(FontGlyphFile, ReadsEveryEntryInOrder) {
    ScopedWorkingDirectory dir;
    WriteFile("glyphs.txt", GlyphFile());
    Font font;
    ASSERT_TRUE(LoadGlyphsOrGiveUp(font, "glyphs.txt"));
    for (int i = 0; i < kGlyphCount; ++i) {
        SCOPED_TRACE(i);
        // The table is indexed from 0 by position, not by character code: index 0 holds
        // kFirstGlyphCode.
        const FontGlyph& glyph = font.m_glyphs[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(glyph.left, static_cast<float>(i / 100.0));
        EXPECT_FLOAT_EQ(glyph.right, static_cast<float>(i / 100.0 + 0.005));
        // The width goes through 5 to 11 and starts again, so neighbouring entries differ and a
        // shift by one entry would show.
        EXPECT_EQ(glyph.width, i % 7 + 5);
    }
}

TEST(FontGlyphFile, BadFilesFailWithoutHanging) {
    const std::string good = GlyphFile();
    struct Case {
        const char* name;
        std::string text;
    };
    // The table needs one entry for each code from 32 to 126, which makes 95. The cases cut the
    // last line "126 ~ 0.940000 0.945000 8" at different points, since input that runs out in the
    // middle of an entry is where a loop waiting for a certain character could spin for ever.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"94 entries", GlyphFile(94)},
        {"ends inside the last code", good.substr(0, good.rfind("126"))+ "12"},
        {"ends after the last code", good.substr(0, good.rfind("126")) + "126 "},
        {"ends before the last width", good.substr(0, good.rfind(' '))},
        {"a letter where a number belongs", "32   x 0.1 3\n" + good.substr(good.find('\n') + 1)},
        {"no spaces at all", std::string(4000, 'x')},
        {"line ends only", std::string(500, '\n')},
    };
    ScopedWorkingDirectory dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("glyphs.txt", c.text);
        Font font;
        EXPECT_FALSE(LoadGlyphsOrGiveUp(font, "glyphs.txt"));
        // The table is there even so, for Release to free.
        EXPECT_NE(font.m_glyphs, nullptr);
    }
}

TEST(FontGlyphFile, MissingFileFailsAndKeepsTheTable) {
    ScopedWorkingDirectory dir;
    Font font;
    EXPECT_FALSE(font.LoadGlyphs("no-such-file.txt"));
    EXPECT_NE(font.m_glyphs, nullptr);
    // Release must also work after a failed load and leave the pointer null.
    font.Release();
    EXPECT_EQ(font.m_glyphs, nullptr);
}

TEST(FontGlyphFile, TheGeneratedFontIsReadable) {
    Font font;
    // Here the table comes from the build's own output, so its values are not known in advance;
    // the checks below are limited to what any usable font must satisfy.
    ASSERT_TRUE(font.LoadGlyphs(hud_test::BuildFile(kGlyphFilePath).string()));
    for (int i = 0; i < kGlyphCount; ++i) {
        SCOPED_TRACE(i);
        const FontGlyph& glyph = font.m_glyphs[static_cast<std::size_t>(i)];
        EXPECT_GT(glyph.width, 0);
        // Strictly less: a glyph with equal edges would sample a single column of the image across
        // its whole quad.
        EXPECT_LT(glyph.left, glyph.right);
        EXPECT_GE(glyph.left, 0.0f);
        EXPECT_LE(glyph.right, 1.0f);
        if (i > 0) {
            // Side by side in one row, without overlap.
            EXPECT_GE(glyph.left, font.m_glyphs[static_cast<std::size_t>(i - 1)].right);
        }
    }
}

// Fills the glyph table of `font` by hand.
void MakeByHand(Font& font) {
    // make_unique value-initialises the array, so slots not set below hold no random data. The
    // test strings use just the four characters set here, the space, and codes outside the table.
    font.m_glyphs = std::make_unique<FontGlyph[]>(kGlyphCount);
    font.m_height = 32.0f;
    font.m_spaceWidth = 3;
    font.m_glyphs['a' - kFirstGlyphCode] = {0.25f, 0.3125f, 10};
    font.m_glyphs['b' - kFirstGlyphCode] = {0.5f, 0.5625f, 12};
    font.m_glyphs['?' - kFirstGlyphCode] = {0.75f, 0.78125f, 7};
    // Width 0 with equal edges, for the case of a glyph that takes up no room of its own.
    font.m_glyphs['z' - kFirstGlyphCode] = {0.9f, 0.9f, 0};
}

// Compares six vertices from v on with the two triangles of one quad. The y axis points up, so the
// lower edge is y - h and has v = 1, while the upper edge has v = 0. Both triangles run clockwise
// from the upper left corner, and an order changed in BuildGlyphQuads would fail here.
void ExpectQuad(const TextVertex* v, float x, float y, float w, float h, float left, float right) {
    const TextVertex expected[6] = {
        {x, y, 0, left, 0},      {x + w, y - h, 0, right, 1}, {x, y - h, 0, left, 1},
        {x, y, 0, left, 0},      {x + w, y, 0, right, 0},     {x + w, y - h, 0, right, 1},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(v[i].z, 0.0f);
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u);
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v);
    }
}

TEST(FontLayout, LetterSpaceLetter) {
    Font font;
    MakeByHand(font);
    std::vector<TextVertex> vertices(20);
    // The count is of vertices, not characters: two letters give 2 * 6 = 12, and the space adds
    // none.
    ASSERT_EQ(font.BuildGlyphQuads(vertices, "a b", -100.0f, 50.0f), 12u);
    ExpectQuad(&vertices[0], -100.0f, 50.0f, 10.0f, 32.0f, 0.25f, 0.3125f);
    // b after a's width, one pixel of spacing and the three pixels of the space.
    ExpectQuad(&vertices[6], -100.0f + 10 + 1 + 3, 50.0f, 12.0f, 32.0f, 0.5f, 0.5625f);
    // Nothing past the text.
    EXPECT_FLOAT_EQ(vertices[12].x, 0.0f);
    // The width comes to 27 because the pixel of spacing after the last letter counts too.
    EXPECT_EQ(font.TextWidth("a b"), 10 + 1 + 3 + 12 + 1);
}

TEST(FontLayout, SpacesZeroWidthAndMissingGlyphs) {
    Font font;
    MakeByHand(font);
    struct Case {
        const char* name;
        std::string text;
        std::size_t vertices;
        int width;
    };
    // A space moves the pen by 3 with no spacing pixel, and any drawn glyph by its width plus 1:
    // the four spaces give 12, z gives 0 + 1, and ? gives 7 + 1. The byte above 127 is negative
    // where char is signed, so an index computed from it directly would fall before the table.
    const std::vector<Case> cases = {
        {"empty", "", 0, 0},
        {"only spaces", "    ", 0, 12},
        {"a glyph of width 0 still has its quad", "z", 6, 1},
        {"a character without a glyph is drawn as ?", "\x7f", 6, 8},
        {"a byte above 127 is drawn as ?", "\xe9", 6, 8},
        {"mixed", " a ", 6, 3 + 11 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextVertex> vertices(64);
        EXPECT_EQ(font.BuildGlyphQuads(vertices, c.text, 0.0f, 0.0f), c.vertices);
        EXPECT_EQ(font.TextWidth(c.text), c.width);
    }
    // A code below the first glyph takes the same way out: the quad has the width 7 and the
    // texture edges of the question mark.
    std::vector<TextVertex> vertices(6);
    font.BuildGlyphQuads(vertices, "\x01", 4.0f, 8.0f);
    ExpectQuad(vertices.data(), 4.0f, 8.0f, 7.0f, 32.0f, 0.75f, 0.78125f);
}

TEST(FontLayout, NeverWritesPastTheArray) {
    Font font;
    MakeByHand(font);
    // Sevens serve as a marker, since zeros could also be a value that BuildGlyphQuads wrote.
    std::vector<TextVertex> vertices(20, TextVertex{7, 7, 7, 7, 7});
    // Room for three quads in the first 18 vertices; the last two stay untouched.
    EXPECT_EQ(font.BuildGlyphQuads(std::span(vertices).first(18), "abab", 0.0f, 0.0f), 18u);
    EXPECT_FLOAT_EQ(vertices[18].x, 7.0f);
    EXPECT_FLOAT_EQ(vertices[19].v, 7.0f);
}

TEST(FontLayout, AFontWithoutGlyphsWritesNothing) {
    Font font;
    std::vector<TextVertex> vertices(12);
    // The table pointer was never set, so both methods must check it before they look up a
    // character.
    EXPECT_EQ(font.BuildGlyphQuads(vertices, "ab", 0.0f, 0.0f), 0u);
    EXPECT_EQ(font.TextWidth("ab"), 0);
}

} // namespace
