/*
 * Reads one line as a password from standard input, with the terminal's echo off while it is read
 * when input is a terminal and the caller has not asked for standard input.
 */
#include "cli/password_input.hpp"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace orvel::cli {

namespace {

// Turns the terminal's echo off for as long as it lives.
class EchoOff {
  public:
    explicit EchoOff(int fd) : fd_(fd) {
        // When the attributes cannot be read, nothing is changed, and the destructor restores
        // nothing.
        if (tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;  // the Enter still ends the line on screen
        // active_ is set only when the change took, so the destructor restores only what was
        // changed; TCSAFLUSH also drops input typed before the prompt.
        active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

std::optional<std::string> FirstLine() {
    std::string line;
    // Nullopt only when getline failed with nothing read; a last line without a newline still
    // counts.
    if (!std::getline(std::cin, line) && line.empty()) return std::nullopt;
    // Drops the CR of a CRLF line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> ReadPassword(const std::string& question, bool fromStdin) {
    if (fromStdin || !isatty(STDIN_FILENO)) return FirstLine();
    std::cerr << question << std::flush;
    // Echo goes off after the question is shown and comes back when `quiet` is destroyed, after
    // the line is read.
    EchoOff quiet(STDIN_FILENO);
    return FirstLine();
}

}  // namespace orvel::cli
