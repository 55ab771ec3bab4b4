#include "window/text_blocks.h"

#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextFormat>

#include <algorithm>
#include <iterator>

namespace quillthorn {

namespace {

// A soft break is a block separator whose character format carries this
// object type. The toolkit clears the object type from the format it hands on
// to text typed after a character, and to a line break typed there, so typing
// in the block after a soft break, or Return anywhere, never makes another
// soft break; the format stays with its separator through undo and redo.
constexpr int soft_break_object = QTextFormat::UserObject + 1;

// A space after which a line may be cut: not a no-break space, and not the
// line separator, which the toolkit shows as a line break of its own.
bool is_breaking_space(QChar c)
{
    if (c.unicode() < 0x80)
        return c == u' ' || c == u'\t';
    return c.category() == QChar::Separator_Space && c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202F);
}

bool is_sentence_end(QStringView text, qsizetype space)
{
    if (space == 0 || !is_breaking_space(text[space]))
        return false;
    const QChar mark = text[space - 1];
    return mark == u'.' || mark == u'!' || mark == u'?';
}

// Among the cuts target - reach ... target + reach - 1, the one nearest
// `target` that comes just after a character for which `wanted` holds; -1 if
// there is none.
template <typename Predicate>
qsizetype nearest_cut(qsizetype target, qsizetype reach, Predicate wanted)
{
    // Outward from the target, so that the first hit is the nearest one.
    for (qsizetype distance = 0; distance < reach; ++distance) {
        if (wanted(target + distance - 1))
            return target + distance;
        if (distance > 0 && wanted(target - distance - 1))
            return target - distance;
    }
    return -1;
}

// Where the block that starts at `start`, in a line longer than
// longest_block from there, ends.
qsizetype cut_block(QStringView text, qsizetype start)
{
    // Every cut looked at lies inside the line, with half a block to spare.
    static_assert(longest_block >= 2 * block_target);
    const qsizetype target = start + block_target;
    const qsizetype sentence =
        nearest_cut(target, block_target / 4, [&](qsizetype i) { return is_sentence_end(text, i); });
    if (sentence > 0)
        return sentence;
    const qsizetype space =
        nearest_cut(target, block_target / 2, [&](qsizetype i) { return is_breaking_space(text[i]); });
    if (space > 0)
        return space;
    // No space at all: a boundary between two characters as the user sees
    // them, so that no surrogate pair and no accent is torn from its letter.
    constexpr qsizetype reach = 64;
    const QStringView around = text.sliced(target - reach, 2 * reach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around);
    finder.setPosition(reach);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    const qsizetype boundary = finder.position();
    return boundary > 0 ? target - reach + boundary : target;
}

QTextCharFormat soft_break_format(QTextCharFormat text_format)
{
    text_format.setObjectType(soft_break_object);
    return text_format;
}

bool has_soft_breaks(const QTextDocument& document)
{
    // Formats stay in a document's collection until it is reset, so this
    // also holds after the user has deleted every soft break; its point is
    // the quick answer for the input area, which never has any.
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(),
                       [](const QTextFormat& format) { return format.objectType() == soft_break_object; });
}

// `raw`, the text of `document` from position `from` on with every break
// between blocks as U+2029, with each soft break dropped and every other
// break made a "\n", in place.
QString without_soft_breaks(QString raw, const QTextDocument& document, int from)
{
    std::vector<qsizetype> soft;  // offsets in `raw`
    if (has_soft_breaks(document)) {
        const int to = from + static_cast<int>(raw.size());
        for (QTextBlock block = document.findBlock(from).next(); block.isValid() && block.position() <= to;
             block = block.next()) {
            if (starts_after_soft_break(block))
                soft.push_back(block.position() - 1 - from);
        }
    }
    if (!soft.empty()) {
        // The runs between soft breaks moved together, in place.
        QChar* data = raw.data();
        qsizetype kept = soft.front();
        for (std::size_t i = 0; i < soft.size(); ++i) {
            const qsizetype from_here = soft[i] + 1;
            const qsizetype to_here = i + 1 < soft.size() ? soft[i + 1] : raw.size();
            std::copy(data + from_here, data + to_here, data + kept);
            kept += to_here - from_here;
        }
        raw.truncate(kept);
    }
    return raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

}  // namespace

void insert_in_blocks(QTextCursor& cursor, const QString& text)
{
    const std::vector<qsizetype> breaks = find_soft_breaks(text);
    if (breaks.empty()) {
        cursor.insertText(text);
        return;
    }
    QTextCharFormat text_format = cursor.charFormat();
    text_format.clearProperty(QTextFormat::ObjectType);
    const QTextCharFormat break_format = soft_break_format(text_format);
    qsizetype start = 0;
    for (const qsizetype end : breaks) {
        // Borrowed, not copied: the document copies what it inserts.
        cursor.insertText(QString::fromRawData(text.constData() + start, end - start), text_format);
        cursor.insertBlock(cursor.blockFormat(), break_format);
        start = end;
    }
    cursor.insertText(QString::fromRawData(text.constData() + start, text.size() - start), text_format);
}

std::vector<qsizetype> find_soft_breaks(QStringView text)
{
    std::vector<qsizetype> breaks;
    // The next place of each kind of line break, searched for again only
    // once passed, so that the text is scanned once for each kind.
    const QChar kinds[] = {u'\n', u'\r', QChar::ParagraphSeparator};
    qsizetype next[] = {-1, -1, -1};
    qsizetype line_start = 0;
    while (line_start < text.size()) {
        qsizetype line_end = text.size();
        for (std::size_t kind = 0; kind < std::size(kinds); ++kind) {
            if (next[kind] != text.size() && next[kind] < line_start) {
                next[kind] = text.indexOf(kinds[kind], line_start);
                if (next[kind] < 0)
                    next[kind] = text.size();
            }
            line_end = std::min(line_end, next[kind]);
        }
        for (qsizetype start = line_start; line_end - start > longest_block;) {
            start = cut_block(text, start);
            breaks.push_back(start);
        }
        line_start = line_end + 1;
    }
    return breaks;
}

bool starts_after_soft_break(const QTextBlock& block)
{
    return block.isValid() && block.position() > 0 && block.charFormat().objectType() == soft_break_object;
}

void make_soft_break_hard(const QTextBlock& block)
{
    if (!starts_after_soft_break(block))
        return;
    // The separator keeps its place and loses only the mark, so that no
    // block is added and the cursors before and after it stay where they are.
    QTextCursor separator(block);
    separator.setPosition(block.position() - 1);
    separator.setPosition(block.position(), QTextCursor::KeepAnchor);
    QTextCharFormat format = block.charFormat();
    format.clearProperty(QTextFormat::ObjectType);
    separator.setCharFormat(format);
}

QString text_between(const QTextDocument& document, int from, int to)
{
    if (to <= from)
        return QString();
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return without_soft_breaks(cursor.selectedText(), document, from);
}

QString text_of(const QPlainTextEdit& area)
{
    // The raw text comes several times quicker than a selection of it all.
    return without_soft_breaks(area.document()->toRawText(), *area.document(), 0);
}

}  // namespace quillthorn
