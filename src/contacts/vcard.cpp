/*
 * Pulls the name and e-mail addresses out of vCard text in one pass. Folded lines are joined
 * first, then each line's property name is cut free of its parameters and group prefix, and the
 * lines between BEGIN:VCARD and END:VCARD fill one VCardContact. FN wins over N: the name built
 * from N is kept aside and used only when the card ends without an FN. Lines outside a card and
 * all other properties are ignored.
 */
#include "contacts/vcard.hpp"

namespace orvel {

namespace {

// Joins folded lines: a line break followed by a blank or tab continues the line.
StringList UnfoldedLines(std::string_view text) {
    StringList lines;
    for (std::string& line : SplitLines(text)) {
        // A continuation line loses only its first blank; one that comes before any other line is
        // kept as a line of its own.
        if (!lines.empty() && !line.empty() && (line.front() == ' ' || line.front() == '\t'))
            lines.back().append(line, 1);
        else
            lines.push_back(std::move(line));
    }
    return lines;
}

std::string UnescapeText(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash keeps the character after it, except \n and \N, which become a blank so the
        // value stays on one line; "\," gives ",", and a lone trailing backslash is kept.
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char c = v[++i];
            out += (c == 'n' || c == 'N') ? ' ' : c;
        } else {
            out += v[i];
        }
    }
    return out;
}

// The components of a structured value, split at unescaped semicolons.
StringList Components(std::string_view v) {
    // Starting with one empty component means an empty value gives one empty part and "a;;b" gives
    // three; escaped characters keep their backslash for UnescapeText, so "\;" does not split.
    StringList parts(1);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            parts.back() += v[i];
            parts.back() += v[++i];
        } else if (v[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += v[i];
        }
    }
    return parts;
}

std::string NameFromN(std::string_view v) {
    const StringList parts = Components(v);
    std::string name;
    // Prefix and given names come first: "Doe;Jane;;Dr.;" gives "Dr. Jane Doe", with missing or
    // blank components skipped and no doubled blanks.
    for (std::size_t index : {3u, 1u, 2u, 0u, 4u}) {  // prefix, given, additional, family, suffix
        if (index >= parts.size()) continue;
        const std::string part = Trim(UnescapeText(parts[index]));
        if (part.empty()) continue;
        if (!name.empty()) name += ' ';
        name += part;
    }
    return name;
}

}  // namespace

std::vector<VCardContact> ParseVCards(std::string_view text) {
    std::vector<VCardContact> cards;
    bool inCard = false;
    VCardContact card;
    std::string nameFromN;
    for (const std::string& line : UnfoldedLines(text)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string_view head = std::string_view(line).substr(0, colon);
        const std::string_view value = std::string_view(line).substr(colon + 1);
        // Parameters after the first semicolon ("EMAIL;TYPE=work") and any group before the last
        // dot are dropped; the value is everything after the first colon, so colons inside it
        // stay.
        if (const std::size_t semi = head.find(';'); semi != std::string_view::npos)
            head = head.substr(0, semi);
        if (const std::size_t dot = head.rfind('.'); dot != std::string_view::npos)
            head = head.substr(dot + 1);  // "item1.EMAIL"
        const std::string name = UpperCase(TrimView(head));
        // A BEGIN inside an open card starts it over, dropping what the unfinished card held.
        if (name == "BEGIN" && EqualsNoCase(TrimView(value), "VCARD")) {
            inCard = true;
            card = {};
            nameFromN.clear();
        } else if (!inCard) {
            continue;
        } else if (name == "END" && EqualsNoCase(TrimView(value), "VCARD")) {
            // A card is kept even when it has neither a name nor an address.
            if (card.fullName.empty()) card.fullName = nameFromN;
            cards.push_back(std::move(card));
            card = {};
            inCard = false;
        } else if (name == "FN") {
            card.fullName = Trim(UnescapeText(value));
        } else if (name == "N") {
            nameFromN = NameFromN(value);
        } else if (name == "EMAIL") {
            std::string address = Trim(UnescapeText(value));
            // The seven characters of "mailto:" are removed in any letter case, and an address
            // left empty is not kept.
            if (StartsWithNoCase(address, "mailto:")) address.erase(0, 7);
            if (!address.empty()) card.emails.push_back(std::move(address));
        }
    }
    return cards;
}

}  // namespace orvel
