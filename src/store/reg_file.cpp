/*
 * Reads .reg text into the settings store and writes store keys out as .reg text. An import
 * decodes the bytes to 8-bit or UTF-8 text, splits them into numbered lines and parses the whole
 * file into a list of Ops. Only then does it apply the Ops inside one store batch, which is
 * committed only when every Op succeeded. Parse and store errors come back in RegImportResult with
 * the line they belong to. Values of kinds the store cannot hold become warnings. An export writes
 * a REGEDIT4 header, then each key's values and, depth first, its subkeys.
 */
#include "store/reg_file.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "common/integer.hpp"
#include "common/text.hpp"

namespace orvel::store {

namespace {

// The two accepted headers. Version 5 also makes hex(1) text UTF-16.
constexpr std::string_view kRegedit4 = "REGEDIT4";
constexpr std::string_view kRegedit5 = "Windows Registry Editor Version 5.00";
// Export always writes CR LF, whatever line ends an import accepted.
constexpr std::string_view kCrLf = "\r\n";

// Encodes one code point as 1 to 4 UTF-8 bytes by the standard ranges. Example: U+00E9 is below
// 0x800, so it becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 (little or big endian) to UTF-8; nullopt on an odd length or a
// broken surrogate pair.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool big_endian) {
    // An odd byte count cannot be read as whole 16-bit units.
    if (bytes.size() % 2) return std::nullopt;
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        // Joins bytes i and i+1 in the chosen order; callers keep i+1 in range.
        return big_endian ? std::uint32_t(a << 8 | b) : std::uint32_t(b << 8 | a);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t cp = unit(i);
        // A high surrogate needs a low one after it: i + 3 >= size means fewer than four bytes
        // remain. Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 3 >= bytes.size()) return std::nullopt;
            const std::uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// The file as 8-bit or UTF-8 text: a UTF-16 file (with a byte-order mark, or
// recognisably without one) is converted, a UTF-8 mark is dropped.
std::optional<std::string> DecodeFile(std::string_view b) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    // Byte-order marks are tried in turn (little-endian UTF-16, big-endian UTF-16, then UTF-8),
    // and each is stripped before the rest is used.
    if (b.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return Utf16ToUtf8(b.substr(2), false);
    if (b.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return Utf16ToUtf8(b.substr(2), true);
    if (b.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return std::string(b.substr(3));
    // Without a mark, a non-zero first byte followed by a zero byte is taken as little-endian
    // UTF-16, which is how an ASCII header looks in that form. Anything else passes through
    // unchanged.
    if (b.size() >= 2 && at(0) != 0 && at(1) == 0) return Utf16ToUtf8(b, false);
    return std::string(b);
}

// A line's text with its 1-based number in the file, so errors can point at it after blank lines
// are skipped.
struct Line {
    int number;
    std::string text;
};

// Lines split at CR LF, LF or CR, keeping their numbers (empty lines included).
std::vector<Line> NumberedLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 1;
    std::size_t start = 0;
    // The loop runs one step past the end so a last line without a break is still added. At the
    // end only a non-empty tail is added, so a final break gives no extra line. Example: "a\n\nb"
    // gives 1 "a", 2 "", 3 "b".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != '\r' && text[i] != '\n') continue;
        if (!end || i > start)
            lines.push_back({number, std::string(text.substr(start, i - start))});
        // CR LF is one break, so the number advances once.
        if (!end && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
        ++number;
    }
    return lines;
}

struct ParseError {
    int line;
    std::string message;
};

// What an import does, parsed in full before anything is written.
struct Op {
    // The four .reg forms: [key], [-key], name=data and name=-.
    enum Kind { OpenKey, DeleteKey, SetValue, DeleteValue };
    Op(Kind k, int l) : kind(k), line(l) {}
    Kind kind;
    int line;
    bool skip = false;  // parsed, but of a kind the store does not hold
    Root root = Root::CurrentUser;
    std::string path;
    Value value;
};

// Hex digits without prefix or sign, from 1 to `most` of them: the way a .reg
// file writes dwords, value kinds and bytes.
std::optional<std::uint32_t> HexNumber(std::string_view digits, std::size_t most) {
    // Too many digits fail at once. The rest is left to ParseInteger, with base 16 and no minus
    // sign allowed.
    if (digits.size() > most) return std::nullopt;
    return ParseInteger<std::uint32_t>(digits, {.minus = false, .base = 16});
}

// Turns the numbered lines into Ops. Helpers that return an empty optional leave the detail in
// error_, which Parse returns. The header sets unicode_, which HexText reads. Warnings go straight
// into the caller's result.
class Parser {
  public:
    Parser(std::vector<Line> lines, RegImportResult& result)
        : lines_(std::move(lines)), result_(result) {}

    std::optional<ParseError> Parse(std::vector<Op>& ops) {
        std::size_t i = 0;
        while (i < lines_.size() && TrimView(lines_[i].text).empty()) ++i;
        if (i == lines_.size()) return ParseError{0, "empty file"};
        const std::string_view header = TrimView(lines_[i].text);
        if (header == kRegedit5) {
            unicode_ = true;
        } else if (header != kRegedit4) {
            return ParseError{lines_[i].number,
                              "not a .reg file (expected \"REGEDIT4\" or \"Windows Registry "
                              "Editor Version 5.00\")"};
        }
        // in_key is true only after an open-key section. A [-key] section ends it, so values after
        // a deletion are errors.
        bool in_key = false;
        for (++i; i < lines_.size(); ++i) {
            const int number = lines_[i].number;
            const std::string_view text = TrimView(lines_[i].text);
            // A ';' comment counts only at the start of a trimmed line.
            if (text.empty() || text.front() == ';') continue;
            if (text.front() == '[') {
                auto op = Section(text, number);
                if (!op) return error_;
                in_key = op->kind == Op::OpenKey;
                ops.push_back(std::move(*op));
                continue;
            }
            if (text.front() == '"' || text.front() == '@') {
                if (!in_key) return ParseError{number, "value outside a key section"};
                std::string joined(text);
                // Hex data may go on over several lines, each but the last ending in "\".
                while (!joined.empty() && joined.back() == '\\' && IsHexData(joined)) {
                    joined.pop_back();
                    if (++i == lines_.size()) return ParseError{number, "hex data cut short"};
                    joined += Trim(lines_[i].text);
                }
                auto op = ValueLine(joined, number);
                if (!op) return error_;
                // Skipped Ops were already reported as warnings, so they are dropped without
                // ending the parse.
                if (!op->skip) ops.push_back(std::move(*op));
                continue;
            }
            return ParseError{number, "neither a key section nor a value"};
        }
        return std::nullopt;
    }

  private:
    // Records the error and returns an empty Op, so a caller can return Fail(...) in one step.
    std::optional<Op> Fail(int line, std::string message) {
        error_ = ParseError{line, std::move(message)};
        return std::nullopt;
    }

    std::optional<Op> Section(std::string_view text, int number) {
        // The text starts with '[' here, so inner is what lies between the brackets. A leading '-'
        // marks a deletion.
        if (text.back() != ']') return Fail(number, "key section without closing \"]\"");
        std::string_view inner = text.substr(1, text.size() - 2);
        Op op{Op::OpenKey, number};
        if (!inner.empty() && inner.front() == '-') {
            op.kind = Op::DeleteKey;
            inner.remove_prefix(1);
        }
        const std::size_t slash = inner.find('\\');
        // The root is the text before the first backslash, and the path keeps that backslash:
        // "[ROOT\Software\X]" gives "ROOT" and "\Software\X".
        const auto root = RootFromName(inner.substr(0, slash));
        if (!root)
            return Fail(number, "unknown root \"" + std::string(inner.substr(0, slash)) + "\"");
        op.root = *root;
        op.path =
            slash == std::string_view::npos ? std::string() : std::string(inner.substr(slash));
        // A path without parts would delete a whole root, so it is refused.
        if (op.kind == Op::DeleteKey && SplitKeyPath(op.path).empty())
            return Fail(number, "a root cannot be deleted");
        return op;
    }

    // Reads a quoted text at `pos` (on the opening quote) with its \\ and \" escapes.
    std::optional<std::string> Quoted(std::string_view text, std::size_t& pos, int number) {
        std::string out;
        // pos ends just past the closing quote. ValueLine uses it to find the '=' and to check
        // that nothing follows a data string.
        for (++pos; pos < text.size(); ++pos) {
            const char c = text[pos];
            if (c == '"') {
                ++pos;
                return out;
            }
            if (c == '\\') {
                if (pos + 1 >= text.size() || (text[pos + 1] != '\\' && text[pos + 1] != '"')) {
                    error_ = ParseError{number, "unknown escape in quoted text"};
                    return std::nullopt;
                }
                ++pos;
            }
            out += text[pos];
        }
        error_ = ParseError{number, "quoted text without closing quote"};
        return std::nullopt;
    }

    // Used only to decide on joining lines, so it accepts malformed names.
    static std::size_t DataStart(std::string_view text) {
        // Skips the name to find the data, without reporting errors.
        std::size_t pos = 0;
        if (text.front() == '"') {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // name.
            for (pos = 1; pos < text.size() && text[pos] != '"'; ++pos)
                if (text[pos] == '\\') ++pos;
        }
        pos = text.find('=', pos);
        // With no '=', the data part is empty and IsHexData gives false.
        return pos == std::string_view::npos ? text.size() : pos + 1;
    }

    static bool IsHexData(std::string_view text) {
        const std::string_view data = TrimView(text.substr(DataStart(text)));
        return StartsWithNoCase(data, "hex");
    }

    std::optional<Op> ValueLine(std::string_view text, int number) {
        Op op{Op::SetValue, number};
        std::size_t pos = 0;
        // '@' names the default value, kept as an empty name, which RegValueName writes back as @.
        if (text.front() == '@') {
            pos = 1;
        } else {
            auto name = Quoted(text, pos, number);
            if (!name) return std::nullopt;
            op.value.name = std::move(*name);
        }
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        if (pos >= text.size() || text[pos] != '=')
            return Fail(number, "\"=\" missing after the name");
        const std::string_view data = TrimView(text.substr(pos + 1));
        if (data.empty()) return Fail(number, "value without data");
        // Exactly "-" deletes the value. It is checked before the other data forms.
        if (data == "-") {
            op.kind = Op::DeleteValue;
            return op;
        }
        if (data.front() == '"') {
            std::size_t p = 0;
            auto s = Quoted(data, p, number);
            if (!s) return std::nullopt;
            // Only spaces outside the quotes are trimmed; anything else after the closing quote is
            // an error.
            if (p != data.size()) return Fail(number, "text after the closing quote");
            op.value.kind = ValueKind::String;
            op.value.text = std::move(*s);
            return op;
        }
        // The prefix is matched in any case. At most 8 hex digits always fit in 32 bits.
        if (StartsWithNoCase(data, "dword:")) {
            const std::optional<std::uint32_t> n = HexNumber(data.substr(6), 8);
            if (!n) return Fail(number, "dword needs 1 to 8 hex digits");
            op.value.kind = ValueKind::Dword;
            op.value.dword = *n;
            return op;
        }
        if (StartsWithNoCase(data, "hex")) return HexValue(data, std::move(op));
        return Fail(number, "unknown value data");
    }

    std::optional<Op> HexValue(std::string_view data, Op op) {
        const int number = op.line;
        // Without "(type)" the kind is 3, which the switch below skips with a warning.
        std::uint32_t type = 3;  // plain "hex:" is binary
        std::size_t pos = 3;
        if (pos < data.size() && data[pos] == '(') {
            const std::size_t close = data.find(')', pos);
            if (close == std::string_view::npos) return Fail(number, "bad hex(type)");
            const std::optional<std::uint32_t> t =
                HexNumber(data.substr(pos + 1, close - pos - 1), 8);
            if (!t) return Fail(number, "bad hex(type)");
            type = *t;
            pos = close + 1;
        }
        if (pos >= data.size() || data[pos] != ':') return Fail(number, "\":\" missing after hex");
        std::string bytes;
        std::string_view list = TrimView(data.substr(pos + 1));
        // Splits at commas and trims each item, which must be one or two hex digits. "hex:" alone
        // gives no bytes, and a trailing comma fails.
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string_view item = TrimView(list.substr(0, comma));
            const std::optional<std::uint32_t> b = HexNumber(item, 2);
            if (!b) return Fail(number, "bad hex byte \"" + std::string(item) + "\"");
            bytes += static_cast<char>(*b);
            if (comma == std::string_view::npos) break;
            list = list.substr(comma + 1);
            if (TrimView(list).empty()) return Fail(number, "hex list ends with a comma");
        }
        // Kinds 1 and 2 become texts and kind 4 a dword. Any other kind becomes a warning and is
        // marked skip.
        switch (type) {
            case 1:    // REG_SZ
            case 2: {  // REG_EXPAND_SZ: still text to every reader of these keys
                auto text = HexText(bytes);
                if (!text) return Fail(number, "hex text is not valid UTF-16");
                op.value.kind = ValueKind::String;
                op.value.text = std::move(*text);
                return op;
            }
            case 4:
                if (bytes.size() != 4) return Fail(number, "hex(4) needs 4 bytes");
                op.value.kind = ValueKind::Dword;
                op.value.dword = 0;
                // The bytes are little-endian: 01,00,00,00 gives 1.
                for (int k = 3; k >= 0; --k)
                    op.value.dword = op.value.dword << 8 | static_cast<unsigned char>(bytes[k]);
                return op;
            default:
                result_.warnings.push_back("line " + std::to_string(number) + ": value \"" +
                                           op.value.name + "\" of kind hex(" +
                                           std::to_string(type) +
                                           ") skipped: the store holds only texts and numbers");
                op.skip = true;
                return op;
        }
    }

    // The bytes of a hex(1) text, without its terminating NUL: 8-bit in the
    // old form, UTF-16 little endian in the new one.
    std::optional<std::string> HexText(std::string bytes) {
        // In a REGEDIT4 file the bytes are 8-bit text, with one trailing NUL dropped.
        if (!unicode_) {
            if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
            return bytes;
        }
        // In a version 5 file, one trailing two-byte NUL is dropped. The conversion then fails on
        // an odd count or a broken surrogate.
        if (bytes.size() >= 2 && bytes[bytes.size() - 1] == '\0' && bytes[bytes.size() - 2] == '\0')
            bytes.resize(bytes.size() - 2);
        return Utf16ToUtf8(bytes, false);
    }

    std::vector<Line> lines_;
    RegImportResult& result_;
    ParseError error_{0, {}};
    bool unicode_ = false;
};

// Escapes only backslash and quote, the two escapes Quoted reads back.
std::string EscapeQuoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

// Lower-case two-digit bytes joined by commas, with no spaces or line continuations. Example: "ab"
// plus NUL gives 61,62,00.
std::string HexBytes(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ',';
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Writes the section header, each value, a blank line, then each subkey in SubKeyNames order under
// its full name. Subkeys that cannot be opened are left out.
void ExportKey(SettingsStore& store, Key key, const std::string& full_name, std::string& out) {
    out += "[" + full_name + "]";
    out += kCrLf;
    for (const Value& v : store.Values(key)) {
        out += RegValueName(v.name) + "=" + RegValueData(v);
        out += kCrLf;
    }
    out += kCrLf;
    for (const std::string& child : store.SubKeyNames(key)) {
        const auto sub = store.OpenSubKey(key, child, false);
        if (sub) ExportKey(store, *sub, full_name + "\\" + child, out);
    }
}

}  // namespace

// The empty name is the default value, written as @.
std::string RegValueName(std::string_view name) {
    return name.empty() ? std::string("@") : EscapeQuoted(name);
}

// Dwords are always eight lower-case hex digits, so 255 gives dword:000000ff.
std::string RegValueData(const Value& value) {
    if (value.kind == ValueKind::Dword) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(value.dword));
        return buf;
    }
    // A line break or NUL byte cannot stand inside quotes; regedit's own
    // spelling of such a text is its bytes in hex, NUL-terminated.
    if (value.text.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
        return "hex(1):" + HexBytes(value.text + '\0');
    return EscapeQuoted(value.text);
}

RegImportResult ImportReg(SettingsStore& store, std::string_view file_bytes) {
    RegImportResult result;
    // Decoding fails only on broken UTF-16; other bytes pass through.
    const auto text = DecodeFile(file_bytes);
    if (!text) {
        result.error = "the file is not valid UTF-16";
        return result;
    }
    std::vector<Op> ops;
    Parser parser(NumberedLines(*text), result);
    // The whole file is parsed before the batch opens, so a syntax error never touches the store.
    if (auto err = parser.Parse(ops)) {
        result.line = err->line;
        result.error = err->message;
        return result;
    }

    SettingsStore::Batch batch(store);
    if (!batch.Ok()) {
        result.error = "cannot write the store: " + store.LastError();
        return result;
    }
    // Each failure returns the Op's line and the store's error text; the batch is left
    // uncommitted.
    auto fail = [&](const Op& op, const std::string& what) {
        result.line = op.line;
        result.error = what + ": " + store.LastError();
        return result;  // the batch rolls back as it goes out of scope
    };
    // current is the key of the last open-key section. A delete section clears it, so a later
    // value with no section between fails.
    std::optional<Key> current;
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::OpenKey:
                current = store.OpenKey(op.root, op.path, true);
                if (!current) return fail(op, "cannot create the key");
                ++result.keys;
                break;
            case Op::DeleteKey:
                current.reset();
                // Deleting a key that is not there is no error, as in regedit.
                if (store.KeyExists(op.root, op.path) && !store.DeleteKey(op.root, op.path))
                    return fail(op, "cannot delete the key");
                // Deletions count as keys whether or not the key was there.
                ++result.keys;
                break;
            case Op::SetValue:
                if (!current || !store.WriteValue(*current, op.value))
                    return fail(op, "cannot write the value");
                ++result.values;
                break;
            case Op::DeleteValue:
                if (!current) return fail(op, "value outside a key section");
                // Deleting an absent value is no error and still counts.
                if (store.GetValue(*current, op.value.name) &&
                    !store.DeleteValue(*current, op.value.name))
                    return fail(op, "cannot delete the value");
                ++result.values;
                break;
        }
    }
    // A failed commit keeps nothing, though the key and value counts stay filled.
    if (!batch.Commit()) {
        result.error = "cannot write the store: " + store.LastError();
        return result;
    }
    result.ok = true;
    return result;
}

std::string ExportReg(SettingsStore& store, Root root, std::string_view path) {
    // The key is not created here; if it cannot be opened, the result is an empty string, not a
    // header-only file.
    const auto key = store.OpenKey(root, path, false);
    if (!key) return {};
    std::string name = RootName(root);
    // The section name is rebuilt from SplitKeyPath's parts, joined with single backslashes.
    for (const std::string& part : SplitKeyPath(path)) name += "\\" + part;
    std::string out(kRegedit4);
    out += kCrLf;
    out += kCrLf;
    ExportKey(store, *key, name, out);
    return out;
}

std::string ExportAllReg(SettingsStore& store) {
    std::string out(kRegedit4);
    out += kCrLf;
    out += kCrLf;
    // Only these two roots are exported, current user first. A root that cannot be opened is left
    // out.
    for (Root root : {Root::CurrentUser, Root::LocalMachine}) {
        const auto key = store.OpenKey(root, "", false);
        if (key) ExportKey(store, *key, RootName(root), out);
    }
    return out;
}

}  // namespace orvel::store
