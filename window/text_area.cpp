#include "window/text_area.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextFormat>

#include <algorithm>

namespace quillthorn {

namespace {

// A soft break is a block separator whose character format carries this
// object type. The toolkit clears the object type from the format it hands on
// to text typed after a character, and to a line break typed there, so typing
// in the block after a soft break, or Return anywhere, never makes another
// soft break; the format stays with its separator through undo and redo.
constexpr int soft_break_object = QTextFormat::UserObject + 1;

bool is_line_break(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

// A space after which a line may be cut: not a no-break space, and not the
// line separator, which the toolkit shows as a line break of its own.
bool is_breaking_space(QChar c)
{
    if (c == u' ' || c == u'\t')
        return true;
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

// The toolkit builds the data for every copy the user makes in a text area
// (Ctrl+C, Cut, the context menu, a drag, the X11 selection) in one virtual
// function of the widget, and takes every paste and drop through another; a
// subclass is the only way to leave soft breaks out of the one and to keep
// the object type of a soft break out of the other. Return at a soft break is
// the third override: the break becomes a line break in place, as Return at a
// wrapped line's end does, rather than a second break beside it.
class text_area_widget final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        auto* mime = new QMimeData;
        mime->setText(text_between(*document(), cursor.selectionStart(), cursor.selectionEnd()));
        return mime;
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (source == nullptr || !source->hasText())
            return;
        // Inserted as typed text is, so that it takes the format of the text
        // around it and never that of a soft break before an empty block.
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.insertText(source->text());
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::InsertParagraphSeparator) && make_soft_break_hard()) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    // Turns the soft break at the cursor (at the end of the block before it
    // or the start of the block after it) into a line break and puts the
    // cursor after it. False when there is none there, or a selection.
    bool make_soft_break_hard()
    {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection())
            return false;
        QTextBlock after = cursor.block();
        if (!(cursor.atBlockStart() && starts_after_soft_break(after))) {
            after = after.next();
            if (!(cursor.atBlockEnd() && starts_after_soft_break(after)))
                return false;
        }
        QTextCursor separator(document());
        separator.setPosition(after.position() - 1);
        separator.setPosition(after.position(), QTextCursor::KeepAnchor);
        QTextCharFormat format = after.charFormat();
        format.clearProperty(QTextFormat::ObjectType);
        separator.setCharFormat(format);
        cursor.setPosition(after.position());
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
};

bool has_soft_breaks(const QTextDocument& document)
{
    // Formats stay in a document's collection until it is reset, so this
    // also holds after the user has deleted every soft break; its point is
    // the quick answer for the input area, which never has any.
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(),
                       [](const QTextFormat& format) { return format.objectType() == soft_break_object; });
}

}  // namespace

QPlainTextEdit* create_text_area(QWidget* parent)
{
    return new text_area_widget(parent);
}

std::vector<qsizetype> find_soft_breaks(QStringView text)
{
    std::vector<qsizetype> breaks;
    qsizetype line_start = 0;
    while (line_start < text.size()) {
        qsizetype line_end = line_start;
        while (line_end < text.size() && !is_line_break(text[line_end]))
            ++line_end;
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

void replace_text(QPlainTextEdit& area, const QString& text)
{
    QTextDocument* document = area.document();
    // Through a cursor rather than setPlainText, so that the user can undo it.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    const std::vector<qsizetype> breaks = find_soft_breaks(text);
    if (breaks.empty()) {
        cursor.insertText(text);
    } else {
        QTextCharFormat text_format = cursor.charFormat();
        text_format.clearProperty(QTextFormat::ObjectType);
        const QTextCharFormat break_format = soft_break_format(text_format);
        qsizetype start = 0;
        for (const qsizetype end : breaks) {
            cursor.insertText(text.sliced(start, end - start), text_format);
            cursor.insertBlock(cursor.blockFormat(), break_format);
            start = end;
        }
        cursor.insertText(text.sliced(start), text_format);
    }
    cursor.endEditBlock();
    // The toolkit merges an edit into the step before it only while the
    // document counts as modified; so the user's first keystroke after this
    // starts a step of its own.
    document->setModified(false);
}

QString text_between(const QTextDocument& document, int from, int to)
{
    if (to <= from)
        return QString();
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // Each break between blocks reads as U+2029 here.
    QString text = cursor.selectedText();

    std::vector<qsizetype> soft;  // offsets in `text` of the soft breaks
    if (has_soft_breaks(document)) {
        for (QTextBlock block = document.findBlock(from).next(); block.isValid() && block.position() <= to;
             block = block.next()) {
            if (starts_after_soft_break(block))
                soft.push_back(block.position() - 1 - from);
        }
    }
    // In place: each soft break dropped, every other break made a "\n".
    QChar* data = text.data();
    qsizetype kept = 0;
    auto next_soft = soft.begin();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (data[i] != QChar::ParagraphSeparator) {
            data[kept++] = data[i];
        } else if (next_soft != soft.end() && *next_soft == i) {
            ++next_soft;
        } else {
            data[kept++] = u'\n';
        }
    }
    text.truncate(kept);
    return text;
}

QString text_of(const QPlainTextEdit& area)
{
    const QTextDocument& document = *area.document();
    return text_between(document, 0, document.characterCount() - 1);
}

}  // namespace quillthorn
