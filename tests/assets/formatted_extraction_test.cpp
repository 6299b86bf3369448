/*
 * Holds formatted::ExtractFloat and formatted::ExtractInt to the behaviour of the standard
 * stream's >> operator, which serves as the reference, so no expected numbers are written down.
 * Each text goes through both readers, and success, value and end position are compared. Fixed
 * lists cover the edges of the number grammar and of the value ranges, and a seeded random test
 * reads several numbers in a row from one text.
 */
#include "assets/formatted_extraction.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

namespace {

// What `stream >> value` does with the text: whether it failed, the value and how far it read.
template <typename T> struct StreamOutcome {
    bool ok = false;
    T value{};
    std::size_t consumed = 0;
};

template <typename T> StreamOutcome<T> ExtractWithStream(const std::string& text) {
    std::istringstream stream(text);
    StreamOutcome<T> outcome;
    stream >> outcome.value;
    // fail() and not good(): a number that runs to the end of the text sets the end-of-file bit,
    // which is no failure.
    outcome.ok = !stream.fail();
    // Asked of the buffer directly, because tellg() returns -1 once the stream has failed, and the
    // position after a failure is compared too.
    outcome.consumed = static_cast<std::size_t>(stream.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
    return outcome;
}

// consumed is the start position on entry, 0 here, and the end position on return. Every type but
// float goes to ExtractInt.
template <typename T> StreamOutcome<T> ExtractFast(const std::string& text) {
    StreamOutcome<T> outcome;
    if constexpr (std::is_same_v<T, float>) {
        outcome.ok = formatted::ExtractFloat(text, outcome.consumed, outcome.value);
    } else {
        outcome.ok = formatted::ExtractInt(text, outcome.consumed, outcome.value);
    }
    return outcome;
}

// Comparing bits tells -0 from 0, which == takes as equal; tokens such as "-0.0" and "-1e-400"
// depend on it.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

void ExpectSameAsStream(const std::string& text, const StreamOutcome<float>& fast) {
    const auto stream = ExtractWithStream<float>(text);
    EXPECT_EQ(fast.ok, stream.ok) << '"' << text << '"';
    EXPECT_EQ(fast.consumed, stream.consumed) << '"' << text << '"';
    // For floats the value counts only after a success; what a failed read leaves in it is not
    // compared.
    if (stream.ok) {
        EXPECT_EQ(Bits(fast.value), Bits(stream.value))
            << '"' << text << "\" " << fast.value << " vs " << stream.value;
    }
}

TEST(ExtractFloat, MatchesStreamExtractionOnEveryKindOfToken) {
    const std::string tokens[] = {
        // plain, signed and fractional forms
        "0",
        "1",
        "-1",
        "+1",
        "1.5",
        "-.5",
        ".5",
        "5.",
        "-0",
        "-0.0",
        "00012.50",
        "  \t\n\v\f\r7",
        // incomplete numbers, which fail after consuming what the grammar took
        "",
        "   ",
        ".",
        "-",
        "+",
        "e5",
        ".e5",
        "1e",
        "1e+",
        "1e-",
        "-.",
        "+-1",
        "--1",
        "1e+-5",
        // exponents
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "1.e5",
        "1e5.5",
        "1e5e5",
        "2.5E-3x",
        // where the grammar stops
        "1.2.3",
        "1,5",
        "1-2",
        "0x1p3",
        "inf",
        "nan",
        "12abc",
        "7 8",
        // rounding to the nearest float, ties to even
        "0.1",
        "16777217",
        "16777219",
        "1.00000005960464477539062500000000000001",
        "1.000000059604644775390625",
        "123456789012345678901234567890",
        std::string(400, '9'),
        "0." + std::string(400, '0') + "1",
        // the ends of the float range: overflow fails, underflow does not
        "3.4028235e38",
        "3.4028236e38",
        "3.5e38",
        "-1e39",
        "1e-38",
        "1e-45",
        "1e-46",
        "1e-400",
        "1e99999999999999999999",
        "1e-99999999999999999999",
        "-1e-400",
        // the shipped model columns
        "  -0.707107",
        "  12.000000",
        "0.500000\n",
    };
    for (const std::string& token : tokens) {
        ExpectSameAsStream(token, ExtractFast<float>(token));
    }
}

TEST(ExtractInt, MatchesStreamExtractionOnEveryKindOfToken) {
    const std::string tokens[] = {
        "0",
        "-0",
        "+7",
        "007",
        "\n\n 12",
        "42abc",
        "0x10",
        "1.5",
        "",
        "-",
        "+",
        " +",
        "--3",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "99999999999999999999999",
    };
    for (const std::string& token : tokens) {
        const auto fast = ExtractFast<int>(token);
        const auto stream = ExtractWithStream<int>(token);
        EXPECT_EQ(fast.ok, stream.ok) << '"' << token << '"';
        EXPECT_EQ(fast.consumed, stream.consumed) << '"' << token << '"';
        // Compared after failures as well. The stream stores 0 when there is no number and the
        // nearest limit when it does not fit, so "2147483648" fails and still leaves 2147483647.
        EXPECT_EQ(fast.value, stream.value) << '"' << token << '"';
    }
}

// Random texts over the characters the number grammar cares about, read number after number by both
// readers until the stream fails.
TEST(ExtractFloat, MatchesStreamExtractionOnRandomTexts) {
    // Digits fill 40 of the 51 places, so numbers come up often, with signs, points, exponents and
    // blanks breaking them at odd spots.
    const std::string alphabet = "0123456789012345678901234567890123456789..eE+-  \n\tx";
    // The seed is fixed and the generator's sequence is set by the standard. Taking remainders
    // instead of using a distribution keeps the texts the same with every library.
    std::mt19937 random(20261214);
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 23, so empty texts occur too.
        std::string text(random() % 24, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        std::istringstream stream(text);
        std::size_t position = 0;
        // The stream keeps its own place while position carries the other reader's. The loop ends
        // because each success uses up at least one digit and the end of the text fails.
        while (true) {
            float expected = 0.0f;
            stream >> expected;
            float actual = 0.0f;
            const bool ok = formatted::ExtractFloat(text, position, actual);
            // Success and position are checked before the break, so the failing read that ends a
            // text is compared as well.
            ASSERT_EQ(ok, !stream.fail()) << '"' << text << '"';
            ASSERT_EQ(position,
                      static_cast<std::size_t>(stream.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in)))
                << '"' << text << '"';
            if (!ok) {
                break;
            }
            ASSERT_EQ(Bits(actual), Bits(expected)) << '"' << text << '"';
        }
    }
}

} // namespace
