/*
 * Holds the fixed table of keys and renderings and answers exact, case-sensitive lookups in it.
 * The compiler derives two more tables from the rows, an open-addressing index and a filter on the
 * keys' end letters, and stops the build if the rows break the rules checked here. A lookup asks
 * the filter first, then hashes the text and probes the index until it meets the key or an empty
 * slot. The building and the looking up share one hash, one probe order and one set of filter
 * conditions, so a change to one side has to be made to the other. All the tables are constant, so
 * lookups change no state.
 */
#include "engine/translation_dict.h"

#include <cstdint>

#include "engine/alphabet.h"

namespace quillthorn {
namespace {

// One row a line, numbered as the table numbers them.
// clang-format off
constexpr std::array<translation_entry, translation_dict_size> rows{{
    {"you", "thou"},  // 1
    {"your", "thy"},  // 2
    {"are", "art"},  // 3
    {"is", "be"},  // 4
    {"have", "hast"},  // 5
    {"will", "wilt"},  // 6
    {"hello", "hail"},  // 7
    {"friend", "fellow"},  // 8
    {"goodbye", "farewell"},  // 9
    {"please", "prithee"},  // 10
    {"thank you", "I thank thee"},  // 11
    {"man", "gentleman"},  // 12
    {"woman", "lady"},  // 13
    {"boy", "lad"},  // 14
    {"girl", "lass"},  // 15
    {"home", "abode"},  // 16
    {"house", "dwelling"},  // 17
    {"mother", "dame"},  // 18
    {"father", "sire"},  // 19
    {"brother", "kinsman"},  // 20
    {"sister", "kinswoman"},  // 21
    {"child", "babe"},  // 22
    {"food", "victuals"},  // 23
    {"water", "draught"},  // 24
    {"love", "affection"},  // 25
    {"happy", "merry"},  // 26
    {"sad", "sorrowful"},  // 27
    {"good", "beneficial"},  // 28
    {"bad", "wicked"},  // 29
    {"big", "mighty"},  // 30
    {"small", "wee"},  // 31
    {"yes", "aye"},  // 32
    {"no", "nay"},  // 33
    {"right", "correct"},  // 34
    {"wrong", "false"},  // 35
    {"fast", "swift"},  // 36
    {"slow", "sluggish"},  // 37
    {"young", "youthful"},  // 38
    {"old", "aged"},  // 39
    {"cat", "grimalkin"},  // 40
    {"dog", "cur"},  // 41
    {"horse", "steed"},  // 42
    {"car", "coach"},  // 43
    {"bus", "wagon"},  // 44
    {"train", "caravan"},  // 45
    {"road", "thoroughfare"},  // 46
    {"city", "borough"},  // 47
    {"village", "hamlet"},  // 48
    {"river", "stream"},  // 49
    {"sea", "main"},  // 50
    {"sky", "firmament"},  // 51
    {"sun", "sol"},  // 52
    {"moon", "luna"},  // 53
    {"star", "star"},  // 54
    {"earth", "world"},  // 55
    {"night", "nightfall"},  // 56
    {"day", "daytide"},  // 57
    {"morning", "morn"},  // 58
    {"afternoon", "afternoon"},  // 59
    {"evening", "eventide"},  // 60
    {"see", "behold"},  // 61
    {"look", "espy"},  // 62
    {"hear", "hark"},  // 63
    {"listen", "hearken"},  // 64
    {"speak", "speak"},  // 65
    {"talk", "converse"},  // 66
    {"write", "pen"},  // 67
    {"read", "peruse"},  // 68
    {"learn", "learn"},  // 69
    {"teach", "instruct"},  // 70
    {"play", "frolic"},  // 71
    {"work", "labour"},  // 72
    {"rest", "repose"},  // 73
    {"sleep", "slumber"},  // 74
    {"wake", "rouse"},  // 75
    {"sing", "chant"},  // 76
    {"dance", "caper"},  // 77
    {"run", "run"},  // 78
    {"walk", "wander"},  // 79
    {"jump", "leap"},  // 80
    {"stop", "cease"},  // 81
    {"start", "commence"},  // 82
    {"finish", "conclude"},  // 83
    {"build", "erect"},  // 84
    {"destroy", "raze"},  // 85
    {"create", "forge"},  // 86
    {"change", "alter"},  // 87
    {"fix", "remedy"},  // 88
    {"break", "sunder"},  // 89
    {"mend", "repair"},  // 90
    {"buy", "purchase"},  // 91
    {"sell", "vend"},  // 92
    {"give", "bestow"},  // 93
    {"take", "seize"},  // 94
    {"receive", "obtain"},  // 95
    {"send", "dispatch"},  // 96
    {"show", "reveal"},  // 97
    {"hide", "conceal"},  // 98
    {"find", "discover"},  // 99
    {"lose", "forfeit"},  // 100
    {"remember", "recall"},  // 101
    {"forget", "misremember"},  // 102
    {"think", "ween"},  // 103
    {"understand", "comprehend"},  // 104
    {"believe", "trow"},  // 105
    {"doubt", "misdoubt"},  // 106
    {"hope", "wish"},  // 107
    {"fear", "dread"},  // 108
    {"cry", "weep"},  // 109
    {"laugh", "mirth"},  // 110
    {"smile", "beam"},  // 111
    {"frown", "glower"},  // 112
    {"aren't", "art not"},  // 113
    {"can't", "canst not"},  // 114
    {"don't", "do not"},  // 115
    {"doesn't", "doth not"},  // 116
    {"isn't", "is not"},  // 117
    {"wasn't", "was not"},  // 118
    {"weren't", "wert not"},  // 119
    {"won't", "wilt not"},  // 120
    {"I am", "I am"},  // 121
    {"my name is", "I am called"},  // 122
    {"How are you?", "How farest thou?"},  // 123
    {"I'm fine", "I am well"},  // 124
    {"What is your name?", "What be thy name?"},  // 125
    {"Nice to meet you", "Well met"},  // 126
    {"Where is", "Where be"},  // 127
    {"Thank you very much", "I thank thee kindly"},  // 128
    {"You're welcome", "Thou art welcome"},  // 129
    {"Good morning", "Good morrow"},  // 130
    {"Good night", "Rest thee well"},  // 131
    {"What time is it?", "What hour is it?"},  // 132
    {"I don't know", "I wot not"},  // 133
    {"I understand", "I comprehend"},  // 134
    {"I don't understand", "I comprehend not"},  // 135
    {"Can you help me?", "Canst thou aid me?"},  // 136
    {"How much does this cost?", "What doth it cost?"},  // 137
    {"I am sorry", "I am sorry"},  // 138
    {"Excuse me", "Pardon me"},  // 139
    {"Congratulations", "Felicitations"},  // 140
    {"Happy birthday", "Blessed natal day"},  // 141
    {"Merry Christmas", "Merry Yuletide"},  // 142
    {"Happy New Year", "Merry New Year"},  // 143
    {"See you later", "Until we meet anon"},  // 144
    {"Take care", "Have a care"},  // 145
    {"Good luck", "Godspeed"},  // 146
    {"I don't care", "I care not"},  // 147
    {"Maybe", "Mayhap"},  // 148
    {"Certainly", "Verily"},  // 149
    {"Perhaps", "Peradventure"},  // 150
    {"Definitely", "Certes"},  // 151
    {"Usually", "Ofttimes"},  // 152
    {"Never", "Ne'er"},  // 153
    {"Always", "Evermore"},  // 154
    {"Sometimes", "At times"},  // 155
    {"Everywhere", "All about"},  // 156
    {"Nowhere", "No place"},  // 157
    {"Everything", "All things"},  // 158
    {"Nothing", "Naught"},  // 159
    {"Something", "Somewhat"},  // 160
    {"Anything", "Anything"},  // 161
    {"Everything is fine", "All things are well"},  // 162
    {"Nothing matters", "Naught mattereth"},  // 163
    {"Something is wrong", "Somewhat is amiss"},  // 164
    {"Everything will be alright", "All shall be well"},  // 165
    {"Nothing is certain", "Naught is certain"},  // 166
    {"I'd", "I would"},  // 167
    {"I'll", "I shall"},  // 168
    {"I'm", "I am"},  // 169
    {"I've", "I have"},  // 170
    {"I'd've", "I would have"},  // 171
    {"you'd", "thou wouldst"},  // 172
    {"you'll", "thou shalt"},  // 173
    {"you're", "thou art"},  // 174
    {"you've", "thou hast"},  // 175
    {"you'd've", "thou wouldst have"},  // 176
    {"he'd", "he would"},  // 177
    {"he'll", "he shall"},  // 178
    {"he's", "he is"},  // 179
    {"she'd", "she would"},  // 180
    {"she'll", "she shall"},  // 181
    {"she's", "she is"},  // 182
    {"we'd", "we would"},  // 183
    {"we'll", "we shall"},  // 184
    {"we're", "we are"},  // 185
    {"we've", "we have"},  // 186
    {"they'd", "they would"},  // 187
    {"they'll", "they shall"},  // 188
    {"they're", "they are"},  // 189
    {"they've", "they have"},  // 190
    {"hi", "salutations"},  // 191
    {"thanks", "gramercies"},  // 192
    {"sorry", "apology"},  // 193
    {"maybe", "mayhap"},  // 194
    {"probably", "belike"},  // 195
    {"certainly", "verily"},  // 196
    {"definitely", "certes"},  // 197
    {"perhaps", "peradventure"},  // 198
    {"exactly", "precisely"},  // 199
    {"sure", "certain"},  // 200
    {"angry", "wroth"},  // 201
    {"tired", "weary"},  // 202
    {"excited", "eager"},  // 203
    {"bored", "jaded"},  // 204
    {"scared", "affrighted"},  // 205
    {"hungry", "famished"},  // 206
    {"thirsty", "parched"},  // 207
    {"cold", "chilly"},  // 208
    {"hot", "torrid"},  // 209
    {"warm", "balmy"},  // 210
    {"strong", "stalwart"},  // 211
    {"weak", "feeble"},  // 212
    {"rich", "wealthy"},  // 213
    {"poor", "needy"},  // 214
    {"loud", "clamorous"},  // 215
    {"quiet", "hushed"},  // 216
    {"bright", "radiant"},  // 217
    {"dark", "murky"},  // 218
    {"heavy", "weighty"},  // 219
    {"light", "airy"},  // 220
    {"new", "fresh"},  // 221
    {"modern", "newfangled"},  // 222
    {"ancient", "olden"},  // 223
    {"clean", "unsullied"},  // 224
    {"dirty", "besmirched"},  // 225
    {"full", "replete"},  // 226
    {"empty", "void"},  // 227
    {"true", "sooth"},  // 228
    {"false", "untrue"},  // 229
    {"correct", "right"},  // 230
    {"incorrect", "wrong"},  // 231
    {"safe", "secure"},  // 232
    {"dangerous", "perilous"},  // 233
    {"hard", "arduous"},  // 234
    {"easy", "facile"},  // 235
    {"fun", "sport"},  // 236
    {"boring", "tedious"},  // 237
    {"interesting", "curious"},  // 238
    {"dull", "wearisome"},  // 239
    {"beautiful", "fair"},  // 240
    {"ugly", "foul"},  // 241
    {"How are you doing?", "How goes it with thee?"},  // 242
    {"What are you doing?", "What dost thou?"},  // 243
    {"Can I help you?", "May I aid thee?"},  // 244
    {"I need help", "I need succour"},  // 245
    {"I am lost", "I am astray"},  // 246
    {"Do you understand?", "Dost thou comprehend?"},  // 247
    {"What is happening?", "What is afoot?"},  // 248
    {"Where are we?", "Where be we?"},  // 249
    {"How old are you?", "How many summers hast thou?"},  // 250
    {"What is your favorite color?", "What hue dost thou favour?"},  // 251
    {"Do you want to go?", "Wilt thou go?"},  // 252
    {"Let's go", "Let us hence"},  // 253
    {"I can't wait", "I can scarce abide"},  // 254
    {"I love this", "This pleaseth me"},  // 255
    {"I hate this", "I loathe this"},  // 256
    {"It doesn't matter", "It mattereth not"},  // 257
    {"I'm so tired", "I am sore weary"},  // 258
    {"I'm excited", "I am all aquiver"},  // 259
    {"I'm afraid", "I am afeard"},  // 260
    {"I know", "I wot"},  // 261
    {"It's alright", "It is well"},  // 262
    {"Don't worry", "Worry not"},  // 263
    {"Be careful", "Take heed"},  // 264
    {"afraid", "afeard"},  // 265
    {"anger", "wrath"},  // 266
    {"brave", "valiant"},  // 267
    {"courage", "valour"},  // 268
    {"duty", "devoir"},  // 269
    {"faith", "troth"},  // 270
    {"grace", "favour"},  // 271
    {"honor", "renown"},  // 272
    {"justice", "equity"},  // 273
    {"mercy", "clemency"},  // 274
    {"peace", "concord"},  // 275
    {"power", "might"},  // 276
    {"pride", "vainglory"},  // 277
    {"trust", "affiance"},  // 278
    {"virtue", "goodness"},  // 279
    {"wisdom", "sapience"},  // 280
    {"wonder", "marvel"},  // 281
    {"yearning", "longing"},  // 282
    {"zeal", "fervour"},  // 283
    {"comfort", "solace"},  // 284
    {"danger", "peril"},  // 285
    {"desire", "appetite"},  // 286
    {"distress", "anguish"},  // 287
    {"enjoy", "relish"},  // 288
    {"forgive", "pardon"},  // 289
    {"freedom", "liberty"},  // 290
    {"joy", "gladness"},  // 291
    {"knowledge", "learning"},  // 292
    {"mystery", "enigma"},  // 293
    {"passion", "ardour"},  // 294
    {"pleasure", "delight"},  // 295
    {"regret", "rue"},  // 296
    {"sorrow", "grief"},  // 297
    {"strength", "vigour"},  // 298
    {"truth", "verity"},  // 299
}};
// clang-format on

// Lookups happen once per word of the text, so they use an open-addressing
// index built at compile time rather than a map built at start-up.
constexpr std::size_t index_slots = 1024;  // power of two, over three times the rows

// Runs both in the compiler, to place the rows, and at run time, to look words up, so the two must
// give the same number for the same bytes. For example, "a" hashes to 0xE40C292C, whose low ten
// bits choose slot 300.
constexpr std::uint32_t hash_key(std::string_view key) noexcept {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (char c : key) {
        // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed,
        // which would flip the upper 24 bits of the hash as well.
        h ^= static_cast<unsigned char>(c);
        // The product wraps modulo 2^32, which is well defined for an unsigned type and allowed in
        // a constant expression.
        h *= 16777619u;
    }
    return h;
}

// Each slot holds a row number (1-based); 0 marks an empty slot.
constexpr std::array<std::uint16_t, index_slots> build_index() {
    // The braces set every slot to 0, the empty mark that the probing below and in
    // find_translation_row relies on.
    std::array<std::uint16_t, index_slots> index{};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // Masking with index_slots - 1 equals a remainder only because the size is a power of two.
        // On a collision the row goes to the next free slot, wrapping from 1023 to 0; the loop
        // ends because there are fewer rows than slots.
        std::size_t slot = hash_key(rows[row].key) & (index_slots - 1);
        while (index[slot] != 0) slot = (slot + 1) & (index_slots - 1);
        // Stored one higher than the array position, so that the first row, at position 0, is not
        // taken for an empty slot. 299 rows fit easily in 16 bits.
        index[slot] = static_cast<std::uint16_t>(row + 1);
    }
    return index;
}

// Being constexpr, the index is ready before any code runs, so a lookup made while other globals
// are being initialized finds it complete.
constexpr auto key_index = build_index();

// Most words the word pass looks up are no key. Before hashing, a word is
// checked against the keys' lengths and their first and last bytes: a bit
// for each last byte, by length and first byte. Lengths past the table, and
// bytes other than small letters, are not filtered.
constexpr std::size_t longest_filtered = 31;

// One 32-bit element for each pair of length and first letter, of which the low 26 bits stand for
// the last letter. Lengths 0 to 31 give 32 * 26 = 832 elements, and the highest position used is
// 31 * 26 + 25 = 831.
constexpr std::array<std::uint32_t, (longest_filtered + 1) * 26> build_end_letters() {
    std::array<std::uint32_t, (longest_filtered + 1) * 26> ends{};
    for (const translation_entry& row : rows) {
        const std::string_view key = row.key;
        // Keys skipped here, such as "Maybe" with its capital or "How are you?" with its mark,
        // leave no bit behind. may_be_key must therefore let through any text that meets the same
        // conditions, or these keys could never be found. The length is tested first, and a key
        // has to have at least one byte for front and back.
        if (key.size() > longest_filtered || !alphabet::is_ascii_small(key.front()) ||
            !alphabet::is_ascii_small(key.back()))
            continue;
        // Keys may share an element or even a bit: "take" and "true" both set bit 4 of element 4 *
        // 26 + 19 = 123, and "talk" sets bit 10 there.
        ends[key.size() * 26 + static_cast<std::size_t>(key.front() - 'a')] |= std::uint32_t{1} << (key.back() - 'a');
    }
    return ends;
}

constexpr auto key_end_letters = build_end_letters();

// False only where no key has the length and the first and last bytes of
// the text.
constexpr bool may_be_key(std::string_view text) noexcept {
    // True here means "not filtered", not "is a key": the index decides. The empty text must leave
    // at this point, before front and back are read.
    if (text.empty() || text.size() > longest_filtered || !alphabet::is_ascii_small(text.front()) ||
        !alphabet::is_ascii_small(text.back()))
        return true;
    // The shift binds tighter than the &, so this tests the single bit of the last letter. "thou"
    // reads element 123 and finds bit 20, for 'u', clear, so it is rejected without hashing.
    // "tale" passes because "take" has the same length and ends, and is then turned down by the
    // index.
    return (key_end_letters[text.size() * 26 + static_cast<std::size_t>(text.front() - 'a')] >> (text.back() - 'a') &
            1) != 0;
}

// Compares each pair of rows once, at compile time only. Keys that differ just in case count as
// different, as "Maybe" and "maybe" do.
constexpr bool keys_are_unique() {
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].key == rows[j].key) return false;
    return true;
}
// With a repeated key, the probe would stop at the earlier row and the later one could never be
// returned by a lookup.
static_assert(keys_are_unique(), "every key names exactly one row");

// Checks the list of contraction forms against the table, so that the two cannot drift apart
// unnoticed when a row is edited or removed.
constexpr bool contractions_are_keys() {
    for (std::string_view form : contraction_forms) {
        bool found = false;
        for (const translation_entry& row : rows) found = found || (row.key == form && row.value != form);
        if (!found || form.find('\'') == std::string_view::npos) return false;
    }
    return true;
}
static_assert(contractions_are_keys(),
              "every contraction form is the key of a row that changes it, with an apostrophe");

}  // namespace

// The copy with external linkage, for code outside this file. The functions here read rows
// instead, which the compile-time builders and checks need as a constexpr table; both have the
// same order, so a row number is valid for either.
const std::array<translation_entry, translation_dict_size> translation_dict = rows;

// Gives the position of the row in the table counted from 0, one less than the number in the row's
// comment: "you" gives 0. Any text that is not exactly a key gives -1, including one that differs
// only in case, and no case folding is done here.
int find_translation_row(std::string_view key) noexcept {
    if (!may_be_key(key)) return -1;
    // Must start from the same slot and step the same way as build_index, since a key that
    // collided lies further along that path.
    std::size_t slot = hash_key(key) & (index_slots - 1);
    // An empty slot proves the key absent, because build_index would have used that slot before
    // going further. The index is never full, so the loop ends for any text.
    while (key_index[slot] != 0) {
        const int row = key_index[slot] - 1;
        // The whole key is compared, since different texts can share a slot or lie on the same run
        // of filled slots.
        if (rows[static_cast<std::size_t>(row)].key == key) return row;
        slot = (slot + 1) & (index_slots - 1);
    }
    return -1;
}

// A row that leaves its key as it is, such as "star", still gives a value, so a caller can tell it
// from a text with no row, which gives nullopt. The view points at constant text that lives as
// long as the program, and does not depend on the key passed in.
std::optional<std::string_view> lookup_translation(std::string_view key) noexcept {
    const int row = find_translation_row(key);
    if (row < 0) return std::nullopt;
    return rows[static_cast<std::size_t>(row)].value;
}

}  // namespace quillthorn
