/*
 * Keeps received bytes in one buffer: pos_ marks the first byte not yet taken, and scan_ marks how
 * far a line feed has already been looked for. TakeLine hands out views into the buffer. Fill
 * first drops the taken bytes and then appends one receive, which is why a view ends at the next
 * Fill.
 */
#include "pop3/reply_reader.hpp"

#include <cstring>

namespace orvel {

namespace {
constexpr std::size_t kReceiveSize = 64 * 1024;
}

bool ReplyReader::TakeLine(std::string_view& line, std::size_t& consumed) {
    // The search never starts inside bytes that were already taken.
    if (scan_ < pos_) scan_ = pos_;
    const char* base = buffer_.data();
    const void* lf =
        scan_ < buffer_.size() ? std::memchr(base + scan_, '\n', buffer_.size() - scan_) : nullptr;
    if (!lf) {
        // Everything up to the end holds no LF, so after the next Fill only the new bytes are
        // searched.
        scan_ = buffer_.size();
        return false;
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
    std::size_t stop = end;
    // A CR is dropped only when it lies inside this line: "+OK\r\n" gives "+OK" with consumed 5,
    // and a lone "\n" gives an empty line with consumed 1.
    if (stop > pos_ && buffer_[stop - 1] == '\r') --stop;
    line = std::string_view(base + pos_, stop - pos_);
    consumed = end + 1 - pos_;
    pos_ = end + 1;
    scan_ = pos_;
    return true;
}

IoResult ReplyReader::Fill(Transport& transport) {
    // Drop what has been taken before growing, so the buffer stays about the
    // size of one receive plus one partial line.
    if (scan_ < pos_) scan_ = pos_;
    if (pos_ > 0) {
        buffer_.erase(0, pos_);
        scan_ -= pos_;
        pos_ = 0;
    }
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kReceiveSize);
    IoResult r = transport.Receive(buffer_.data() + old, kReceiveSize);
    // A failed receive shrinks the buffer back, leaving the waiting bytes as they were.
    buffer_.resize(old + (r.ok() ? r.bytes : 0));
    return r;
}

}  // namespace orvel
