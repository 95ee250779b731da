#include "mail/codecs.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "mail/attached_file.hpp"

namespace orvel {
namespace {

struct Case {
    const char* in;
    std::string out;
};

TEST(Base64, KnownVectorsAndTolerances) {
    const Case cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9v\r\nYmFy\r\n", "foobar"},  // line breaks are skipped
        {"Zm9vYmE", "foo"},              // an unfinished group is dropped
        {"====Zm9v", "foo"},             // "=" first: the group writes nothing
        {"/+/+", std::string("\xFF\xEF\xFE", 3)},
        {"AAAA", std::string(3, '\0')},
    };
    for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.in), c.out) << c.in;
}

TEST(Base64, StrayCharacterSpoilsOnlyItsGroup) {
    // A blank counts as 255: its group turns to garbage, the rest stays sound.
    const std::string out = Base64Decode("Zm9vY FyYmF6");
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out.substr(0, 3), "foo");
    EXPECT_EQ(out.substr(6), "baz");
    // The garbage is the arithmetic with 255, modulo 256, for "Y", " ", "F", "y".
    EXPECT_EQ(static_cast<unsigned char>(out[3]), (24 * 4 + 255 / 16) % 256);
    EXPECT_EQ(static_cast<unsigned char>(out[4]), (255 * 16 + 5 / 4) % 256);
    EXPECT_EQ(static_cast<unsigned char>(out[5]), (5 * 64 + 50) % 256);
}

TEST(Base64, StreamKeepsUnusedCharactersAcrossWrites) {
    Base64Decoder d;
    for (const char* piece : {"Z", "m9", "vYm", "Fy"}) d.Write(piece);
    EXPECT_EQ(d.Output(), "foobar");
}

TEST(UUDecode, KnownVectors) {
    EXPECT_EQ(UUDecode({"begin 644 cat.txt", "#0V%T", "`", "end"}), "Cat");
    EXPECT_EQ(UUDecode({"begin 644 h.txt", "-2&5L;&\\L('=O<FQD(0``"}), "Hello, world!");
    std::string all;
    for (int i = 0; i < 45; ++i) all += static_cast<char>(i);
    EXPECT_EQ(UUDecode({"begin 644 b",
                        "M  $\" P0%!@<(\"0H+# T.#Q 1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL"}),
              all);
    // Decoding stops before "end": nothing after it is read.
    EXPECT_EQ(UUDecode({"begin 644 x", "#0V%T", "end", "#0V%T"}), "Cat");
}

TEST(UUDecode, LengthBeyondTheLineIsCapped) {
    // "_" claims 63 bytes, a line holds at most 45: never more than that.
    const std::string out = UUDecode({"begin 644 x", "_" + std::string(80, '!')});
    EXPECT_EQ(out.size(), 45u);
}

TEST(UUDecode, CharacterOutsideAlphabetFails) {
    try {
        UUDecode({"begin 644 x", "#0v%T"});  // lower-case letters are not uuencode
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Oops...");
    }
}

TEST(QPDecode, Table) {
    const Case cases[] = {
        {"=41", "A"},
        {"=4G", "@"},  // not hexadecimal
        {"a=3db", "a=b"},
        {"a_b", "a b"},
        {"soft=\r\nbreak", "softbreak"},
        {"soft=\nXbreak", "softbreak"},  // "=" and the two characters after it go
        {"end=4", "end"},                // a cut escape ends the text
        {"end=", "end"},
        {"caf=E9", "caf\xE9"},
        {"plain text", "plain text"},
    };
    for (const auto& c : cases) EXPECT_EQ(QPDecode(c.in), c.out) << c.in;
}

TEST(AttachedFile, DecodersFillBody) {
    TAttachedFile f;
    f.Encoded = {"Zm9v", "YmFy"};
    f.DecodeBase64();
    EXPECT_EQ(f.Body, "foobar");
    f.Encoded = {"begin 644 cat.txt", "#0V%T"};
    f.DecodeUU();
    EXPECT_EQ(f.Body, "Cat");
    f.Body = std::string("a\0b", 3);
    std::ostringstream saved;
    f.SaveToStream(saved);
    EXPECT_EQ(saved.str(), f.Body);

    TAttachedFiles files;
    EXPECT_EQ(files.Add("dir/sub\\name.txt").FileName, "name.txt");
    EXPECT_EQ(files.Add("plain.txt").FileName, "plain.txt");
    EXPECT_EQ(files.Count(), 2u);
}

}  // namespace
}  // namespace orvel
