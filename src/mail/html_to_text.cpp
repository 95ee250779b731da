#include "mail/html_to_text.hpp"

#include <gumbo.h>

#include <memory>
#include <vector>

#include "common/text.hpp"

namespace orvel {

namespace {

// Every byte becomes the character of the same number, so that gumbo (which
// reads UTF-8) neither rejects nor alters a single-byte charset.
std::string BytesAsUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Windows-1252 bytes for the punctuation entities spam loves (&rsquo;,
// &mdash;, &trade; ...): the usual charset of mail that uses them.
int Cp1252Byte(unsigned cp) {
    static const unsigned kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

// Back from UTF-8 to bytes: characters up to 255 are the bytes they came
// from; others take their Windows-1252 byte or stay UTF-8.
std::string Utf8AsBytes(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + len > utf8.size()) len = utf8.size() - i;
        unsigned cp = len == 1 ? c : c & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (cp < 0x100) {
            out += static_cast<char>(cp);
        } else if (const int b = Cp1252Byte(cp); b >= 0) {
            out += static_cast<char>(b);
        } else {
            out.append(utf8.substr(i, len));
        }
        i += len;
    }
    return out;
}

enum class Kind { Inline, Line, Paragraph, Skip, Cell };

Kind KindOf(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_TEMPLATE:
            return Kind::Skip;
        case GUMBO_TAG_P:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_PRE:
            return Kind::Paragraph;
        case GUMBO_TAG_BR:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_CENTER:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_FIELDSET:
        case GUMBO_TAG_OPTION:
            return Kind::Line;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            return Kind::Cell;
        default:
            return Kind::Inline;
    }
}

class TextWriter {
public:
    void Text(std::string_view s, bool pre) {
        for (char c : s) {
            if (pre && c == '\n') {
                Break(1);
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                space_ = true;
            } else {
                if (space_ && !AtLineStart()) out_ += ' ';
                space_ = false;
                out_ += c;
            }
        }
    }
    void Space() { space_ = true; }
    // Ends the current line; `lines` 2 leaves one empty line.
    void Break(int lines) {
        space_ = false;
        while (!out_.empty() && out_.back() == ' ') out_.pop_back();
        if (out_.empty()) return;
        int have = 0;
        for (auto it = out_.rbegin(); it != out_.rend() && *it == '\n' && have < lines; ++it) ++have;
        for (; have < lines; ++have) out_ += '\n';
    }
    std::string Take() {
        Break(1);
        return std::move(out_);
    }

private:
    bool AtLineStart() const { return out_.empty() || out_.back() == '\n'; }
    std::string out_;
    bool space_ = false;
};

struct GumboDeleter {
    void operator()(GumboOutput* o) const { gumbo_destroy_output(&kGumboDefaultOptions, o); }
};

// Walks the tree without recursion: spam nests tags by the thousand.
std::string Walk(const GumboNode* root) {
    TextWriter w;
    struct Frame {
        const GumboNode* node;
        unsigned next;
        Kind kind;
    };
    std::vector<Frame> stack;
    int pre = 0;
    auto enter = [&](const GumboNode* n) {
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA) {
            w.Text(n->v.text.text, pre > 0);
            return;
        }
        if (n->type == GUMBO_NODE_WHITESPACE) {
            if (pre > 0)
                w.Text(n->v.text.text, true);
            else
                w.Space();
            return;
        }
        if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE &&
            n->type != GUMBO_NODE_DOCUMENT)
            return;
        Kind kind = Kind::Inline;
        if (n->type != GUMBO_NODE_DOCUMENT) {
            kind = KindOf(n->v.element.tag);
            if (kind == Kind::Skip) return;
            if (kind == Kind::Paragraph) w.Break(2);
            if (kind == Kind::Line) w.Break(1);
            if (kind == Kind::Cell) w.Space();
            if (n->v.element.tag == GUMBO_TAG_PRE) ++pre;
            if (n->v.element.tag == GUMBO_TAG_IMG) w.Space();
        }
        stack.push_back({n, 0, kind});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const GumboVector& children = f.node->type == GUMBO_NODE_DOCUMENT
                                          ? f.node->v.document.children
                                          : f.node->v.element.children;
        if (f.next < children.length) {
            const auto* child = static_cast<const GumboNode*>(children.data[f.next++]);
            enter(child);  // may grow the stack: `f` is not used after this
            continue;
        }
        if (f.kind == Kind::Paragraph) w.Break(2);
        if (f.kind == Kind::Line) w.Break(1);
        if (f.kind == Kind::Cell) w.Space();
        if (f.node->type != GUMBO_NODE_DOCUMENT && f.node->v.element.tag == GUMBO_TAG_PRE) --pre;
        stack.pop_back();
    }
    return w.Take();
}

}  // namespace

std::string ConvertHtmlToText(std::string_view html) {
    const std::string utf8 = BytesAsUtf8(html);
    std::unique_ptr<GumboOutput, GumboDeleter> doc(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size()));
    if (!doc) return {};
    std::string text = Utf8AsBytes(Walk(doc->document));
    // No blank lines at either end, and CR LF between lines as everywhere in mail.
    StringList lines = SplitLines(text);
    while (!lines.empty() && TrimView(lines.back()).empty()) lines.pop_back();
    std::size_t first = 0;
    while (first < lines.size() && TrimView(lines[first]).empty()) ++first;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    std::string out = JoinLines(lines);
    if (!out.empty()) out.resize(out.size() - 2);
    return out;
}

}  // namespace orvel
