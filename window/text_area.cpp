#include "window/text_area.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextCursor>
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

// Inserts `text` at `cursor`, its long lines cut into blocks.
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

// An empty document for a plain text area, set up as `model` is.
QTextDocument* new_document_like(const QTextDocument& model, QObject* parent)
{
    auto* document = new QTextDocument(parent);
    auto* layout = new QPlainTextDocumentLayout(document);
    layout->setCursorWidth(qobject_cast<const QPlainTextDocumentLayout*>(model.documentLayout())->cursorWidth());
    document->setDocumentLayout(layout);
    document->setDocumentMargin(model.documentMargin());
    document->setDefaultFont(model.defaultFont());
    document->setDefaultTextOption(model.defaultTextOption());
    document->setDefaultCursorMoveStyle(model.defaultCursorMoveStyle());
    document->setIndentWidth(model.indentWidth());
    document->setUseDesignMetrics(model.useDesignMetrics());
    document->setMaximumBlockCount(model.maximumBlockCount());
    return document;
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

// The toolkit forces a subclass here, for three things:
// - It builds the data for every copy the user makes (Ctrl+C, Cut, the
//   context menu, a drag, the X11 selection) in one virtual function, and
//   takes every paste and drop through another: the one must leave soft
//   breaks out, the other must keep the format of a soft break out of what
//   it inserts.
// - Return at a soft break turns it into a line break in place, as Return
//   at a wrapped line's end does, rather than adding a second break.
// - A document removes or restores text block by block, which takes seconds
//   for the many blocks of a long text; so when the program replaces the
//   whole content it shows a new document instead and keeps the one before,
//   and undo and redo step between documents where a document's own steps
//   end. For the user it is one history, in which the replacement is a step
//   of its own.
class text_area_widget final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Shows `next`, a new document, in place of the current one, which stays
    // as the step that undo goes back to.
    void replace_document(QTextDocument* next)
    {
        drop_later_documents();
        document()->clearUndoRedoStacks(QTextDocument::RedoStack);
        earlier.push_back(textCursor());
        show_document(QTextCursor(next));
    }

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
        const QString text = source->text();
        // A final line break goes in by a second edit, joined to the first
        // as one undo step. Inserted with the rest, it makes the toolkit
        // take the new empty last line for the widest, measure every line
        // anew when it lays that one out, and keep a layout object for each
        // line: a tenth of a kilobyte a line, 100 MB for a long book.
        const qsizetype tail = text.endsWith(QStringLiteral("\r\n")) ? 2
                               : text.endsWith(u'\n') || text.endsWith(u'\r') || text.endsWith(QChar::ParagraphSeparator)
                                   ? 1
                                   : 0;
        const bool split = tail > 0 && tail < text.size();
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.insertText(split ? QString::fromRawData(text.constData(), text.size() - tail) : text);
        cursor.endEditBlock();
        if (split) {
            cursor.joinPreviousEditBlock();
            cursor.insertText(text.right(tail));
            cursor.endEditBlock();
        }
        setTextCursor(cursor);
        ensureCursorVisible();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->matches(QKeySequence::InsertParagraphSeparator) && make_soft_break_hard())
            || (event->matches(QKeySequence::Undo) && step_back())
            || (event->matches(QKeySequence::Redo) && step_forward())) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu(event->pos());
        for (QAction* action : menu->actions()) {
            const bool undo = action->objectName() == QLatin1String("edit-undo");
            if (!undo && action->objectName() != QLatin1String("edit-redo"))
                continue;
            action->setEnabled(undo ? document()->isUndoAvailable() || !earlier.empty()
                                    : document()->isRedoAvailable() || !later.empty());
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this, undo] {
                if (undo && !step_back())
                    this->undo();
                else if (!undo && !step_forward())
                    redo();
            });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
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

    // Back to the document before the current one, once the current one
    // has no step of its own left to undo; forward again likewise.
    bool step_back() { return !document()->isUndoAvailable() && step_between(earlier, later); }
    bool step_forward() { return !document()->isRedoAvailable() && step_between(later, earlier); }

    // Shows the last document of `from` and puts the current one at the end
    // of `to`. False when `from` is empty.
    bool step_between(std::vector<QTextCursor>& from, std::vector<QTextCursor>& to)
    {
        if (from.empty())
            return false;
        to.push_back(textCursor());
        const QTextCursor cursor = from.back();
        from.pop_back();
        show_document(cursor);
        return true;
    }

    // Shows the document of `cursor`, with the cursor where it says.
    void show_document(const QTextCursor& cursor)
    {
        QTextDocument* current = document();
        // The area deletes a document it owns when it shows another.
        current->setParent(this);
        QObject::disconnect(current, &QTextDocument::undoCommandAdded, this, nullptr);
        setDocument(cursor.document());
        // A new edit ends what redo can bring back, as within one document.
        connect(cursor.document(), &QTextDocument::undoCommandAdded, this, [this] { drop_later_documents(); });
        setTextCursor(cursor);
    }

    void drop_later_documents()
    {
        for (const QTextCursor& cursor : later)
            delete cursor.document();
        later.clear();
    }

    // The documents shown before the current one, the latest last, and those
    // undone past, the nearest last; each with the cursor it had.
    std::vector<QTextCursor> earlier;
    std::vector<QTextCursor> later;
};

}  // namespace

QPlainTextEdit* create_text_area(QWidget* parent)
{
    return new text_area_widget(parent);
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

void replace_text(QPlainTextEdit& area, const QString& text)
{
    QTextDocument* current = area.document();
    if (text.isEmpty() && current->isEmpty())
        return;  // nothing to replace, and no step to undo
    auto* widget = dynamic_cast<text_area_widget*>(&area);
    if (widget == nullptr) {
        // Any other area: in place, through a cursor, so that it can be undone.
        QTextCursor cursor(current);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        insert_in_blocks(cursor, text);
        cursor.endEditBlock();
        // The toolkit merges an edit into the step before it only while the
        // document counts as modified.
        current->setModified(false);
        return;
    }
    QTextDocument* next = new_document_like(*current, widget);
    widget->replace_document(next);
    // Filled after it is shown, so that the area's cursor ends up after the
    // text while the view stays at its start; with no undo steps of its own,
    // so that undo goes straight back to the document before.
    // One edit block, so that the area lays out and repaints once, at its end.
    next->setUndoRedoEnabled(false);
    QTextCursor cursor(next);
    cursor.beginEditBlock();
    insert_in_blocks(cursor, text);
    cursor.endEditBlock();
    next->setUndoRedoEnabled(true);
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
