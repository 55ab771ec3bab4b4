#pragma once
// A text area as screen readers read it. Needs a QApplication.
//
// The toolkit's own accessible text area reads the document, in which each
// soft break is a line break, and speaks in document positions. This one's
// text is the text without soft breaks, exactly what text_of and Copy give,
// and every offset it takes or gives counts that text (shown_text_offsets):
// - lines are the lines as drawn (a soft break ends one as a wrap does),
//   paragraphs the lines of the text, from one line break to the next, and
//   words and sentences run across soft breaks as the text does;
// - its description says how much it holds ("Empty", "30 characters");
// - the extents of the end of the text, where no character is, are the
//   caret's there, so that the caret can be found on the screen anywhere;
// - each call of its editable text interface is one edit, which the user can
//   undo.
// Changes are told by text_change_announcer.

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

#include "window/text_area.h"
#include "window/text_offsets.h"

namespace quillthorn {

// Made for each text_area by the factory of text_area_accessibility.h.
//
// Example: QAccessible::queryAccessibleInterface(area)->textInterface()
//              ->text(0, 5);  // the first five characters of text_of(*area)
class accessible_text_area final : public QAccessibleWidget,
                                   public QAccessibleTextInterface,
                                   public QAccessibleEditableTextInterface {
public:
    explicit accessible_text_area(text_area* area);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;

    // The text interface, in offsets of the text without soft breaks.
    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int offset) override;
    QString text(int start, int end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;

    // The editable text interface.
    void deleteText(int start, int end) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start, int end, const QString& text) override;

private:
    text_area& area() const;
    const QTextDocument& document() const;
    const soft_break_index& offsets() const;
    QTextCursor cursor_for(int start, int end) const;
    // Replaces offsets `start` to `end` with `text`, as one edit.
    void edit(int start, int end, const QString& text);
    QString text_of_range(std::pair<int, int> range, int* start, int* end) const;
    // The range, in offsets, of the character, word, sentence, line or
    // paragraph at `offset`, or of the whole text.
    std::pair<int, int> around(int offset, QAccessible::TextBoundaryType type) const;
    std::pair<int, int> around_in_text(int offset, QTextBoundaryFinder::BoundaryType kind) const;
};

}  // namespace quillthorn
