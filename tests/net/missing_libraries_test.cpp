// Runs with stand-ins for libcurl and libsecret first on the library path
// (libraries of those names without their functions): a transfer fails with
// the library's name and the loader's reason, the keyring is absent with
// them, and nothing crashes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bounce/smtp_client.hpp"
#include "config/keyring.hpp"
#include "support/temp_env.hpp"
#include "update/http_client.hpp"

namespace orvel {
namespace {

constexpr char kCurlMissing[] = "libcurl.so.4 could not be loaded: ";

bool StandInsFirst() {
    const char* path = std::getenv("LD_LIBRARY_PATH");
    return path && std::string(path).find("stand-in-libraries") != std::string::npos;
}

#define NEED_STAND_INS() \
    if (!StandInsFirst()) GTEST_SKIP() << "runs only with the stand-in libraries (through ctest)"

TEST(MissingLibraries, AnSmtpSendIsUnreachableAndSaysWhichLibraryAndWhy) {
    NEED_STAND_INS();
    NullEventPump pump;
    SmtpSettings settings;
    settings.server = "127.0.0.1:1";
    SmtpClient client(settings, pump);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second answers alike
        const SmtpResult r = client.Send({"a@example.org"}, "Subject: x\r\n\r\nx\r\n", {});
        EXPECT_EQ(r.outcome, SmtpOutcome::Unreachable);
        EXPECT_EQ(
            r.detail.rfind(std::string("The SMTP client could not start: ") + kCurlMissing, 0), 0u)
            << r.detail;
        EXPECT_NE(r.detail.find("curl_easy_init"), std::string::npos) << r.detail;
    }
}

TEST(MissingLibraries, AnHttpsGetIsUnreachableAndSaysWhichLibraryAndWhy) {
    NEED_STAND_INS();
    NullEventPump pump;
    update::HttpClient client(update::HttpSettings{}, pump);
    bool begun = false;
    update::HttpEvents events;
    events.begin = [&begun](std::int64_t) { begun = true; };
    const update::HttpResult r = client.Get("https://127.0.0.1:1/version.txt", events);
    EXPECT_EQ(r.outcome, update::HttpOutcome::Unreachable);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(begun);
    EXPECT_EQ(r.detail.rfind(std::string("The HTTP client could not start: ") + kCurlMissing, 0),
              0u)
        << r.detail;
}

TEST(MissingLibraries, TheKeyringIsAbsentWithTheLibrarysNameAndReason) {
    NEED_STAND_INS();
    // A named session bus, so the library is what decides.
    ASSERT_EQ(
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + test::TempRoot() + "no-bus").c_str(), 1),
        0);
    unsetenv("ORVEL_KEYRING");
    std::string why;
    EXPECT_EQ(config::OpenDesktopKeyring(&why), nullptr);
    EXPECT_EQ(why.rfind("no keyring: libsecret-1.so.0 could not be loaded: ", 0), 0u) << why;
}

}  // namespace
}  // namespace orvel
