#include "app/bridge/display_text.hpp"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "mail/display_charset.hpp"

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
        bool cut = false;
        std::size_t done = 0;
        while ((done += Convert(bytes.substr(done), out, cut)) < bytes.size()) {
            if (!replaceInvalid) return std::nullopt;
            ReplaceOne(out);
            ++done;
        }
        char buffer[16];
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        if (iconv(cd_, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1) &&
            !replaceInvalid)
            return std::nullopt;
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        return out;
    }

    // Converts what it can of `bytes` onto `out`, each unreadable byte as
    // U+FFFD; returns how many bytes it used: a character cut at the end of
    // `bytes` waits for the next call, which must bring its rest first.
    std::size_t Append(std::string_view bytes, std::string& out) {
        bool cut = false;
        std::size_t done = 0;
        while ((done += Convert(bytes.substr(done), out, cut)) < bytes.size() && !cut) {
            ReplaceOne(out);
            ++done;
        }
        return done;
    }

  private:
    iconv_t cd_;

    // Converts `bytes` onto `out` up to a byte that is not of the charset
    // (EILSEQ) or a character the bytes end inside (EINVAL: `cut`); returns
    // how many bytes it used.
    std::size_t Convert(std::string_view bytes, std::string& out, bool& cut) {
        char buffer[1024];
        char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write
        std::size_t inLeft = bytes.size();
        cut = false;
        while (inLeft > 0) {
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            const std::size_t done = iconv(cd_, &in, &inLeft, &to, &toLeft);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            cut = errno == EINVAL;
            break;
        }
        return bytes.size() - inLeft;
    }

    // An unreadable byte: U+FFFD in its place, the converter back to its
    // initial state.
    void ReplaceOne(std::string& out) {
        out += "\xEF\xBF\xBD";
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
};

std::optional<std::string> Strictly(std::string_view bytes, const std::string& charset) {
    Converter c("UTF-8", charset);
    if (!c.Valid()) return std::nullopt;
    return c.ToUtf8(bytes, false);
}

bool AllAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

QString FromUtf8(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The charset the bytes are shown in: the declared one when they are
// readable in it, else UTF-8 when they are, else Windows-1252 (which reads
// all but five bytes). The text comes along when a strict reading made it.
std::string ReadingCharset(std::string_view bytes, std::string_view declared,
                           std::optional<std::string>* utf8 = nullptr) {
    std::optional<std::string> text;
    std::string charset = DisplayCharsetName(declared);
    if (!charset.empty()) text = Strictly(bytes, charset);
    if (!text) {
        charset = "UTF-8";
        text = Strictly(bytes, charset);
    }
    if (!text) charset = "WINDOWS-1252";
    if (utf8) *utf8 = std::move(text);
    return charset;
}

}  // namespace

QString DisplayText(std::string_view bytes, std::string_view declaredCharset) {
    if (bytes.empty()) return {};
    // Most captions are plain ASCII and views ask for them at every paint:
    // with no charset to honour, they need no converter.
    if (declaredCharset.empty() && AllAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::optional<std::string> utf8;
    if (const std::string charset = ReadingCharset(bytes, declaredCharset, &utf8); !utf8) {
        Converter reader("UTF-8", charset);
        utf8 = reader.ToUtf8(bytes, true);
    }
    // Only a C library without its charset modules gets here.
    if (!utf8) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return FromUtf8(*utf8);
}

std::optional<QString> MessageHeaderText(const StringList& headers, std::string_view name) {
    const std::string written = RawHeaderField(headers, name);
    if (written.empty()) return std::nullopt;
    return HeaderDisplayText(written, CharsetParameter(RawHeaderField(headers, "Content-Type")));
}

QString HeaderDisplayText(std::string_view rawValue, std::string_view textCharset) {
    QString text;
    for (const CharsetRun& run : HeaderCharsetRuns(rawValue)) {
        const bool undeclared8Bit = run.charset.empty() && !textCharset.empty() &&
                                    !Strictly(run.bytes, "UTF-8").has_value();
        text += DisplayText(run.bytes, undeclared8Bit ? textCharset : run.charset);
    }
    return text;
}

MappedText DisplayTextMapped(std::string_view bytes, std::string_view declaredCharset,
                             const std::vector<std::size_t>& byteOffsets) {
    MappedText mapped;
    Converter reader("UTF-8", ReadingCharset(bytes, declaredCharset));
    if (!reader.Valid()) {
        mapped.text = DisplayText(bytes, declaredCharset);
        for (std::size_t offset : byteOffsets)
            mapped.positions.push_back(static_cast<qsizetype>(std::min(offset, bytes.size())));
        return mapped;
    }
    // The text is read piece by piece up to each offset, with one converter
    // so that a shift state (ISO-2022-JP) carries over.
    std::size_t read = 0;     // bytes converted
    std::size_t waiting = 0;  // bytes of a character cut by the last piece
    auto readUpTo = [&](std::size_t end) {
        if (end <= read + waiting) return;
        std::string utf8;
        const std::string_view piece = bytes.substr(read, end - read);
        const std::size_t used = reader.Append(piece, utf8);
        read += used;
        waiting = piece.size() - used;
        mapped.text += FromUtf8(utf8);
    };
    for (std::size_t offset : byteOffsets) {
        readUpTo(std::min(offset, bytes.size()));
        mapped.positions.push_back(mapped.text.size());
    }
    readUpTo(bytes.size());
    // A character the text ends inside.
    if (read < bytes.size()) mapped.text += QChar(QChar::ReplacementCharacter);
    return mapped;
}

}  // namespace orvel::gui
