// Reads a POP3 server's replies by whole lines, however the bytes arrive:
// a status line split over several receives, or several replies in one
// receive (pipelining), come out as the same lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pop3/transport.hpp"

namespace orvel {

class ReplyReader {
  public:
    // A line longer than this without a line end is refused: a server that
    // never ends its line cannot grow our memory without bound.
    static constexpr std::size_t kMaxLine = 1 << 20;

    // Takes the next complete line, without its CR LF (a bare LF also ends
    // a line). `consumed` gets the bytes it took, line end included. The view
    // stays valid until the next Fill or Reset.
    bool TakeLine(std::string_view& line, std::size_t& consumed);
    // One receive from the transport, appended to what is waiting.
    IoResult Fill(Transport& transport);
    // True when the incomplete line waiting is already longer than kMaxLine.
    bool Overlong() const { return buffer_.size() - pos_ > kMaxLine; }
    void Reset() {
        buffer_.clear();
        pos_ = 0;
    }

  private:
    std::string buffer_;
    std::size_t pos_ = 0;   // start of the first line not yet taken
    std::size_t scan_ = 0;  // where the search for the next LF resumes
};

}  // namespace orvel
