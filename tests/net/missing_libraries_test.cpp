// Runs with stand-ins for libcurl, libsecret and libssl first on the library
// path (libraries of those names without their functions): a transfer or a
// TLS connection fails with the library's name and the loader's reason, the
// keyring is absent with them, nothing is signed or trusted, and nothing
// crashes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "bounce/smtp_client.hpp"
#include "config/keyring.hpp"
#include "pop3/transport.hpp"
#include "support/temp_env.hpp"
#include "update/http_client.hpp"
#include "update/release_signature.hpp"

namespace orvel {
namespace {

constexpr char kCurlMissing[] = "libcurl.so.4 could not be loaded: ";
constexpr char kSslMissing[] = "libssl.so.3 could not be loaded: ";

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

TEST(MissingLibraries, ATlsConnectionFailsWithTheLibrarysNameAndReason) {
    NEED_STAND_INS();
    // A listener that never answers: the TCP connection is made, the TLS
    // set-up is what fails.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::uint16_t port = ntohs(address.sin_port);

    auto transport = MakeSocketTransport();
    transport->SetTimeOut(5000);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second answers alike
        const IoResult r = transport->Connect("127.0.0.1", port, true);
        EXPECT_EQ(r.error, socket_error::kTls);
        EXPECT_EQ(transport->ErrorText().rfind(std::string("TLS unavailable: ") + kSslMissing, 0),
                  0u)
            << transport->ErrorText();
        EXPECT_FALSE(transport->IsTls());
    }
    // STLS on a plain connection fails alike.
    ASSERT_EQ(transport->Connect("127.0.0.1", port, false).error, 0);
    EXPECT_EQ(transport->StartTls("127.0.0.1").error, socket_error::kTls);
    transport->Close();
    close(listener);
}

TEST(MissingLibraries, NothingIsSignedHashedOrTrustedWithoutOpenSsl) {
    NEED_STAND_INS();
    std::string error;
    EXPECT_FALSE(update::SignRelease("text", "-----BEGIN PRIVATE KEY-----\n", &error));
    EXPECT_EQ(error.rfind(kSslMissing, 0), 0u) << error;
    EXPECT_FALSE(
        update::VerifyReleaseSignature("text", std::string(64, 'x'), update::kDefaultReleaseKey));
    EXPECT_EQ(update::Sha256Hex("abc"), "");
}

}  // namespace
}  // namespace orvel
