// One JSON object written straight into a text, byte for byte as
// nlohmann::ordered_json's dump() writes the same object: no spaces, members
// in the order written, message text as Latin-1 characters (see
// json_text.hpp). `orvel-check analyze` prints one per message, and building
// a document for each cost about as much as the analysis' word searches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::cli {

// Appends byte `b` as the character of the same number, in UTF-8.
inline void AppendLatin1Utf8(std::string& out, unsigned char b) {
    if (b < 0x80) {
        out += static_cast<char>(b);
    } else {
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
    }
}

class JsonLine {
  public:
    // Starts the object at the end of `out`. Keys are this program's own
    // names, plain ASCII written as they are; values are escaped.
    explicit JsonLine(std::string& out);

    JsonLine& Text(std::string_view key, std::string_view bytes);
    JsonLine& Number(std::string_view key, int64_t value);
    JsonLine& Unsigned(std::string_view key, uint64_t value);
    JsonLine& Bool(std::string_view key, bool value);
    template <typename List>
    JsonLine& TextList(std::string_view key, const List& lines) {
        Key(key);
        out_ += '[';
        bool first = true;
        for (const auto& line : lines) {
            if (!first) out_ += ',';
            first = false;
            String(line);
        }
        out_ += ']';
        return *this;
    }
    // A member that is an object; its members follow until EndObject().
    JsonLine& BeginObject(std::string_view key);
    JsonLine& EndObject();
    // Closes the outermost object.
    void End();

  private:
    void Key(std::string_view key);
    void String(std::string_view bytes);

    std::string& out_;
    std::vector<bool> first_;  // per open object: no member written yet
};

}  // namespace orvel::cli
