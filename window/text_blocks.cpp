#include "window/text_blocks.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTextFragment>

#include <algorithm>
#include <iterator>

namespace quillthorn {

namespace {

// Two kinds of character are marked by an object type in their character
// format. The toolkit clears the object type from the format it hands on to
// text typed after a character, and to a line break typed there, so neither
// mark spreads to what the user types; a mark stays with its character
// through undo and redo.
//
// A soft break is a block separator with this mark.
constexpr int soft_break_object = QTextFormat::UserObject + 1;
// A line separator (U+2028) inside a block reads as "\n", a line break of the
// text, as a break between blocks does; one that the text itself holds has
// this mark, and reads as itself.
constexpr int kept_separator_object = QTextFormat::UserObject + 2;

// A space after which a line may be cut: not a no-break space, and not the
// line separator, which the toolkit shows as a line break of its own.
bool is_breaking_space(QChar c) {
    if (c.unicode() < 0x80) return c == u' ' || c == u'\t';
    return c.category() == QChar::Separator_Space && c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202F);
}

bool is_sentence_end(QStringView text, qsizetype space) {
    if (space == 0 || !is_breaking_space(text[space])) return false;
    const QChar mark = text[space - 1];
    return mark == u'.' || mark == u'!' || mark == u'?';
}

// Among the cuts target - reach ... target + reach - 1, the one nearest
// `target` that comes just after a character for which `wanted` holds; -1 if
// there is none.
template <typename Predicate>
qsizetype nearest_cut(qsizetype target, qsizetype reach, Predicate wanted) {
    // Outward from the target, so that the first hit is the nearest one.
    for (qsizetype distance = 0; distance < reach; ++distance) {
        if (wanted(target + distance - 1)) return target + distance;
        if (distance > 0 && wanted(target - distance - 1)) return target - distance;
    }
    return -1;
}

// Where the block that starts at `start`, in a line longer than
// longest_block from there, ends.
qsizetype cut_block(QStringView text, qsizetype start) {
    // Every cut looked at lies inside the line, with half a block to spare.
    static_assert(longest_block >= 2 * block_target);
    const qsizetype target = start + block_target;
    const qsizetype sentence =
        nearest_cut(target, block_target / 4, [&](qsizetype i) { return is_sentence_end(text, i); });
    if (sentence > 0) return sentence;
    const qsizetype space =
        nearest_cut(target, block_target / 2, [&](qsizetype i) { return is_breaking_space(text[i]); });
    if (space > 0) return space;
    // No space at all: a boundary between two characters as the user sees
    // them, so that no surrogate pair and no accent is torn from its letter.
    constexpr qsizetype reach = 64;
    const QStringView around = text.sliced(target - reach, 2 * reach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around);
    finder.setPosition(reach);
    if (!finder.isAtBoundary()) finder.toPreviousBoundary();
    const qsizetype boundary = finder.position();
    return boundary > 0 ? target - reach + boundary : target;
}

// The lines of a text, one after another: the runs between line breaks
// ("\n", "\r", "\r\n" or U+2029). Each kind of break is searched for again
// only once passed, so that the text is scanned once for each kind.
class line_reader {
public:
    explicit line_reader(QStringView read) : text(read) {}

    struct line {
        qsizetype start;
        qsizetype end;
        // The length of the break after the line: 0 for the last line, which
        // is empty when the text ends with a break.
        qsizetype break_length;
    };

    // The next line; false once the last has been read.
    bool next(line& found) {
        if (start > text.size()) return false;
        qsizetype end = text.size();
        for (std::size_t kind = 0; kind < std::size(kinds); ++kind) {
            if (next_break[kind] != text.size() && next_break[kind] < start) {
                next_break[kind] = text.indexOf(kinds[kind], start);
                if (next_break[kind] < 0) next_break[kind] = text.size();
            }
            end = std::min(end, next_break[kind]);
        }
        qsizetype break_length = 0;
        if (end < text.size())
            break_length = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
        found = {start, end, break_length};
        start = break_length == 0 ? text.size() + 1 : end + break_length;
        return true;
    }

private:
    static constexpr QChar kinds[] = {u'\n', u'\r', QChar::ParagraphSeparator};
    QStringView text;
    qsizetype start = 0;
    qsizetype next_break[std::size(kinds)] = {-1, -1, -1};
};

// `format` with the mark `object`, or with none for QTextFormat::NoObject.
QTextCharFormat marked(QTextCharFormat format, int object) {
    if (object == QTextFormat::NoObject)
        format.clearProperty(QTextFormat::ObjectType);
    else
        format.setObjectType(object);
    return format;
}

// Whether any character of `document` has ever carried the mark `object`.
// Formats stay in a document's collection until it is reset, so this also
// holds after the user has deleted every such character; its point is the
// quick answer for documents that never had any.
bool may_hold(const QTextDocument& document, int object) {
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(),
                       [object](const QTextFormat& format) { return format.objectType() == object; });
}

// Writes text into a document through a cursor, a block at a time: it
// gathers what goes into the block at the cursor and inserts it in one piece
// when the block ends, which a long text makes several thousand times rather
// than several hundred thousand.
class block_writer {
public:
    explicit block_writer(QTextCursor& at)
        : cursor(at),
          text_format(marked(at.charFormat(), QTextFormat::NoObject)),
          kept_format(marked(text_format, kept_separator_object)),
          block_format(at.blockFormat()),
          length(at.positionInBlock()) {
        pending.reserve(longest_block);
    }

    // How long the block at the cursor is, with what waits to go into it.
    qsizetype block_length() const { return length; }

    // Adds `text`, which holds no line break, to the block.
    void add(QStringView text) {
        for (qsizetype from = 0;;) {
            const qsizetype separator = text.indexOf(QChar::LineSeparator, from);
            if (separator < 0) {
                add_run(text.sliced(from), false);
                return;
            }
            add_run(text.sliced(from, separator - from), false);
            add_run(text.sliced(separator, 1), true);
            from = separator + 1;
        }
    }

    // Adds a line break inside the block.
    void add_line_break() { add_run(QStringView(u"\u2028"), false); }

    // Ends the block, with a soft break if `soft`, else with a line break.
    void end_block(bool soft) {
        flush();
        cursor.insertBlock(block_format, soft ? marked(text_format, soft_break_object) : text_format);
        length = 0;
    }

    // Inserts what waits.
    void flush() {
        if (!pending.isEmpty()) cursor.insertText(pending, pending_kept ? kept_format : text_format);
        pending.resize(0);
    }

private:
    // Adds `run`, the text's own line separators if `kept`.
    void add_run(QStringView run, bool kept) {
        if (run.isEmpty()) return;
        if (kept != pending_kept) {
            flush();
            pending_kept = kept;
        }
        pending += run;
        length += run.size();
    }

    QTextCursor& cursor;
    const QTextCharFormat text_format;
    const QTextCharFormat kept_format;
    const QTextBlockFormat block_format;
    qsizetype length;
    // What waits to go into the block, all in one format.
    QString pending;
    bool pending_kept = false;
};

// Adds to `positions`, in increasing order, the document positions of the
// line separators in `block` that the text itself holds.
void add_kept_separators(const QTextBlock& block, std::vector<int>& positions) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().objectType() != kept_separator_object) continue;
        for (int at = fragment.position(); at < fragment.position() + fragment.length(); ++at) positions.push_back(at);
    }
}

// The document positions of the line breaks inside `block`, in increasing
// order: its line separators but the text's own.
std::vector<int> line_breaks_in(const QTextBlock& block) {
    std::vector<int> kept;
    if (may_hold(*block.document(), kept_separator_object)) add_kept_separators(block, kept);
    std::vector<int> breaks;
    const QString text = block.text();
    for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0; at = text.indexOf(QChar::LineSeparator, at + 1)) {
        const int position = block.position() + static_cast<int>(at);
        if (!std::binary_search(kept.begin(), kept.end(), position)) breaks.push_back(position);
    }
    return breaks;
}

// `raw`, the text of `document` from position `from` on with every break
// between blocks as U+2029, read as the user sees it, in place: every break
// between blocks but a soft break, and every line separator but the text's
// own, made a "\n". Each soft break stays U+2029, which nothing else is now;
// true if there is any.
bool read_breaks(QString& raw, const QTextDocument& document, int from) {
    const int to = from + static_cast<int>(raw.size());
    // Offsets in `raw` of the text's own line separators and of soft breaks.
    std::vector<qsizetype> kept;
    std::vector<qsizetype> soft;
    if (may_hold(document, kept_separator_object)) {
        std::vector<int> positions;
        for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
             block = block.next())
            add_kept_separators(block, positions);
        for (const int at : positions) {
            if (at >= from && at < to) kept.push_back(at - from);
        }
    }
    if (may_hold_soft_breaks(document)) {
        for (QTextBlock block = document.findBlock(from).next(); block.isValid() && block.position() <= to;
             block = block.next()) {
            if (starts_after_soft_break(block)) soft.push_back(block.position() - 1 - from);
        }
    }

    for (QChar& c : raw) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = QLatin1Char('\n');
    }
    for (const qsizetype at : kept) raw[at] = QChar::LineSeparator;
    for (const qsizetype at : soft) raw[at] = QChar::ParagraphSeparator;
    return !soft.empty();
}

// `raw` as read_breaks reads it, without its soft breaks.
QString plain_text(QString raw, const QTextDocument& document, int from) {
    if (read_breaks(raw, document, from)) raw.remove(QChar::ParagraphSeparator);
    return raw;
}

}  // namespace

void insert_in_blocks(QTextCursor& cursor, const QString& text) {
    const std::vector<qsizetype> soft_breaks = find_soft_breaks(text);
    auto next_soft = soft_breaks.begin();
    block_writer writer(cursor);
    line_reader lines(text);
    line_reader::line line{};
    lines.next(line);  // every text has a first line, if an empty one
    for (;;) {
        qsizetype from = line.start;
        for (; next_soft != soft_breaks.end() && *next_soft < line.end; ++next_soft) {
            writer.add(QStringView(text).sliced(from, *next_soft - from));
            writer.end_block(true);
            from = *next_soft;
        }
        writer.add(QStringView(text).sliced(from, line.end - from));
        line_reader::line next{};
        if (!lines.next(next)) break;
        // The next line joins this block where both fit in block_target.
        if (writer.block_length() + 1 + (next.end - next.start) <= block_target)
            writer.add_line_break();
        else
            writer.end_block(false);
        line = next;
    }
    writer.flush();
}

std::vector<qsizetype> find_soft_breaks(QStringView text) {
    std::vector<qsizetype> breaks;
    line_reader lines(text);
    line_reader::line line{};
    while (lines.next(line)) {
        for (qsizetype start = line.start; line.end - start > longest_block;) {
            start = cut_block(text, start);
            breaks.push_back(start);
        }
    }
    return breaks;
}

bool may_hold_soft_breaks(const QTextDocument& document) { return may_hold(document, soft_break_object); }

bool starts_after_soft_break(const QTextBlock& block) {
    return block.isValid() && block.position() > 0 && block.charFormat().objectType() == soft_break_object;
}

void make_soft_break_hard(const QTextBlock& block) {
    if (!starts_after_soft_break(block)) return;
    // The separator keeps its place and loses only the mark, so that no
    // block is added and the cursors before and after it stay where they are.
    QTextCursor separator(block);
    separator.setPosition(block.position() - 1);
    separator.setPosition(block.position(), QTextCursor::KeepAnchor);
    separator.setCharFormat(marked(block.charFormat(), QTextFormat::NoObject));
}

std::pair<int, int> text_line_at(const QTextDocument& document, int position) {
    const QTextBlock at = document.findBlock(position);
    int start = at.position();
    for (QTextBlock block = at; block.isValid(); block = block.previous()) {
        const std::vector<int> breaks = line_breaks_in(block);
        const auto after = std::lower_bound(breaks.begin(), breaks.end(), position);
        if (after != breaks.begin()) {
            start = *std::prev(after) + 1;
            break;
        }
        start = block.position();
        if (!starts_after_soft_break(block)) break;
    }
    int end = at.position() + at.length() - 1;
    for (QTextBlock block = at; block.isValid(); block = block.next()) {
        const std::vector<int> breaks = line_breaks_in(block);
        const auto after = std::lower_bound(breaks.begin(), breaks.end(), position);
        if (after != breaks.end()) {
            end = *after;
            break;
        }
        end = block.position() + block.length() - 1;
        if (!starts_after_soft_break(block.next())) break;
    }
    return {start, end};
}

QString text_between(const QTextDocument& document, int from, int to) {
    if (to <= from) return QString();
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return plain_text(cursor.selectedText(), document, from);
}

QString text_by_position(const QTextDocument& document, int from, int to) {
    const int end = document.characterCount() - 1;
    if (to <= from) return QString();
    QString text;
    if (from == 0 && to >= end) {
        // The raw text comes several times quicker than a selection of it.
        text = document.toRawText();
    } else {
        QTextCursor cursor(const_cast<QTextDocument*>(&document));
        cursor.setPosition(std::min(from, end));
        cursor.setPosition(std::min(to, end), QTextCursor::KeepAnchor);
        text = cursor.selectedText();
    }
    read_breaks(text, document, std::min(from, end));
    // The end of the document, where no character is.
    if (to > end) text.append(QString(std::min(to, end + 1) - std::max(from, end), QChar::ParagraphSeparator));
    return text;
}

QString text_of(const QPlainTextEdit& area) {
    // The raw text comes several times quicker than a selection of it all.
    return plain_text(area.document()->toRawText(), *area.document(), 0);
}

}  // namespace quillthorn
