// The analyze command writes its JSON lines itself; they must be the bytes
// nlohmann's dump() writes for the same object, whatever a message holds.
#include "cli/json_line.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "cli/json_text.hpp"

namespace orvel::cli {
namespace {

TEST(JsonLine, WritesWhatDumpWritesForEveryByte) {
    std::vector<std::string> texts = {"",
                                      "plain",
                                      "\"quoted\" \\ back/slash",
                                      "tab\there\r\n",
                                      std::string("nul\0in", 6),
                                      "\x7f\x80\xff\xc3\xa9"};
    for (int b = 0; b < 256; ++b) texts.push_back(std::string(1, static_cast<char>(b)) + "x");
    for (const std::string& text : texts) {
        std::string line;
        JsonLine(line).Text("k", text).End();
        OrderedJson j;
        j["k"] = JsonText(text);
        ASSERT_EQ(line, j.dump()) << static_cast<int>(text.empty() ? 0 : text[0]);
    }
}

TEST(JsonLine, NestedObjectsListsNumbersAndBooleansAsDumpWrites) {
    const std::vector<std::string> empty;
    const std::vector<std::string> words = {"a\"b", "\xe9t\xe9", ""};
    std::string line;
    JsonLine j(line);
    j.Text("file", "/tmp/x.eml");
    j.BeginObject("analysis").Number("percentage", -33).Text("reason", "<-News").EndObject();
    j.Bool("delete", true).Bool("bounce", false);
    j.TextList("bad_words", words).TextList("links", empty);
    j.Unsigned("text_lines", std::numeric_limits<uint64_t>::max());
    j.BeginObject("counts").Number("min", std::numeric_limits<int64_t>::min()).EndObject();
    j.BeginObject("none").EndObject();
    j.End();

    OrderedJson expected;
    expected["file"] = "/tmp/x.eml";
    expected["analysis"] = {{"percentage", -33}, {"reason", "<-News"}};
    expected["delete"] = true;
    expected["bounce"] = false;
    expected["bad_words"] = JsonTextList(words);
    expected["links"] = JsonTextList(empty);
    expected["text_lines"] = std::numeric_limits<uint64_t>::max();
    expected["counts"] = {{"min", std::numeric_limits<int64_t>::min()}};
    expected["none"] = OrderedJson::object();
    EXPECT_EQ(line, expected.dump());
}

}  // namespace
}  // namespace orvel::cli
