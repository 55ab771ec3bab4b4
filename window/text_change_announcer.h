#pragma once
// How screen readers hear every change of a text area's content. Needs a
// QApplication.
//
// Each change is told in offsets of the text without soft breaks
// (shown_text_offsets), as the text removed and the text inserted, each
// exactly as Copy would have given it: an edit of the document shown as it
// comes, whether typed, cut, pasted, dropped or undone, and the showing of
// another document (Translate, Clear, a paste over all, and undo and redo
// across them, text_area::document_replaced) as the whole text removed and
// the new one inserted. The text removed by an edit is read before the edit
// (text_snapshot): around the cursor and the selection as each key, click,
// drop or input method event comes; before an undo or a redo, where edits
// inserted text (inserted_ranges), the only text those can remove; or the
// range the program itself is about to edit (expect_edit).
//
// A change carries no more than the first told_characters characters of the
// text it removed and of the text it inserted: all of anything typed or
// pasted by hand, and of a book, its start, so that a replacement copies no
// megabytes onto the accessibility bus; a screen reader reads any part of
// the text from the area itself as it needs it.
//
// The caret is told by the toolkit as it moves in the document, once for each
// move (text_area steps over soft breaks in one move); where an edit moves it
// without the toolkit's word (Cut, Ctrl+Backspace, Return typed at a soft
// break, which moves it in the text but not in the document), the announcer
// tells it once the edit is done.
//
// The toolkit's own text change events for the area, in document positions
// and with the text removed as spaces, are not sent. Nothing of this costs
// anything while no screen reader is active.

#include <QEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

#include "window/inserted_ranges.h"
#include "window/text_area.h"
#include "window/text_snapshot.h"

namespace quillthorn {

// The most characters of removed or inserted text that one change carries.
inline constexpr qsizetype told_characters = 65536;

// Tells screen readers of the changes of one text area, its child: made by
// install_text_area_accessibility for each text area, the first time the
// toolkit asks for the area's accessible interface.
//
// Example: new text_change_announcer(*area);
class text_change_announcer final : public QObject {
public:
    explicit text_change_announcer(text_area& announced);

protected:
    // Reads the text that the user's next action may remove.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend void expect_edit(QPlainTextEdit& area, int from, int to);

    // Follows the edits of the document the area shows now.
    void follow_document();
    void stop_toolkit_telling_edits();
    void tell_of_replacement(QTextDocument& before);
    void tell_of_edit(int from, int removed, int added);
    // Once an edit is done and the toolkit has told of the cursor: the
    // caret, where the edit moved it in the text only.
    void tell_of_caret_after_edit();
    void note_caret();
    // Keeps the text an action at the cursor may remove: around the cursor
    // and the start of the selection; and what an undo or a redo may.
    void keep_text_near_cursor();
    void keep_text_undo_may_remove();

    text_area& area;
    text_snapshot before_edit;
    // Followed always: it reads no text, and an undo may remove what was
    // inserted before a screen reader came.
    inserted_ranges inserted;
    QMetaObject::Connection edits;
    QMetaObject::Connection edits_done;
    // Whether the toolkit's control may still tell of the edits of the
    // document shown (it starts to when it shows one).
    bool toolkit_tells_edits = true;
    // The caret's offset as last told.
    int caret_offset = -1;
};

// The program itself is about to edit positions `from` to `to` of the
// document `area` shows (a screen reader's call of the area's editable text
// interface): the text there is kept, to be told as removed.
void expect_edit(QPlainTextEdit& area, int from, int to);

}  // namespace quillthorn
