#include "window/text_area_accessibility.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "window/text_area.h"
#include "window/text_offsets.h"

namespace quillthorn {

namespace {

// A word or a sentence is looked for in no more text than this around the
// offset asked about, however long the line: a sentence longer than that is
// given in pieces.
constexpr int boundary_reach = 65536;

// Set while this file sends a text event of its own, which the update
// filter below lets through.
bool sending_own_event = false;
// The update handler that was installed before the filter, if any.
QAccessible::UpdateHandler next_update_handler = nullptr;

void send_own_event(QAccessibleEvent& event)
{
    const QScopedValueRollback sending(sending_own_event, true);
    QAccessible::updateAccessibility(&event);
}

QTextCursor cursor_at(const QTextDocument& document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(std::clamp(position, 0, document.characterCount() - 1));
    return cursor;
}

// The text of the whole of `document`, as text_of reads an area.
QString whole_text(const QTextDocument& document)
{
    return text_between(document, 0, document.characterCount() - 1);
}

// The viewport takes no focus of its own (its focus is the area's), so it
// claims none: otherwise two objects are focused at once, and the
// viewport's claim is never withdrawn when the focus leaves.
class accessible_viewport final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        state.focusable = false;
        return state;
    }
};

class accessible_text_area final : public QAccessibleWidget,
                                   public QAccessibleTextInterface,
                                   public QAccessibleEditableTextInterface {
public:
    explicit accessible_text_area(QPlainTextEdit* area) : QAccessibleWidget(area, QAccessible::EditableText)
    {
        // Showing another document emits both; a plain edit emits them too,
        // and then the document is the same.
        QObject::connect(area, &QPlainTextEdit::cursorPositionChanged, area, [this] { follow_document(); });
        QObject::connect(area, &QPlainTextEdit::textChanged, area, [this] { follow_document(); });
        watch(area->document());
    }

    QPlainTextEdit* area() const { return static_cast<QPlainTextEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectableText = true;
        state.multiLine = true;
        if (area()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return text_of(*area());
        if (type == QAccessible::Description && area()->accessibleDescription().isEmpty()) {
            // How much the area holds, heard with its name.
            const int length = offsets().text_length();
            return length == 0 ? QStringLiteral("Empty")
                               : QLocale().toString(length) + (length == 1 ? QStringLiteral(" character")
                                                                           : QStringLiteral(" characters"));
        }
        return QAccessibleWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        if (type != QAccessible::Value) {
            QAccessibleWidget::setText(type, text);
        } else if (!area()->isReadOnly()) {
            QTextCursor cursor(area()->document());
            cursor.select(QTextCursor::Document);
            cursor.insertText(text);
        }
    }

    // The text interface, in offsets of the text without soft breaks.

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        const QTextCursor cursor = area()->textCursor();
        if (index != 0 || !cursor.hasSelection())
            return;
        *start = offsets().offset_at(cursor.selectionStart());
        *end = offsets().offset_at(cursor.selectionEnd());
    }

    int selectionCount() const override { return area()->textCursor().hasSelection() ? 1 : 0; }

    void addSelection(int start, int end) override { setSelection(0, start, end); }

    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = area()->textCursor();
        cursor.clearSelection();
        area()->setTextCursor(cursor);
    }

    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            area()->setTextCursor(cursor_for(start, end));
    }

    int cursorPosition() const override { return offsets().offset_at(area()->textCursor().position()); }

    void setCursorPosition(int offset) override { area()->setTextCursor(cursor_for(offset, offset)); }

    QString text(int start, int end) const override
    {
        const soft_break_index& index = offsets();
        return text_between(document(), index.position_at(start), index.position_at(end));
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return text_of_range(around(offset, type), start, end);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const int at = around(offset, type).first;
        return text_of_range(at > 0 ? around(at - 1, type) : std::pair(0, 0), start, end);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const int at = around(offset, type).second;
        const int length = characterCount();
        return text_of_range(at < length ? around(at, type) : std::pair(length, length), start, end);
    }

    int characterCount() const override { return offsets().text_length(); }

    QRect characterRect(int offset) const override
    {
        const soft_break_index& index = offsets();
        if (offset < 0 || offset >= index.text_length())
            return QRect();
        QTextCursor cursor = cursor_at(document(), index.position_at(offset));
        const QRect left = area()->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect right = area()->cursorRect(cursor);
        // The next character may be on the next line; the width is then
        // what is left of this one.
        const int width = right.top() == left.top() ? right.left() - left.left()
                                                    : area()->viewport()->width() - left.left();
        const QRect in_viewport(left.topLeft(), QSize(std::max(width, 1), left.height()));
        return QRect(area()->viewport()->mapToGlobal(in_viewport.topLeft()), in_viewport.size());
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint in_viewport = area()->viewport()->mapFromGlobal(point);
        if (!area()->viewport()->rect().contains(in_viewport))
            return -1;
        return offsets().offset_at(area()->cursorForPosition(in_viewport).position());
    }

    void scrollToSubstring(int start, int end) override
    {
        // The area shows the end of the range, then its start, without
        // moving the user's caret.
        const soft_break_index& index = offsets();
        for (const int offset : {end, start}) {
            const QRect rect = area()->cursorRect(cursor_at(document(), index.position_at(offset)));
            if (!area()->viewport()->rect().contains(rect)) {
                const QTextCursor saved = area()->textCursor();
                area()->setTextCursor(cursor_at(document(), index.position_at(offset)));
                area()->ensureCursorVisible();
                area()->setTextCursor(saved);
            }
        }
    }

    QString attributes(int offset, int* start, int* end) const override
    {
        // One font and one pair of colours for the whole text.
        const int length = characterCount();
        if (offset < -2 || offset > length) {
            *start = *end = -1;
            return QString();
        }
        *start = 0;
        *end = length;
        const QFont font = area()->font();
        const QColor text = area()->palette().color(QPalette::Text);
        const QColor base = area()->palette().color(QPalette::Base);
        return QStringLiteral("font-family:\"%1\";font-size:%2pt;font-weight:%3;font-style:%4;text-position:baseline;"
                              "color:rgb(%5,%6,%7);background-color:rgb(%8,%9,%10);")
            .arg(font.family())
            .arg(font.pointSize())
            .arg(font.weight() > QFont::Normal ? QStringLiteral("bold") : QStringLiteral("normal"),
                 font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
            .arg(text.red())
            .arg(text.green())
            .arg(text.blue())
            .arg(base.red())
            .arg(base.green())
            .arg(base.blue());
    }

    // The editable text interface: each call is one edit, which the user
    // can undo.

    void deleteText(int start, int end) override { cursor_for(start, end).removeSelectedText(); }

    void insertText(int offset, const QString& text) override { cursor_for(offset, offset).insertText(text); }

    void replaceText(int start, int end, const QString& text) override { cursor_for(start, end).insertText(text); }

private:
    const QTextDocument& document() const { return *area()->document(); }

    // The offsets of the document shown now, built again when another
    // document is shown, or after edits made while no screen reader was
    // listening.
    const soft_break_index& offsets() const
    {
        if (kept_offsets == nullptr || kept_offsets_document != area()->document())
            rebuild_index();
        return *kept_offsets;
    }

    void rebuild_index() const
    {
        kept_offsets_document = area()->document();
        kept_offsets = std::make_unique<soft_break_index>(*kept_offsets_document);
    }

    QTextCursor cursor_for(int start, int end) const
    {
        const soft_break_index& index = offsets();
        QTextCursor cursor = cursor_at(document(), index.position_at(start));
        cursor.setPosition(index.position_at(end), QTextCursor::KeepAnchor);
        return cursor;
    }

    QString text_of_range(std::pair<int, int> range, int* start, int* end) const
    {
        *start = range.first;
        *end = range.second;
        return text(range.first, range.second);
    }

    // The range, in offsets, of the character, word, sentence, line or
    // paragraph at `offset`, or of the whole text.
    std::pair<int, int> around(int offset, QAccessible::TextBoundaryType type) const
    {
        const soft_break_index& index = offsets();
        const int length = index.text_length();
        offset = std::clamp(offset, 0, length);
        switch (type) {
        case QAccessible::CharBoundary:
            if (offset == length)
                return {length, length};
            return around_in_text(offset, QTextBoundaryFinder::Grapheme);
        case QAccessible::WordBoundary:
            return around_in_text(offset, QTextBoundaryFinder::Word);
        case QAccessible::SentenceBoundary:
            return around_in_text(offset, QTextBoundaryFinder::Sentence);
        case QAccessible::LineBoundary: {
            // A line as drawn: a soft break ends one as a wrap does.
            QTextCursor cursor = cursor_at(document(), index.position_at(offset));
            cursor.movePosition(QTextCursor::StartOfLine);
            const int start = index.offset_at(cursor.position());
            cursor.movePosition(QTextCursor::EndOfLine);
            return {start, index.offset_at(cursor.position())};
        }
        case QAccessible::ParagraphBoundary: {
            // A line of the text, from one line break to the next.
            const auto [start, end] = text_line_at(document(), index.position_at(offset));
            return {index.offset_at(start), index.offset_at(end)};
        }
        case QAccessible::NoBoundary:
            break;
        }
        return {0, length};
    }

    // The item of `kind` around `offset`, found in the block that holds it
    // and, where the item may go on across a soft break, in the blocks
    // beyond it, one more each way at a time.
    std::pair<int, int> around_in_text(int offset, QTextBoundaryFinder::BoundaryType kind) const
    {
        const soft_break_index& index = offsets();
        QTextBlock first = document().findBlock(index.position_at(offset));
        QTextBlock last = first;
        for (;;) {
            const int from = first.position();
            const int start = index.offset_at(from);
            // A line break after the last block is read with it, as the
            // whole text has it.
            const QTextBlock next_block = last.next();
            const int to = last.position() + last.length() - (next_block.isValid() && !starts_after_soft_break(next_block) ? 0 : 1);
            const QString text = text_between(document(), from, to);
            const int at = offset - start;
            const int size = static_cast<int>(text.size());
            QTextBoundaryFinder finder(kind, text);
            finder.setPosition(at);
            int before = at;
            if (!finder.isAtBoundary() || !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
                before = std::max(static_cast<int>(finder.toPreviousBoundary()), 0);
            finder.setPosition(at);
            const qsizetype next = finder.toNextBoundary();
            const int after = next < 0 ? size : static_cast<int>(next);
            const bool open_before = before == 0 && starts_after_soft_break(first);
            const bool open_after = after == size && starts_after_soft_break(last.next());
            if ((!open_before && !open_after) || size >= boundary_reach)
                return {start + before, start + after};
            if (open_before)
                first = first.previous();
            if (open_after)
                last = last.next();
        }
    }

    // Tells screen readers of every change of the area's content, in
    // offsets of its text: edits of the document shown as they come, and
    // the showing of another document as its whole text removed and the
    // new one's inserted.
    void follow_document()
    {
        QTextDocument* shown = area()->document();
        if (shown == told)
            return;
        const QPointer<QTextDocument> before = told;
        const int length_before = told_length;
        watch(shown);
        if (!QAccessible::isActive())
            return;
        const QString removed = before != nullptr ? whole_text(*before)
                                                  : QString(std::max(length_before, 0), QLatin1Char(' '));
        if (!removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(area(), 0, removed);
            send_own_event(event);
        }
        if (told_length > 0) {
            QAccessibleTextInsertEvent event(area(), 0, whole_text(*shown));
            send_own_event(event);
        }
        QAccessibleTextCursorEvent caret(area(), cursorPosition());
        send_own_event(caret);
        // Qt 6.4 sends this on AT-SPI without the new description, so Orca
        // cannot speak it; the actions announce their changes apart
        // (window_accessibility.h).
        QAccessibleEvent description(area(), QAccessible::DescriptionChanged);
        send_own_event(description);
    }

    // Follows the edits of `shown`, the document the area shows now. The
    // toolkit makes this interface as soon as the area is shown, screen
    // reader or not, so the document is read only while one is active.
    void watch(QTextDocument* shown)
    {
        told = shown;
        QObject::disconnect(contents_connection);
        contents_connection = QObject::connect(shown, &QTextDocument::contentsChange, area(),
                                               [this](int from, int removed, int added) {
                                                   tell_of_edit(from, removed, added);
                                               });
        if (!QAccessible::isActive()) {
            kept_offsets.reset();
            told_length = -1;
            return;
        }
        rebuild_index();
        told_length = kept_offsets->text_length();
    }

    void tell_of_edit(int from, int removed_positions, int added)
    {
        if (!QAccessible::isActive()) {
            // Read afresh once a screen reader asks again.
            kept_offsets.reset();
            told_length = -1;
            return;
        }
        if (kept_offsets == nullptr || kept_offsets_document != area()->document())
            rebuild_index();
        else
            kept_offsets->update(from, added);
        // What the edit removed follows from what it added and how the
        // length changed; the toolkit reports the counts in document
        // positions, soft breaks included, and after a new document is
        // filled, one too many.
        const int length_before = told_length;
        told_length = kept_offsets->text_length();
        const int end = std::min(from + added, document().characterCount() - 1);
        const QString inserted = text_between(document(), from, end);
        const int removed = length_before < 0
                                ? removed_positions
                                : std::max(0, static_cast<int>(inserted.size()) - (told_length - length_before));
        const int at = kept_offsets->offset_at(from);
        if (removed > 0 && !inserted.isEmpty()) {
            QAccessibleTextUpdateEvent event(area(), at, QString(removed, QLatin1Char(' ')), inserted);
            send_own_event(event);
        } else if (removed > 0) {
            QAccessibleTextRemoveEvent event(area(), at, QString(removed, QLatin1Char(' ')));
            send_own_event(event);
        } else if (!inserted.isEmpty()) {
            QAccessibleTextInsertEvent event(area(), at, inserted);
            send_own_event(event);
        }
    }

    mutable std::unique_ptr<soft_break_index> kept_offsets;
    mutable const QTextDocument* kept_offsets_document = nullptr;
    // The document whose content screen readers were last told of, and the
    // length of its text then (-1 when edits went by untold).
    QPointer<QTextDocument> told;
    int told_length = 0;
    QMetaObject::Connection contents_connection;
};

bool is_text_change(QAccessible::Event type)
{
    return type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated;
}

// The toolkit's own text events for a text area speak in document
// positions; the area's interface sends them again in text offsets, so the
// toolkit's are dropped. Every other event goes on as it would have.
void filter_update(QAccessibleEvent* event)
{
    if (!sending_own_event && is_text_change(event->type())
        && dynamic_cast<accessible_text_area*>(event->accessibleInterface()) != nullptr)
        return;
    if (next_update_handler != nullptr) {
        next_update_handler(event);
        return;
    }
    // On to the platform, as when no handler is installed.
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}

QAccessibleInterface* text_area_interface(const QString& /*class_name*/, QObject* object)
{
    if (auto* area = qobject_cast<QPlainTextEdit*>(object))
        return new accessible_text_area(area);
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    auto* area = qobject_cast<QPlainTextEdit*>(widget->parentWidget());
    if (area != nullptr && area->viewport() == widget)
        return new accessible_viewport(widget);
    return nullptr;
}

}  // namespace

void install_text_area_accessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(text_area_interface);
        next_update_handler = QAccessible::installUpdateHandler(filter_update);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace quillthorn
