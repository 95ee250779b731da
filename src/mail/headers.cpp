#include "mail/headers.hpp"

#include <algorithm>

#include "mail/codecs.hpp"

namespace orvel {

namespace {

bool IsContinuation(const std::string& line) {
    return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// The header block: from the first line that is not empty to the next empty one.
std::pair<std::size_t, std::size_t> HeaderBlock(const StringList& lines) {
    std::size_t begin = 0;
    while (begin < lines.size() && lines[begin].empty()) ++begin;
    std::size_t end = begin;
    while (end < lines.size() && !lines[end].empty()) ++end;
    return {begin, end};
}

// Line i with its continuation lines trimmed and glued on.
std::string HeaderWithContinuations(const StringList& lines, std::size_t i) {
    std::string found = lines[i];
    for (std::size_t k = i + 1; k < lines.size() && IsContinuation(lines[k]); ++k)
        found += TrimView(lines[k]);
    return found;
}

std::size_t Letter(char c) { return static_cast<unsigned char>(LowerAZ(c)); }

}  // namespace

std::optional<std::string> FindHeader(std::string_view name, const StringList& lines) {
    const auto [begin, end] = HeaderBlock(lines);
    // The first letter turns away nearly every line before the whole name
    // is compared.
    for (std::size_t i = begin; i < end; ++i) {
        if (!name.empty() && Letter(lines[i][0]) != Letter(name[0])) continue;
        if (StartsWithNoCase(lines[i], name)) return HeaderWithContinuations(lines, i);
    }
    return std::nullopt;
}

HeaderIndex::HeaderIndex(const StringList& lines) : lines_(lines) {
    const auto [begin, end] = HeaderBlock(lines);
    for (std::size_t i = begin; i < end; ++i) ++begin_[Letter(lines[i][0]) + 1];
    for (std::size_t c = 0; c < 256; ++c) begin_[c + 1] += begin_[c];
    order_.resize(end - begin);
    std::array<uint32_t, 256> next{};
    std::copy(begin_.begin(), begin_.end() - 1, next.begin());
    for (std::size_t i = begin; i < end; ++i)
        order_[next[Letter(lines[i][0])]++] = static_cast<uint32_t>(i);
}

std::optional<std::string> HeaderIndex::Find(std::string_view name) const {
    if (name.empty()) return FindHeader(name, lines_);
    const std::size_t letter = Letter(name[0]);
    for (uint32_t k = begin_[letter]; k < begin_[letter + 1]; ++k) {
        const std::size_t i = order_[k];
        if (StartsWithNoCase(lines_[i], name)) return HeaderWithContinuations(lines_, i);
    }
    return std::nullopt;
}

std::string HeaderValue(std::string_view name, std::string_view line) {
    const std::size_t at = FindNoCase(line, name);
    if (at == std::string_view::npos) return {};
    std::string_view value = TrimView(line.substr(at + name.size()));
    if (const std::size_t semi = value.find(';'); semi != std::string_view::npos)
        value = TrimView(value.substr(0, semi));
    return std::string(value);
}

// Every decoded word is at most as long as the text it replaces, so it is
// written back into the source over its own encoded form and scanned again
// from there: a word that decodes to another "=?...?=" is decoded in turn,
// exactly as rescanning the whole text from the start would, but without
// copying the text once per word.
std::string DecodeEncodedWords(std::string_view text) {
    std::string src(text);
    std::string out;
    out.reserve(src.size());
    std::size_t i = 0;
    for (;;) {
        // A "=" already written out may pair with a "?" that a decoded word begins with.
        if (!out.empty() && out.back() == '=' && i < src.size() && src[i] == '?') {
            out.pop_back();
            src[--i] = '=';
        }
        const std::size_t p = src.find("=?", i);
        if (p == std::string::npos) break;
        const std::size_t q = src.find('?', p + 2);
        if (q == std::string::npos || q + 1 >= src.size()) break;
        const char letter = UpperAZ(src[q + 1]);
        const std::size_t word = q + 3;  // past charset, "?", letter and "?"
        const std::size_t e = word <= src.size() ? src.find("?=", word) : std::string::npos;
        if (e == std::string::npos) break;
        const std::string_view encoded(src.data() + word, e - word);
        std::string decoded;
        if (letter == 'Q')
            decoded = QPDecode(encoded);
        else if (letter == 'B')
            decoded = Base64Decode(encoded);
        out.append(src, i, p - i);
        const std::size_t end = e + 2;
        i = end - decoded.size();
        src.replace(i, decoded.size(), decoded);
    }
    out.append(src, i, std::string::npos);
    return out;
}

namespace {

std::string RemoveQuotedSections(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') {
            out += text[i];
            continue;
        }
        const std::size_t close = text.find('"', i + 1);
        if (close == std::string_view::npos) continue;  // an unpaired quote just goes
        i = close;
    }
    return out;
}

}  // namespace

std::string DisplayNamePart(std::string_view item) {
    std::string s = DecodeEncodedWords(item);
    const std::size_t lt = s.find('<'), gt = s.find('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt) s.erase(lt, gt - lt + 1);
    const std::size_t open = s.find('('), close = s.find(')');
    if (open != std::string::npos && close != std::string::npos)
        s = close > open ? s.substr(open + 1, close - open - 1) : std::string();
    std::string kept;
    kept.reserve(s.size());
    for (char c : s)
        if (c != '"' && c != '\'') kept += c;
    return "\"" + Trim(kept) + "\"";
}

std::string AddressPart(std::string_view item) {
    // Comments go one after another, each from a "(" to the next ")"; a ")"
    // with no "(" before it is left alone. One pass, however many there are.
    std::string s;
    s.reserve(item.size());
    for (std::size_t i = 0; i < item.size();) {
        const std::size_t open = item.find('(', i);
        const std::size_t close = open == std::string_view::npos ? open : item.find(')', open);
        if (close == std::string_view::npos) {
            s.append(item.substr(i));
            break;
        }
        s.append(item.substr(i, open - i));
        i = close + 1;
    }
    s = Trim(s);
    const std::size_t lt = s.find('<'), gt = s.find('>');
    if (lt != std::string::npos && gt != std::string::npos)
        s = gt > lt ? s.substr(lt + 1, gt - lt - 1) : std::string();
    return "<" + s + ">";
}

std::string NormalizeAddressList(std::string_view text) {
    const std::string unquoted = RemoveQuotedSections(text);
    if (TrimView(unquoted).empty()) return {};
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = unquoted.find(',', start);
        const std::string_view item = std::string_view(unquoted).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!out.empty() || start > 0) out += ", ";
        out += DisplayNamePart(item);
        out += ' ';
        out += AddressPart(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace orvel
