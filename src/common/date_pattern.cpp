/*
 * Expands a date pattern for a broken-down time. FormatDate walks the pattern and takes each run
 * of one field letter as a unit, writing the field in a form chosen by the run's length; every
 * other character is copied. Weekday and month names come from a DateNames, which ForLocale fills
 * with strftime in the current locale. Whether an "m" run means minutes depends on the afterHour
 * flag carried over from the field before it.
 */
#include "common/date_pattern.hpp"

#include <cstdio>

#include "common/text.hpp"

namespace orvel {

namespace {

std::string Strftime(const char* format, const std::tm& t) {
    char buffer[128];
    // strftime returns 0 when the result would not fit 128 bytes, and the name then comes back
    // empty.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &t);
    return std::string(buffer, n);
}

std::string Number(int value, bool twoDigits) {
    char buffer[16];
    // With twoDigits, 7 is written as "07".
    std::snprintf(buffer, sizeof buffer, twoDigits ? "%02d" : "%d", value);
    return buffer;
}

// How many times `c` repeats from `at` (letter case ignored).
std::size_t RunLength(std::string_view s, std::size_t at) {
    // The count includes the character at `at`, so "dddd," from 0 gives 4.
    std::size_t n = 1;
    while (at + n < s.size() && LowerAZ(s[at + n]) == LowerAZ(s[at])) ++n;
    return n;
}

}  // namespace

DateNames DateNames::ForLocale(const std::tm& t) {
    return {Strftime("%A", t), Strftime("%a", t), Strftime("%B", t), Strftime("%b", t)};
}

std::string FormatDate(std::string_view pattern, const std::tm& t, const DateNames& names) {
    // An "AM/PM" anywhere puts every hour field on the 12-hour clock, even an hour that comes
    // before it.
    const bool twelveHour = FindNoCase(pattern, "AM/PM") != std::string_view::npos;
    std::string out;
    bool afterHour = false;  // an "h" run was the last field: "mm" then means minutes
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = LowerAZ(pattern[i]);
        // This is tested before the field letters because 'a' is not one of them.
        if (c == 'a' && StartsWithNoCase(pattern.substr(i), "AM/PM")) {
            out += t.tm_hour < 12 ? "AM" : "PM";
            i += 5;
            afterHour = false;
            continue;
        }
        if (c != 'd' && c != 'm' && c != 'y' && c != 'h' && c != 'n' && c != 's') {
            // Copying a character ends any link to the hour: in "hh mm" the space resets
            // afterHour, so "mm" is the month.
            out += pattern[i++];
            afterHour = false;
            continue;
        }
        const std::size_t n = RunLength(pattern, i);
        i += n;
        switch (c) {
            case 'd':
                out += n >= 4   ? names.weekday
                       : n == 3 ? names.shortWeekday
                                : Number(t.tm_mday, n == 2);
                break;
            case 'm':
                // Only a run of one or two letters right after the hour, or after its colon, means
                // minutes: "hh:mm" at 9:05 gives "09:05".
                if (afterHour && n <= 2)
                    out += Number(t.tm_min, n == 2);
                else
                    out += n >= 4   ? names.month
                           : n == 3 ? names.shortMonth
                                    : Number(t.tm_mon + 1, n == 2);
                break;
            case 'y':
                // With tm_year 124, "yyyy" gives "2024" and "yy" gives "24"; "yyy" also gives four
                // digits, and a single "y" gives two.
                out += n >= 3 ? Number(t.tm_year + 1900, false) : Number(t.tm_year % 100, true);
                break;
            case 'h': {
                int hour = t.tm_hour;
                // Hour 0 becomes 12, and 13 becomes 1.
                if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                out += Number(hour, n >= 2);
                break;
            }
            case 'n':
                out += Number(t.tm_min, n >= 2);
                break;
            default:
                out += Number(t.tm_sec, n >= 2);
                break;
        }
        afterHour = c == 'h';
        // The separator between the hour and the minutes keeps the link.
        if (afterHour && i < pattern.size() && pattern[i] == ':') out += pattern[i++];
    }
    return out;
}

std::string FormatDate(std::string_view pattern, const std::tm& t) {
    return FormatDate(pattern, t, DateNames::ForLocale(t));
}

}  // namespace orvel
