#include "cli/json_line.hpp"

namespace orvel::cli {

JsonLine::JsonLine(std::string& out) : out_(out) {
    out_ += '{';
    first_.push_back(true);
}

void JsonLine::Key(std::string_view key) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
    String(key);
    out_ += ':';
}

// Each byte is the character of the same number, written in UTF-8; quotes,
// backslashes and control characters escaped as dump() escapes them.
void JsonLine::String(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    // Runs of printable ASCII, most of any text, are copied whole.
    auto plain = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b < 0x80 && c != '"' && c != '\\';
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (plain(bytes[i])) {
            std::size_t end = i + 1;
            while (end < bytes.size() && plain(bytes[end])) ++end;
            out_.append(bytes.data() + i, end - i);
            i = end - 1;
            continue;
        }
        const char c = bytes[i];
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (b < 0x20) {
                    out_ += "\\u00";
                    out_ += kHex[b >> 4];
                    out_ += kHex[b & 0xF];
                } else {
                    AppendLatin1Utf8(out_, b);
                }
        }
    }
    out_ += '"';
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view bytes) {
    Key(key);
    String(bytes);
    return *this;
}

JsonLine& JsonLine::Number(std::string_view key, int64_t value) {
    Key(key);
    out_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Unsigned(std::string_view key, uint64_t value) {
    Key(key);
    out_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Bool(std::string_view key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::BeginObject(std::string_view key) {
    Key(key);
    out_ += '{';
    first_.push_back(true);
    return *this;
}

JsonLine& JsonLine::EndObject() {
    out_ += '}';
    first_.pop_back();
    return *this;
}

void JsonLine::End() {
    while (!first_.empty()) EndObject();
}

}  // namespace orvel::cli
