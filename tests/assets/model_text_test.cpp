#include "assets/model_text.h"
#include "assets/stream_model_reader.h"
#include "support/model_text_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

bool SameVertex(const ModelVertex& a, const ModelVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v && a.nx == b.nx &&
           a.ny == b.ny && a.nz == b.nz;
}

std::vector<ModelVertex> Parse(const std::string& text, bool expectSuccess = true) {
    std::vector<ModelVertex> vertices;
    EXPECT_EQ(ParseModelVertices(text, vertices), expectSuccess) << text.substr(0, 200);
    return vertices;
}

const std::vector<ModelVertex> kTriangle = {
    {-1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f},
    {0.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, -1.0f},
    {1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f},
};

void ExpectVertices(const std::vector<ModelVertex>& actual, const std::vector<ModelVertex>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(SameVertex(actual[i], expected[i])) << "vertex " << i;
    }
}

TEST(ModelText, ReadsTheShippedLayout) {
    ExpectVertices(Parse(testing_support::BuildModelText(kTriangle)), kTriangle);
}

TEST(ModelText, AcceptsAnyLabelsAndLineStructure) {
    const std::string numbers = "-1 0 0.5 0 1 0 0 -1\n0 1 0.5 0.5 0 0 0 -1\n1 0 0.5 1 1 0 0 -1\n";
    const std::string variants[] = {
        // any label before the first colon, nothing but the colons examined
        "Count:3\n\nData:\n\n" + numbers,
        ":3:\n\n" + numbers,
        "anything at all, even digits 12345: 3 more words: \n" + numbers,
        // numbers spread over lines, several vertices on one line, any white space between them
        "Vertex Count: 3\n\nData:\n\n-1\n0\n0.5\n0 1 0 0 -1 0 1 0.5 0.5 0\t0 0 -1\r\n1 0 0.5 1 1 0 0 -1",
        "Vertex Count:\n\n  3\n\nData:\r\n\v\f-1 0 0.5 0 1 0 0 -1 0 1 0.5 0.5 0 0 0 -1 1 0 0.5 1 1 0 0 -1",
        // text after the last record is never read
        "Vertex Count: 3\n\nData:\n\n" + numbers + "this is not a number: 1e99999",
        "Vertex Count: 3\n\nData:\n\n" + numbers + "4 5 6 7 8 9 10 11\n",
    };
    for (const std::string& text : variants) {
        ExpectVertices(Parse(text), kTriangle);
    }
}

TEST(ModelText, DiscardsTheTwoCharactersAfterTheSecondColonWhateverTheyAre) {
    const std::vector<ModelVertex> vertices = Parse("Vertex Count: 1\nData:12.5 2 3 4 5 6 7 8");
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_EQ(vertices[0].x, 0.5f) << "the \"12\" is lost";
    EXPECT_EQ(vertices[0].nz, 8.0f);

    EXPECT_EQ(Parse("Count: 1 Data:\n1 2 3 4 5 6 7 8 9")[0].x, 2.0f)
        << "\"\\n1\" is lost, the next number is x";
}

TEST(ModelText, ReadsACountOfZeroAsNoVertices) {
    EXPECT_TRUE(Parse("Vertex Count: 0\n\nData:\n\n").empty());
}

TEST(ModelText, RejectsTextThatIsNotAModel) {
    const std::string rejected[] = {
        "",                                               // no colon at all
        "Vertex Count 3 Data 1 2 3 4 5 6 7 8",            // no colon at all
        "Vertex Count: 1 Data 1 2 3 4 5 6 7 8",           // no second colon
        "Vertex Count: 1\nData:",                         // nothing to discard after it
        "Vertex Count: 0\nData:\n",                       // one character where two are discarded
        "Vertex Count: three\n\nData:\n\n",               // the count is not a number
        "Vertex Count: -1\n\nData:\n\n1 2 3 4 5 6 7 8",   // a negative count
        "Vertex Count: 2\n\nData:\n\n1 2 3 4 5 6 7 8",    // one record missing
        "Vertex Count: 1\n\nData:\n\n1 2 3 4 5 6 7",      // one number missing
        "Vertex Count: 1\n\nData:\n\n1 2 3 x 5 6 7 8",    // a malformed number
        "Vertex Count: 1\n\nData:\n\n1 2 3 4e 5 6 7 8",   // an incomplete number
        "Vertex Count: 1\n\nData:\n\n1 2 3 4 5 6 7 1e39", // a number beyond the float range
    };
    for (const std::string& text : rejected) {
        EXPECT_TRUE(Parse(text, false).empty());
    }
}

// A forged count must fail on the size of the text, not on the size of memory.
TEST(ModelText, RejectsCountsTheTextCannotHoldWithoutAllocatingForThem) {
    const std::string counts[] = {"2147483647", "2147483648", "99999999999999999999", "-2147483648"};
    for (const std::string& count : counts) {
        std::vector<ModelVertex> vertices;
        EXPECT_FALSE(ParseModelVertices(
            "Vertex Count: " + count + "\n\nData:\n\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", vertices))
            << count;
        EXPECT_EQ(vertices.capacity(), 0u) << count;
    }
}

TEST(ModelText, ReadsAPlanetSizedFileLikeAStream) {
    std::vector<ModelVertex> planet;
    for (int i = 0; i < 11520; ++i) {
        const float t = static_cast<float>(i) / 11520.0f;
        planet.push_back({t * 2.0f - 1.0f, 1.0f - t, t * t, t, 1.0f - t * 0.5f, -t, t * 0.25f, 0.333333f});
    }
    const std::string text = testing_support::BuildModelText(planet);
    const std::vector<ModelVertex> fast = Parse(text);
    std::vector<ModelVertex> stream;
    ASSERT_TRUE(testing_support::ReadModelWithStream(text, stream));
    ExpectVertices(fast, stream);
    EXPECT_EQ(fast.size() / 3, 3840u) << "triangles";
}

} // namespace
