// The rewrite exactly as it is defined: four passes, each over the whole
// text, one character at a time. Slow (the phrase pass scans the text once
// per row, and every lookup walks the table) but plain enough to check by
// eye. It shares no code with the engine it checks: only the table's rows
// and the contraction list, and ICU for the Unicode character data and case
// mappings.

#include "engine/reference.h"

#include <cstdint>
#include <vector>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "engine/translation_dict.h"

namespace quillthorn::detail {
namespace {

// One character of UTF-8 text: its code point (negative for an ill-formed
// sequence, which ICU takes as its maximal subpart) and its bytes.
struct character {
    UChar32 code_point;
    std::string_view bytes;
};

character character_at(std::string_view text, std::size_t pos) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    auto i = static_cast<std::int32_t>(pos);
    UChar32 c = 0;
    U8_NEXT(s, i, static_cast<std::int32_t>(text.size()), c);
    return {c, text.substr(pos, static_cast<std::size_t>(i) - pos)};
}

std::vector<character> characters_of(std::string_view text) {
    std::vector<character> characters;
    for (std::size_t pos = 0; pos < text.size(); pos += characters.back().bytes.size())
        characters.push_back(character_at(text, pos));
    return characters;
}

bool is_letter(UChar32 c) { return c >= 0 && (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0; }

// A letter, any character with a numeric value, or the underscore.
bool is_word_char(UChar32 c) {
    return c >= 0 && (is_letter(c) || c == '_' || u_getNumericValue(c) != U_NO_NUMERIC_VALUE);
}

bool is_punctuation_mark(UChar32 c) { return c == '.' || c == ',' || c == '!' || c == '?' || c == ';'; }

bool is_upper(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_UPPERCASE) != 0; }
bool is_lower(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_LOWERCASE) != 0; }
bool is_title(UChar32 c) { return u_charType(c) == U_TITLECASE_LETTER; }

std::string_view table_value(std::string_view key, std::string_view otherwise) {
    for (const translation_entry& row : translation_dict)
        if (row.key == key) return row.value;
    return otherwise;
}

std::string contraction_pass(std::string_view text) {
    std::string out;
    bool previous_is_word = false;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!previous_is_word) {
            std::string_view found;
            for (const std::string_view form : contraction_forms) {
                const std::size_t end = pos + form.size();
                if (text.compare(pos, form.size(), form) != 0) continue;
                if (end < text.size() && is_word_char(character_at(text, end).code_point)) continue;
                found = form;
                break;
            }
            if (!found.empty()) {
                out.append(table_value(found, found));
                pos += found.size();
                previous_is_word = true;  // every form ends in a letter
                continue;
            }
        }
        const character c = character_at(text, pos);
        out.append(c.bytes);
        previous_is_word = is_word_char(c.code_point);
        pos += c.bytes.size();
    }
    return out;
}

std::vector<std::string> tokenise(std::string_view text) {
    std::vector<std::string> tokens;
    std::string word;
    for (const character& c : characters_of(text)) {
        if (is_word_char(c.code_point)) {
            word.append(c.bytes);
            continue;
        }
        if (!word.empty()) tokens.push_back(std::move(word));
        word.clear();
        if (is_punctuation_mark(c.code_point)) tokens.emplace_back(c.bytes);
    }
    if (!word.empty()) tokens.push_back(std::move(word));
    return tokens;
}

bool is_letters_only(std::string_view token) {
    for (const character& c : characters_of(token))
        if (!is_letter(c.code_point)) return false;
    return true;
}

// At least one cased character; every upper- or title-case character starts
// the word or follows an uncased one; every lower-case character follows a
// cased one.
bool is_title_cased(std::string_view word) {
    bool cased = false;
    bool previous_is_cased = false;
    for (const character& c : characters_of(word)) {
        if (is_upper(c.code_point) || is_title(c.code_point)) {
            if (previous_is_cased) return false;
            previous_is_cased = cased = true;
        } else if (is_lower(c.code_point)) {
            if (!previous_is_cased) return false;
            previous_is_cased = cased = true;
        } else {
            previous_is_cased = false;
        }
    }
    return cased;
}

// At least one upper-case character and no lower- or title-case one.
bool is_upper_cased(std::string_view word) {
    bool upper = false;
    for (const character& c : characters_of(word)) {
        if (is_lower(c.code_point) || is_title(c.code_point)) return false;
        upper = upper || is_upper(c.code_point);
    }
    return upper;
}

std::string utf8_of(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString unicode_of(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// The full case mappings, in the root locale.
std::string lower_case(std::string_view text) { return utf8_of(unicode_of(text).toLower(icu::Locale::getRoot())); }
std::string upper_case(std::string_view text) { return utf8_of(unicode_of(text).toUpper(icu::Locale::getRoot())); }

// The first character by the full title-case mapping, every other one by
// the full lower-case mapping.
std::string capitalised(std::string_view text) {
    const icu::UnicodeString whole = unicode_of(text);
    const std::int32_t first_length = U16_LENGTH(whole.char32At(0));
    icu::UnicodeString first = whole.tempSubString(0, first_length);
    first.toTitle(nullptr, icu::Locale::getRoot(),
                  U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT);
    icu::UnicodeString rest = whole.tempSubString(first_length);
    rest.toLower(icu::Locale::getRoot());
    return utf8_of(first.append(rest));
}

std::string translate_word(std::string_view word) {
    const std::string lower = lower_case(word);
    const std::string translated(table_value(lower, lower));
    if (is_title_cased(word)) return capitalised(translated);
    if (is_upper_cased(word)) return upper_case(translated);
    return translated;
}

}  // namespace

std::string phrase_pass_reference(std::string_view text) {
    std::string current(text);
    for (const translation_entry& row : translation_dict) {
        if (row.key == row.value) continue;
        std::size_t found = current.find(row.key);
        if (found == std::string::npos) continue;
        std::string next;
        std::size_t copied = 0;
        while (found != std::string::npos) {
            next.append(current, copied, found - copied);
            next.append(row.value);
            copied = found + row.key.size();
            found = current.find(row.key, copied);
        }
        next.append(current, copied);
        current = std::move(next);
    }
    return current;
}

std::string reference_translate(std::string_view text) {
    std::vector<std::string> tokens = tokenise(phrase_pass_reference(contraction_pass(text)));
    for (std::string& token : tokens)
        if (is_letters_only(token)) token = translate_word(token);

    std::string out;
    for (const std::string& token : tokens) {
        const bool mark = token.size() == 1 && is_punctuation_mark(static_cast<unsigned char>(token[0]));
        if (!out.empty() && !mark) out += ' ';
        out += token;
    }
    return out;
}

}  // namespace quillthorn::detail
