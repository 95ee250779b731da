// Small text rules of the POP3 client: host and port fields, numbers in
// replies, dot-unstuffing, progress percentages.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "common/text.hpp"

namespace orvel {

struct HostPort {
    std::string host;  // name or address, without brackets
    uint16_t port = 110;
    bool portGiven = false;  // the host field carried its own port
};

// Port text to number: a decimal number from 1 to 65535, else `fallback`.
uint16_t PortNumber(std::string_view text, uint16_t fallback);
// Splits "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address
// (more than one ":") is a host without port. `port` is used when the field
// names none.
HostPort SplitHostPort(std::string_view field, std::string_view port);
// True for a host on this machine: "localhost" (any letter case, with or
// without a final "."), an IPv4 address in 127.0.0.0/8, "::1", or an IPv4
// loopback address written as IPv6 ("::ffff:127.0.0.1"). Names are not
// looked up: only what the user wrote counts.
bool IsLoopbackHost(std::string_view host);

// A text line of a multi-line reply without its stuffing: a line longer than
// one character that begins with "." loses that first character.
inline std::string_view Unstuffed(std::string_view line) {
    return (line.size() > 1 && line[0] == '.') ? line.substr(1) : line;
}

// What a server offers in its CAPA reply: each line's first word, upper-cased
// ("pipelining" and "PIPELINING" are the same capability). Every check of
// what the server can do looks here.
using Capabilities = std::set<std::string, std::less<>>;
Capabilities CapabilityNames(const StringList& capaLines);
inline constexpr std::string_view kCapStls = "STLS";
inline constexpr std::string_view kCapPipelining = "PIPELINING";

// "+OK 1 abc" -> "1 abc" -> "abc": the text after its first blank, or the
// whole text when it holds none.
std::string AfterFirstBlank(const std::string& text);

}  // namespace orvel
