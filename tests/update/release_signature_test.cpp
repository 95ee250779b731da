// The release signature and the item digests.
#include "update/release_signature.hpp"

#include <gtest/gtest.h>

#include "test_keys.hpp"

namespace orvel::update {
namespace {

TEST(ReleaseSignature, OnlyTheSignedTextUnderItsKeyVerifies) {
    const std::string text = "[CurrentVersion]\r\nversion=150\r\nSections=Lists\r\n";
    std::string error;
    const auto signature = SignRelease(text, test::kTestPrivateKey, &error);
    ASSERT_TRUE(signature) << error;
    EXPECT_EQ(signature->size(), 64u);
    EXPECT_TRUE(VerifyReleaseSignature(text, *signature, test::kTestPublicKey));

    std::string tampered = text;
    tampered[30] = '9';
    EXPECT_FALSE(VerifyReleaseSignature(tampered, *signature, test::kTestPublicKey));
    EXPECT_FALSE(VerifyReleaseSignature(text, *signature, test::kOtherPublicKey));
    EXPECT_FALSE(VerifyReleaseSignature(text, *signature, kDefaultReleaseKey));
    EXPECT_FALSE(VerifyReleaseSignature(text, signature->substr(1), test::kTestPublicKey));
    EXPECT_FALSE(VerifyReleaseSignature(text, "", test::kTestPublicKey));
    EXPECT_FALSE(VerifyReleaseSignature(text, *signature, "not a key"));
    EXPECT_FALSE(VerifyReleaseSignature(text, *signature, ""));
}

TEST(ReleaseSignature, SigningNeedsAnEd25519PrivateKey) {
    std::string error;
    EXPECT_FALSE(SignRelease("x", test::kTestPublicKey, &error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(SignRelease("x", "garbage", &error));
}

TEST(Sha256, PiecewiseEqualsWhole) {
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 sha;
    sha.Add("a");
    sha.Add("");
    sha.Add("bc");
    EXPECT_EQ(sha.HexDigest(), Sha256Hex("abc"));
}

}  // namespace
}  // namespace orvel::update
