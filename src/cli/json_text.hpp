// Message text in JSON output. Message text is bytes in no known charset, so
// every byte becomes the character of the same number (the Latin-1 mapping):
// the output is always valid JSON and the bytes can be had back exactly.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvel::cli {

using OrderedJson = nlohmann::ordered_json;

// UTF-8 text in which each byte of `bytes` is one character.
std::string BytesAsLatin1Utf8(std::string_view bytes);

inline OrderedJson JsonText(std::string_view bytes) { return BytesAsLatin1Utf8(bytes); }

// A JSON array of texts from any list of byte strings.
template <typename List>
OrderedJson JsonTextList(const List& lines) {
    OrderedJson out = OrderedJson::array();
    for (const auto& line : lines) out.push_back(JsonText(line));
    return out;
}

}  // namespace orvel::cli
