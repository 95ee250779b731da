#include "mail/html_to_text.hpp"

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "common/text.hpp"

namespace orvel {

namespace {

// gumbo reads UTF-8, but message text is bytes in any charset. Bytes above
// 127 and control bytes (which gumbo would replace) travel through it as
// private-use characters, one per byte, and come back as the very same
// bytes: a Latin-1 or a UTF-8 page alike keeps its text, and an entity's
// character is never mistaken for a byte of the page.
constexpr unsigned kByteBase = 0xE000;

bool TravelsPrivately(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c >= 0x7F;
}

void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The end of the run from `i` of bytes that stay as they are both ways.
template <typename Stays>
std::size_t RunEnd(std::string_view s, std::size_t i, Stays stays) {
    while (i < s.size() && stays(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

std::string BytesAsUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t i = 0; i < bytes.size();) {
        // Most of a page is plain ASCII, copied a run at a time.
        const std::size_t end =
            RunEnd(bytes, i, [](unsigned char c) { return !TravelsPrivately(c); });
        out.append(bytes, i, end - i);
        if (end == bytes.size()) break;
        AppendUtf8(out, kByteBase + static_cast<unsigned char>(bytes[end]));
        i = end + 1;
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

// A character as bytes: a byte of the page as it was; a character an entity
// named as its Latin-1 byte (a no-break space as a plain blank, so that words
// stay apart), else its Windows-1252 byte, else UTF-8.
void AppendCodePointAsBytes(std::string& out, unsigned cp) {
    if (cp >= kByteBase && cp < kByteBase + 0x100) {
        out += static_cast<char>(cp - kByteBase);
    } else if (cp == 0xA0) {
        out += ' ';
    } else if (cp < 0x100) {
        out += static_cast<char>(cp);
    } else if (const int b = Cp1252Byte(cp); b >= 0) {
        out += static_cast<char>(b);
    } else if (cp < 0x10000) {
        AppendUtf8(out, cp);
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Back from gumbo's UTF-8 to bytes.
std::string Utf8AsBytes(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t end = RunEnd(utf8, i, [](unsigned char c) { return c < 0x80; });
        out.append(utf8, i, end - i);
        if (end == utf8.size()) break;
        i = end;
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + len > utf8.size()) len = utf8.size() - i;
        unsigned cp = len == 1 ? c : c & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        AppendCodePointAsBytes(out, cp);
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
            if (pre) {
                if (c == '\n')
                    out_ += '\n';
                else if (c != '\r')
                    out_ += c;
                space_ = false;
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
        for (auto it = out_.rbegin(); it != out_.rend() && *it == '\n' && have < lines; ++it)
            ++have;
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

// gumbo's memory for one parse, taken from large blocks and given back all
// at once with them when the text has been read from the tree: hundreds of
// thousands of small allocations and frees a corpus, and the walk that frees
// the tree, cost a tenth of the parse. gumbo frees a buffer it has outgrown
// before it is done, which an arena keeps; its buffers grow by doubling, so
// that is at most as much again.
class ParseArena {
  public:
    static void* Allocate(void* arena, std::size_t size) {
        return static_cast<ParseArena*>(arena)->Take(size);
    }
    static void Free(void*, void*) {}

  private:
    void* Take(std::size_t size) {
        size = (std::max<std::size_t>(size, 1) + kAlign - 1) & ~(kAlign - 1);
        if (size > left_) {
            next_block_ = std::min(next_block_ * 2, kLargestBlock);
            const std::size_t block = std::max(size, next_block_);
            blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(block));
            next_ = blocks_.back().get();
            left_ = block;
        }
        void* taken = next_;
        next_ += size;
        left_ -= size;
        return taken;
    }
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t next_block_ = std::size_t{32} << 10;  // doubled before the first
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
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
            // A no-break space can only come from an entity here (the page's
            // own bytes travel privately): it separates words like a blank.
            const std::string_view text = n->v.text.text;
            std::size_t from = 0;
            for (std::size_t at = text.find("\xC2\xA0"); at != std::string_view::npos;
                 at = text.find("\xC2\xA0", from)) {
                w.Text(text.substr(from, at - from), pre > 0);
                w.Text(" ", pre > 0);
                from = at + 2;
            }
            w.Text(text.substr(from), pre > 0);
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

// gumbo slows down with the square of the nesting depth, and spam nests
// unclosed tags by the ten thousand to choke filters. A quick look at the
// worst depth the tags could reach decides whether gumbo gets the document.
constexpr std::size_t kMaxGumboDepth = 400;

std::string_view TagName(std::string_view html, std::size_t lt) {
    std::size_t e = lt + 1;
    while (e < html.size() &&
           ((html[e] >= 'a' && html[e] <= 'z') || (html[e] >= 'A' && html[e] <= 'Z') ||
            (html[e] >= '0' && html[e] <= '9')))
        ++e;
    return html.substr(lt + 1, e - lt - 1);
}

bool ClosesItself(std::string_view name) {
    // Void elements, and those the parser closes when the next one opens.
    for (const char* n : {"br",  "img",   "hr",    "meta",   "link",  "input", "area", "base",
                          "col", "embed", "param", "source", "track", "wbr",   "p",    "li",
                          "td",  "th",    "tr",    "option", "dt",    "dd"})
        if (EqualsNoCase(name, n)) return true;
    return false;
}

std::size_t EstimatedDepth(std::string_view html) {
    std::size_t depth = 0, worst = 0;
    std::size_t gt = 0;  // the first ">" at or after the current "<", found lazily
    bool gtKnown = false;
    for (std::size_t i = html.find('<'); i != std::string_view::npos; i = html.find('<', i + 1)) {
        if (i + 1 < html.size() && html[i + 1] == '/') {
            if (depth > 0) --depth;
            continue;
        }
        const std::string_view name = TagName(html, i);
        if (name.empty() || ClosesItself(name)) continue;
        if (!gtKnown || (gt != std::string_view::npos && gt < i)) {
            gt = html.find('>', i);  // reused while ahead, so "<a<a<a..." stays linear
            gtKnown = true;
        }
        if (gt != std::string_view::npos && html[gt - 1] == '/') continue;
        worst = std::max(worst, ++depth);
    }
    return worst;
}

bool BreaksLine(std::string_view name) {
    for (const char* n :
         {"br",    "p",     "div", "tr",         "li", "h1", "h2", "h3", "h4",  "h5",    "h6",
          "table", "title", "hr",  "blockquote", "ul", "ol", "dt", "dd", "pre", "center"})
        if (EqualsNoCase(name, n)) return true;
    return false;
}

// The few entities worth knowing without a parser; others stay as written.
bool ReadEntity(std::string_view html, std::size_t amp, std::size_t& end, unsigned& cp) {
    const std::size_t semi = html.find(';', amp);
    if (semi == std::string_view::npos || semi - amp > 10) return false;
    const std::string_view body = html.substr(amp + 1, semi - amp - 1);
    end = semi + 1;
    if (!body.empty() && body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        cp = 0;
        for (char c : digits) {
            const int v = (c >= '0' && c <= '9')          ? c - '0'
                          : hex && (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : hex && (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                          : -1;
            if (v < 0) return false;
            cp = cp * (hex ? 16 : 10) + static_cast<unsigned>(v);
            if (cp > 0x10FFFF) return false;
        }
        return true;
    }
    const struct {
        const char* name;
        unsigned cp;
    } named[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                 {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
    for (const auto& n : named)
        if (body == n.name) {
            cp = n.cp;
            return true;
        }
    return false;
}

// A plain linear pass for documents too deep for gumbo: tags dropped,
// scripts and styles with their content, line-breaking tags on new lines.
std::string StripTags(std::string_view html) {
    TextWriter w;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            if (html.substr(i, 4) == "<!--") {
                const std::size_t e = html.find("-->", i + 4);
                i = e == std::string_view::npos ? html.size() : e + 3;
                continue;
            }
            const bool closing = i + 1 < html.size() && html[i + 1] == '/';
            const std::string_view name = TagName(html, closing ? i + 1 : i);
            std::size_t gt = html.find('>', i);
            if (gt == std::string_view::npos) break;
            if (!closing && (EqualsNoCase(name, "script") || EqualsNoCase(name, "style"))) {
                const std::size_t close =
                    FindNoCase(html, std::string("</") + std::string(name), gt);
                gt = close == std::string_view::npos ? html.size() : html.find('>', close);
                if (gt == std::string_view::npos) gt = html.size();
            }
            if (BreaksLine(name)) w.Break(1);
            i = gt + 1;
            continue;
        }
        std::size_t end = 0;
        unsigned cp = 0;
        if (c == '&' && ReadEntity(html, i, end, cp)) {
            std::string bytes;
            AppendCodePointAsBytes(bytes, cp);
            w.Text(bytes, false);
            i = end;
            continue;
        }
        w.Text(html.substr(i, 1), false);
        ++i;
    }
    return w.Take();
}

}  // namespace

std::string ConvertHtmlToText(std::string_view html) {
    std::string text;
    if (EstimatedDepth(html) > kMaxGumboDepth) {
        text = StripTags(html);
    } else {
        const std::string utf8 = BytesAsUtf8(html);
        // Spam HTML is one long parse error; recording each would only cost time.
        GumboOptions options = kGumboDefaultOptions;
        options.max_errors = 0;
        ParseArena arena;  // the tree's memory: freed with it, after the walk
        options.allocator = &ParseArena::Allocate;
        options.deallocator = &ParseArena::Free;
        options.userdata = &arena;
        const GumboOutput* doc = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
        if (doc) text = Utf8AsBytes(Walk(doc->document));
    }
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
