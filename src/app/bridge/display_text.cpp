#include "app/bridge/display_text.hpp"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "common/text.hpp"

namespace orvel::gui {
namespace {

// One iconv conversion descriptor, closed when it goes.
class Converter {
  public:
    Converter(const char* to, const std::string& from) : cd_(iconv_open(to, from.c_str())) {}
    ~Converter() {
        if (Valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The bytes as UTF-8. With `replaceInvalid` a byte that cannot be read
    // becomes U+FFFD and the rest is read on; without it, nullopt.
    std::optional<std::string> ToUtf8(std::string_view bytes, bool replaceInvalid) {
        if (!Valid()) return std::nullopt;
        std::string out;
        char buffer[1024];
        char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write
        std::size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            const std::size_t done = iconv(cd_, &in, &inLeft, &to, &toLeft);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            // EILSEQ (a byte that is not of this charset) or EINVAL (the
            // text ends inside a character).
            if (!replaceInvalid) return std::nullopt;
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        }
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        if (iconv(cd_, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1) &&
            !replaceInvalid)
            return std::nullopt;
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        return out;
    }

  private:
    iconv_t cd_;
};

std::optional<std::string> Strictly(std::string_view bytes, const std::string& charset) {
    Converter c("UTF-8", charset);
    if (!c.Valid()) return std::nullopt;
    return c.ToUtf8(bytes, false);
}

// The charset name as iconv knows it. A message that says ISO-8859-1 and
// holds bytes 0x80-0x9F means Windows-1252 (its quotes, dashes and the euro
// sign): those bytes are invisible control codes in ISO-8859-1, so mail
// readers and browsers read the label as Windows-1252, and so do we.
std::string CharsetName(std::string_view declared) {
    std::string name = Trim(declared);
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
        name.back() == name.front())
        name = Trim(std::string_view(name).substr(1, name.size() - 2));
    for (const char* latin1 : {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1"})
        if (EqualsNoCase(name, latin1)) return "WINDOWS-1252";
    return name;
}

}  // namespace

QString DisplayText(std::string_view bytes, std::string_view declaredCharset) {
    if (bytes.empty()) return {};
    // Most captions are plain ASCII and views ask for them at every paint:
    // with no charset to honour, they need no converter.
    if (declaredCharset.empty() &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::optional<std::string> utf8;
    if (const std::string charset = CharsetName(declaredCharset); !charset.empty())
        utf8 = Strictly(bytes, charset);
    if (!utf8) utf8 = Strictly(bytes, "UTF-8");
    if (!utf8) {
        Converter windows1252("UTF-8", "WINDOWS-1252");
        utf8 = windows1252.ToUtf8(bytes, true);
    }
    // Only a C library without its charset modules gets here.
    if (!utf8) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
}

}  // namespace orvel::gui
