/*
 * Reads the small texts of a POP3 session: numbers inside server replies, dotted IPv4 quads, the
 * first words of CAPA lines, host and port fields, and loopback hosts. It also turns byte counts
 * into percentages. The numeric readers return a caller-given fallback instead of failing.
 */
#include "pop3/pop3_text.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cmath>

#include "common/integer.hpp"
#include "common/text.hpp"
#include "pop3/tav_pop.hpp"

namespace orvel {

namespace {

// A number in a reply or a port field may carry either sign.
constexpr IntegerFormat kSignedDecimal{.minus = true, .plus = true};

}  // namespace

// CR LF pairs become blanks so a multi-line reply reads as one text, then the k-th blank-separated
// word (1-based) is parsed. For "+OK 2 320", k=2 gives 2 and k=3 gives 320; k=1 or too few words
// gives the fallback.
int32_t ReplyNumber(const std::string& text, int k, int32_t fallback) {
    const std::string trimmed = Trim(text);
    std::string s;
    s.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n') {
            s += ' ';
            ++i;
        } else {
            s += trimmed[i];
        }
    }
    std::string_view rest = s;
    for (int skip = 1; skip < k; ++skip) {
        auto blank = rest.find(' ');
        if (blank == std::string_view::npos) return fallback;
        rest.remove_prefix(blank + 1);
    }
    std::string word(rest.substr(0, rest.find(' ')));
    // Brackets and braces are dropped so "(5)" or "{5}" still read as 5.
    std::erase_if(word, [](char c) { return c == '(' || c == ')' || c == '{' || c == '}'; });
    return ParseInteger<int32_t>(word, kSignedDecimal).value_or(fallback);
}

bool IsDottedQuad(const std::string& text) {
    std::string_view rest = text;
    for (int part = 0; part < 4; ++part) {
        auto dot = rest.find('.');
        // The first three parts must end at a dot and the last must not: "1.2.3" fails at its
        // third part, and "1.2.3.4.5" fails at its fourth.
        if ((part < 3) == (dot == std::string_view::npos)) return false;
        std::string_view num = rest.substr(0, dot);
        // Each part has one to three characters and a value of at most 255, so "256" or "" fails.
        if (num.empty() || num.size() > 3) return false;
        const std::optional<int> value = ParseInteger<int>(num, {.minus = false});
        if (!value || *value > 255) return false;
        rest = (dot == std::string_view::npos) ? std::string_view() : rest.substr(dot + 1);
    }
    return true;
}

Capabilities CapabilityNames(const StringList& capaLines) {
    Capabilities names;
    for (const std::string& line : capaLines) {
        // Only the text before the first blank counts, trimmed and upper-cased; empty lines add
        // nothing, and a repeated capability collapses in the set.
        const std::string word =
            UpperCase(TrimView(std::string_view(line).substr(0, line.find(' '))));
        if (!word.empty()) names.insert(word);
    }
    return names;
}

uint16_t ProgressPercent(uint64_t done, uint64_t total) {
    // A server may report a size of 0 octets: the transfer is then simply done.
    if (total == 0) return 100;
    // Exact integer arithmetic; a half goes to the even neighbour.
    const uint64_t scaled = done * 100;
    // Example: done=1, total=8 gives 100/8 = 12 rest 4; 2*4 equals 8 and 12 is even, so the result
    // stays 12. With done=3, 300/8 = 37 rest 4, and odd 37 becomes 38.
    uint64_t q = scaled / total;
    const uint64_t r = scaled % total;
    if (2 * r > total || (2 * r == total && (q & 1) != 0)) ++q;
    // When done far exceeds total, the result is clamped to the largest 16-bit value.
    return q > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(q);
}

uint16_t PortNumber(std::string_view text, uint16_t fallback) {
    const std::optional<int32_t> value = ParseInteger<int32_t>(TrimView(text), kSignedDecimal);
    // Both signs parse, so "+995" gives 995, while "0", "-1" and "70000" give the fallback.
    if (!value || *value < 1 || *value > 65535) return fallback;
    return static_cast<uint16_t>(*value);
}

HostPort SplitHostPort(std::string_view field, std::string_view port) {
    HostPort hp;
    std::string f = Trim(field);
    std::string_view portText;
    // Bracketed form: "[::1]:995" gives host "::1" with its own port. Text other than ":" after
    // "]" is ignored and the `port` argument is used. Without a closing bracket, the whole field
    // is the host.
    if (!f.empty() && f[0] == '[') {
        auto close = f.find(']');
        if (close != std::string::npos) {
            hp.host = f.substr(1, close - 1);
            if (close + 1 < f.size() && f[close + 1] == ':') {
                portText = std::string_view(f).substr(close + 2);
                hp.portGiven = true;
            }
        } else {
            hp.host = f;
        }
    } else if (auto colon = f.find(':');
               colon != std::string::npos && f.find(':', colon + 1) == std::string::npos) {
        // Exactly one colon: "host:995" splits into host and port text.
        hp.host = f.substr(0, colon);
        portText = std::string_view(f).substr(colon + 1);
        hp.portGiven = true;
    } else {
        hp.host = f;
    }
    // A field that names a port uses only that text: "host:abc" gives 110, not the `port`
    // argument.
    hp.port = PortNumber(hp.portGiven ? portText : port, 110);
    return hp;
}

bool IsLoopbackHost(std::string_view host) {
    std::string h = LowerCase(Trim(host));
    // A final dot is dropped so "LOCALHOST." matches as well.
    if (!h.empty() && h.back() == '.') h.pop_back();
    if (h == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // In a v4-mapped address, bytes 12 to 15 hold the IPv4 address, so byte 12 is its first octet.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

std::string AfterFirstBlank(const std::string& text) {
    auto blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(blank + 1);
}

}  // namespace orvel
