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
    // Takes the next complete line, without its CR LF (a bare LF also ends
    // a line). `consumed` gets the bytes it took, line end included. The view
    // stays valid until the next Fill or Reset.
    bool TakeLine(std::string_view& line, std::size_t& consumed);
    // One receive from the transport, appended to what is waiting.
    IoResult Fill(Transport& transport);
    // Bytes received and not yet taken as a line. The client bounds this
    // with the rest of the reply, so a line that never ends cannot grow our
    // memory without bound either.
    std::size_t Waiting() const { return buffer_.size() - pos_; }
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
