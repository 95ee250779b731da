// Filling a bounce template with the data of one message or of one logged
// deletion. The nine placeholders are replaced one after the other, each
// everywhere and whatever its letter case, so a value that holds a later
// placeholder is filled by that later step.
#pragma once

#include <ctime>
#include <string>

#include "mail/tav_msg.hpp"

namespace orvel {

// What a logged deletion offers a template (the Bouncing Center's columns).
struct TemplateRow {
    std::string account;
    std::string subject;
    std::string from;
    std::string sizeKb;  // as logged
    std::string date;    // the shortened date as logged
};

// What stands for the body and headers of a message deleted from the server.
inline constexpr const char* kDeletedBeyondRecovery = "[Message has been deleted beyond recovery]";
// How "$DateTimeNow$" is written.
inline constexpr const char* kDateTimeNowPattern = "dddd, mmmm d, yyyy, hh:mm AM/PM";

// `now` is the local time read once by the caller for "$DateTimeNow$".
std::string FillMessagePlaceholders(const TTavMsg& message, std::string text, const std::tm& now);
std::string FillRowPlaceholders(const TemplateRow& row, std::string text, const std::tm& now);

}  // namespace orvel
