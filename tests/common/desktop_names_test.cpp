/*
 * Tests that ForThisDesktop rewrites each Windows service name in user-facing text into the name
 * used on this desktop, while other uses of the word stay as they are; each case pairs a text with
 * its exact expected result.
 */
#include "common/desktop_names.hpp"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(DesktopNames, WindowsServicesAreShownUnderTheirNamesHere) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Brennix' Orvel cannot find settings in Windows Registry.\r",
         "Brennix' Orvel cannot find settings in its settings store.\r"},
        {"Program not found! Please edit your Windows registry!",
         "Program not found! Please edit the settings store!"},
        {"Start with Windows", "Start with the desktop session"},
        {"Start Orvel together with Windows", "Start Orvel together with the desktop session"},
        {"each contact of the Windows Address Book", "each contact of the vCard address books"},
        // Not a service: a charset name, and text without any name.
        {"Windows-1252", "Windows-1252"},
        {"", ""},
        {"Windows Registry Windows Registry", "the settings store the settings store"},
    };
    for (const Case& c : cases) EXPECT_EQ(ForThisDesktop(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace orvel
