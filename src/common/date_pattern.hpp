// Dates written with the pattern letters of the templates and reports:
// "dddd" full weekday, "ddd" short weekday, "dd"/"d" day of the month,
// "mmmm"/"mmm" month names, "mm"/"m" month number (minutes right after
// "hh:"), "yyyy"/"yy" year, "hh"/"h" hour, "nn"/"n" minutes, "ss"/"s"
// seconds and "AM/PM", which puts the hour on the 12-hour clock. Any other
// character is copied as it stands.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace orvel {

// Weekday and month names in the user's locale (LC_TIME).
struct DateNames {
    std::string weekday;       // "Monday"
    std::string shortWeekday;  // "Mon"
    std::string month;         // "January"
    std::string shortMonth;    // "Jan"

    static DateNames ForLocale(const std::tm& t);
};

std::string FormatDate(std::string_view pattern, const std::tm& t, const DateNames& names);
// With the names of the user's locale.
std::string FormatDate(std::string_view pattern, const std::tm& t);

}  // namespace orvel
