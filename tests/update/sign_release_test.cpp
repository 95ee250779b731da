// orvel-check sign-release, run as a publisher runs it: the signature it
// writes verifies under the key's public half, and --files refuses a
// version file whose digests do not match the files it ships.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_env.hpp"
#include "test_keys.hpp"
#include "update/release_signature.hpp"

namespace orvel::update {
namespace {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

test::CommandResult Sign(const std::string& args) {
    return test::RunCommand(Quoted(ORVEL_CHECK_BIN) + " sign-release " + args + " 2>&1");
}

TEST(SignRelease, SignsWhatTheFilesMatch) {
    const std::string dir = test::FreshFolder("release");
    std::filesystem::create_directories(dir + "files");
    test::WriteFile(dir + "files/spammers.orvel", "list");
    test::WriteFile(dir + "key.pem", test::kTestPrivateKey);
    const std::string ini =
        "[CurrentVersion]\nversion=150\nSections=Spammers\n[Spammers]\n"
        "Name=spammers.orvel\nSHA256=" +
        Sha256Hex("list") + "\n";
    test::WriteFile(dir + "orvelver.ini", ini);

    const auto signed_ = Sign("--files " + Quoted(dir + "files") + " " +
                              Quoted(dir + "orvelver.ini") + " " + Quoted(dir + "key.pem"));
    EXPECT_EQ(signed_.status, 0) << signed_.out;
    EXPECT_TRUE(VerifyReleaseSignature(ini, test::ReadFile(dir + "orvelver.ini.sig"),
                                       test::kTestPublicKey));

    // The shipped file changed after the digest was written: nothing signed.
    std::filesystem::remove(dir + "orvelver.ini.sig");
    test::WriteFile(dir + "files/spammers.orvel", "changed list");
    const auto refused = Sign("--files " + Quoted(dir + "files") + " " +
                              Quoted(dir + "orvelver.ini") + " " + Quoted(dir + "key.pem"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("has the SHA256"), std::string::npos) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(dir + "orvelver.ini.sig"));

    // A public key cannot sign.
    test::WriteFile(dir + "pub.pem", test::kTestPublicKey);
    EXPECT_EQ(Sign(Quoted(dir + "orvelver.ini") + " " + Quoted(dir + "pub.pem")).status, 1);
    EXPECT_EQ(Sign(Quoted(dir + "orvelver.ini")).status, 2);
}

}  // namespace
}  // namespace orvel::update
