#include "engine/unicode_text.h"

#include <cstring>
#include <memory>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "engine/alphabet.h"

namespace quillthorn::unicode {

decoded_char decode_utf8(std::string_view text, std::size_t pos) noexcept {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) return {byte, 1};
    // U8_NEXT consumes exactly the maximal subpart of an ill-formed sequence.
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    auto i = static_cast<std::int32_t>(pos);
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    return {c < 0 ? invalid_char : static_cast<char32_t>(c), static_cast<std::size_t>(i) - pos};
}

void append_utf8(char32_t c, std::string& out) {
    char buffer[4];
    std::int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<std::uint8_t*>(buffer), length, 4, static_cast<UChar32>(c), error);
    if (!error) out.append(buffer, static_cast<std::size_t>(length));
}

bool is_letter(char32_t c) noexcept {
    if (c == invalid_char) return false;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0;
}

bool is_word_char(char32_t c) noexcept {
    if (c < 0x80) return alphabet::is_ascii_word_char(static_cast<char>(c));
    if (c == invalid_char) return false;
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    if (mask & U_GC_L_MASK) return true;
    if (mask & U_GC_M_MASK) return false;
    return u_getNumericValue(static_cast<UChar32>(c)) != U_NO_NUMERIC_VALUE;
}

bool is_upper(char32_t c) noexcept {
    return c != invalid_char && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_lower(char32_t c) noexcept {
    return c != invalid_char && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

bool is_title(char32_t c) noexcept {
    return c != invalid_char && u_charType(static_cast<UChar32>(c)) == U_TITLECASE_LETTER;
}

namespace {

// The root locale: no Turkish dotless i, no Lithuanian dot rules, no Greek
// accent stripping in upper case.
constexpr const char* root_locale = "";

template <typename Mapping>
std::string map_case(std::string_view text, Mapping mapping) {
    std::string out;
    out.reserve(text.size() + 8);
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    mapping(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink, status);
    return out;
}

}  // namespace

std::string to_lower(std::string_view text) {
    return map_case(text, [](icu::StringPiece s, icu::ByteSink& sink, UErrorCode& status) {
        icu::CaseMap::utf8ToLower(root_locale, 0, s, sink, nullptr, status);
    });
}

std::string to_upper(std::string_view text) {
    return map_case(text, [](icu::StringPiece s, icu::ByteSink& sink, UErrorCode& status) {
        icu::CaseMap::utf8ToUpper(root_locale, 0, s, sink, nullptr, status);
    });
}

std::string capitalize(std::string_view text) {
    if (text.empty()) return {};
    const std::size_t first_length = decode_utf8(text, 0).length;
    // The first character alone takes its full title-case mapping.
    std::string out =
        map_case(text.substr(0, first_length), [](icu::StringPiece s, icu::ByteSink& sink, UErrorCode& status) {
            icu::CaseMap::utf8ToTitle(
                root_locale, U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT | U_TITLECASE_NO_LOWERCASE,
                nullptr, s, sink, nullptr, status);
        });
    // The rest is lowered in the context of the whole text, so that a sigma
    // right after the first letter still sees a cased letter before it. The
    // first character's own lowering never depends on context (nothing
    // precedes it), so it is the prefix to drop.
    const std::string lowered_first = to_lower(text.substr(0, first_length));
    const std::string lowered_all = to_lower(text);
    out.append(lowered_all, lowered_first.size());
    return out;
}

namespace char_table {

std::array<std::atomic<const std::uint8_t*>, (0x110000 >> block_bits)> blocks{};

namespace {

std::uint8_t compute_flags(char32_t c) {
    using namespace char_flag;
    std::uint8_t flags = 0;
    if (is_word_char(c)) flags |= word;
    if (is_letter(c)) flags |= letter;
    if (is_upper(c)) flags |= upper;
    if (is_lower(c)) flags |= lower;
    if (is_title(c)) flags |= title;
    // Most characters have no case mapping at all; the few that do are
    // mapped through the very functions the word pass uses.
    if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_CASEMAPPED))
        return flags | stable_lower | stable_title | stable_upper;
    std::string text;
    append_utf8(c, text);
    const std::string lowered = to_lower(text);
    if (lowered == text) flags |= stable_lower;
    if (capitalize(lowered) == text) flags |= stable_title;
    if (to_upper(lowered) == text) flags |= stable_upper;
    return flags;
}

}  // namespace

const std::uint8_t* fill_block(std::size_t block) {
    constexpr std::size_t size = std::size_t{1} << block_bits;
    auto filled = std::make_unique<std::uint8_t[]>(size);
    for (std::size_t i = 0; i < size; ++i) filled[i] = compute_flags(static_cast<char32_t>(block << block_bits | i));
    // Another thread may have filled the same block meanwhile: keep the
    // first, which readers may already hold. Filled blocks live as long as
    // the program.
    const std::uint8_t* expected = nullptr;
    if (blocks[block].compare_exchange_strong(expected, filled.get(), std::memory_order_acq_rel))
        return filled.release();
    return expected;
}

}  // namespace char_table

}  // namespace quillthorn::unicode
