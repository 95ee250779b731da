#include "mail/html_to_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvel {
namespace {

TEST(ConvertHtmlToText, Table) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<html><head><title>T</title><style>p{color:red}</style></head>"
         "<body><p>First   para</p><p>Second<br>line</p><script>alert(1)</script></body></html>",
         "T\r\n\r\nFirst para\r\n\r\nSecond\r\nline"},
        {"caf&eacute; &amp; &lt;tag&gt; &#65;&#x42;", "caf\xE9 & <tag> AB"},
        {"<div>one</div><div>two</div>", "one\r\ntwo"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\r\nc"},
        {"it&rsquo;s &mdash; &trade;", "it\x92s \x97 \x99"},  // Windows-1252 punctuation
        {"<b>unclosed <i>tags <p>and <<broken>> stuff", "unclosed tags\r\n\r\nand <> stuff"},
        {"<pre>a\n  b</pre>", "a\r\n  b"},
        {"Gr\xFC\xDF"
         "e",
         "Gr\xFC\xDF"
         "e"},                                 // single-byte text passes unchanged
        {"\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},  // and so does UTF-8
        {"&#x1F600;", "\xF0\x9F\x98\x80"},     // no single byte: stays UTF-8
        {"", ""},
        {"one&nbsp;&nbsp;two&#160;three", "one two three"},
        {"voil\xC3\xA0 &agrave;", "voil\xC3\xA0 \xE0"},  // UTF-8 bytes stay, the entity is Latin-1
        {"a\x01\x85"
         "b",
         "a\x01\x85"
         "b"},  // control bytes are not replaced
        {"<!-- only a comment -->", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvertHtmlToText(c.html), c.text) << c.html;
}

TEST(ConvertHtmlToText, DeepNestingAndBinaryGarbage) {
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<div><span>";
    deep += "core";
    EXPECT_EQ(ConvertHtmlToText(deep), "core");
    // Deep documents take the plain pass, which still reads what matters.
    EXPECT_EQ(ConvertHtmlToText(deep + "<script>x()</script><br>a&amp;b&#233;&#x2019;"),
              "core\r\na&b\xE9\x92");

    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
    EXPECT_NO_THROW(ConvertHtmlToText(garbage));
}

}  // namespace
}  // namespace orvel
