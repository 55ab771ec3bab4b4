// What screen readers are told of each change of a text area, in the real
// window with screen reader support active (on_accessibility_bus.sh): every
// event the window sends is caught here, in place of the bus.
// - Each change is told as the text removed and the text inserted, exactly,
//   in offsets of the text: applied to the text before, the events give the
//   text after, whatever removed it (Backspace, Ctrl+Backspace, Delete, Cut,
//   typing or pasting over a selection, undo, redo, Clear, Translate).
// - The caret is told once for each move, at soft breaks too.
// - A book is told by its start.
// - No description change is sent (the toolkit would send it without its
//   text).

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <vector>

#include "window/document_swap.h"
#include "window/main_window.h"
#include "window/text_area.h"
#include "window/text_change_announcer.h"
#include "tests/window/long_line.h"

using namespace quillthorn;

namespace {

struct told {
    QObject* area;
    QAccessible::Event kind;  // TextInserted, TextRemoved, TextCaretMoved or another
    int offset;               // for the caret, the offset a screen reader reads then
    QString text;
};

std::vector<told> events;

// In place of the bus: every event the window sends.
void record(QAccessibleEvent* event) {
    QObject* object = event->object();
    switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            events.push_back({object, QAccessible::TextInserted, inserted->changePosition(), inserted->textInserted()});
            break;
        }
        case QAccessible::TextRemoved: {
            const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
            events.push_back({object, QAccessible::TextRemoved, removed->changePosition(), removed->textRemoved()});
            break;
        }
        case QAccessible::TextUpdated: {
            // Sent as the removal, then the insertion.
            const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
            events.push_back({object, QAccessible::TextRemoved, updated->changePosition(), updated->textRemoved()});
            events.push_back({object, QAccessible::TextInserted, updated->changePosition(), updated->textInserted()});
            break;
        }
        case QAccessible::TextCaretMoved:
            // As the AT-SPI bridge sends it: the offset the interface gives now.
            events.push_back({object, QAccessible::TextCaretMoved,
                              event->accessibleInterface()->textInterface()->cursorPosition(), QString()});
            break;
        case QAccessible::DescriptionChanged:
            events.push_back({object, QAccessible::DescriptionChanged, 0, QString()});
            break;
        default: break;
    }
}

// The events for `area` since the last call, all but the caret's.
std::vector<told> changes_of(QObject* area) {
    std::vector<told> changes;
    for (const told& each : events) {
        if (each.area == area && each.kind != QAccessible::TextCaretMoved) changes.push_back(each);
    }
    return changes;
}

// The caret offsets told for `area` since the last call.
std::vector<int> carets_of(QObject* area) {
    std::vector<int> carets;
    for (const told& each : events) {
        if (each.area == area && each.kind == QAccessible::TextCaretMoved) carets.push_back(each.offset);
    }
    return carets;
}

// `text` with the changes applied in turn; fails the test where a removal
// does not remove what `text` holds there.
QString applied(QString text, const std::vector<told>& changes) {
    for (const told& change : changes) {
        if (change.kind == QAccessible::TextRemoved) {
            if (text.mid(change.offset, change.text.size()) != change.text) {
                QTest::qFail(qPrintable(QStringLiteral("removal of \"%1\" at %2 from \"%3\"")
                                            .arg(change.text, QString::number(change.offset), text)),
                             __FILE__, __LINE__);
                return QString();
            }
            text.remove(change.offset, change.text.size());
        } else if (change.kind == QAccessible::TextInserted) {
            text.insert(change.offset, change.text);
        }
    }
    return text;
}

void place_cursor(text_area* area, int position, int anchor = -1) {
    QTextCursor cursor(area->document());
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0) cursor.setPosition(position, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
}

// The document position where the first soft break ends: the start of the
// block after it.
int after_first_soft_break(const text_area* area) {
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        if (starts_after_soft_break(block)) return block.position();
    }
    return -1;
}

int caret_offset(text_area* area) {
    return QAccessible::queryAccessibleInterface(area)->textInterface()->cursorPosition();
}

void choose_from_context_menu(text_area* area, const char* name) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), area->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(area->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QAction* action = menu->findChild<QAction*>(QLatin1String(name));
    QVERIFY(action != nullptr && action->isEnabled());
    action->trigger();
    menu->close();
}

enum class action {
    backspace,
    ctrl_backspace,
    delete_key,
    ctrl_delete,
    cut_by_keys,
    cut_from_menu,
    typing_over_a_selection,
    paste_over_a_selection,
    paste_over_all,
    undo_of_typing,
    undo_of_a_deletion,
    redo_of_typing,
    translate,
    clear,
    undo_of_translate,
    backspace_at_a_soft_break,
    ctrl_backspace_across_a_soft_break,
    return_at_a_soft_break,
    selection_across_soft_breaks_deleted,
    redo_of_that_deletion_far_from_the_cursor,
};

}  // namespace

Q_DECLARE_METATYPE(action)

class text_change_announcer_test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        build_main_window();
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root));
        // No window manager gives it the focus.
        QApplication::setActiveWindow(root);
        // The bridge turns on once it has found the accessibility bus.
        QTRY_VERIFY(QAccessible::isActive());
        QAccessible::installUpdateHandler(record);
    }

    void cleanupTestCase() {
        QAccessible::installUpdateHandler(nullptr);
        destroy_main_window();
    }

    void init() {
        input_text_area->setFocus();
        QApplication::processEvents();
        events.clear();
    }

    void each_change_is_told_with_the_text_it_removed_data() {
        QTest::addColumn<action>("done");
        QTest::addColumn<QString>("removed");
        QTest::newRow("Backspace") << action::backspace << QStringLiteral("?");
        QTest::newRow("Ctrl+Backspace") << action::ctrl_backspace << QStringLiteral("friend");
        QTest::newRow("Delete") << action::delete_key << QStringLiteral("H");
        QTest::newRow("Ctrl+Delete") << action::ctrl_delete << QStringLiteral("Hello");
        QTest::newRow("Cut by keys") << action::cut_by_keys << QStringLiteral("my friend!\nHow");
        QTest::newRow("Cut from the context menu") << action::cut_from_menu << QStringLiteral("my friend!\nHow");
        QTest::newRow("typing over a selection")
            << action::typing_over_a_selection << QStringLiteral("my friend!\nHow");
        QTest::newRow("a paste over a selection")
            << action::paste_over_a_selection << QStringLiteral("my friend!\nHow");
        QTest::newRow("a paste over all")
            << action::paste_over_all << QStringLiteral("Hello, my friend!\nHow are you?");
        QTest::newRow("undo of typing") << action::undo_of_typing << QStringLiteral(" Farewell.");
        QTest::newRow("undo of a deletion") << action::undo_of_a_deletion << QString();
        QTest::newRow("redo of typing") << action::redo_of_typing << QString();
        QTest::newRow("Translate") << action::translate << QStringLiteral("Thou art mine.");
        QTest::newRow("Clear") << action::clear << QStringLiteral("Hello, my friend!\nHow are you?");
        QTest::newRow("undo of Translate")
            << action::undo_of_translate << QStringLiteral("Hail, my fellow! How art thou?");
        QTest::newRow("Backspace at a soft break") << action::backspace_at_a_soft_break << QString();
        QTest::newRow("Ctrl+Backspace across a soft break") << action::ctrl_backspace_across_a_soft_break << QString();
        QTest::newRow("Return at a soft break") << action::return_at_a_soft_break << QString();
        QTest::newRow("a selection across soft breaks deleted")
            << action::selection_across_soft_breaks_deleted << QString();
        QTest::newRow("redo of that deletion, far from the cursor")
            << action::redo_of_that_deletion_far_from_the_cursor << QString();
    }

    // Applied to the text before, the events give the text after; where the
    // row names what the user removed, the events remove exactly that.
    void each_change_is_told_with_the_text_it_removed() {
        QFETCH(action, done);
        QFETCH(QString, removed);
        const QString greeting = QStringLiteral("Hello, my friend!\nHow are you?");
        text_area* area = input_text_area;
        replace_text(*input_text_area, greeting);
        replace_text(*output_text_area, QStringLiteral("Thou art mine."));
        const QString book = long_line(30000);
        const int second_line = int(greeting.indexOf(QLatin1Char('m')));
        const int selection_end = int(greeting.indexOf(QStringLiteral(" are")));
        switch (done) {
            case action::backspace_at_a_soft_break:
            case action::ctrl_backspace_across_a_soft_break:
            case action::return_at_a_soft_break:
            case action::selection_across_soft_breaks_deleted:
            case action::redo_of_that_deletion_far_from_the_cursor:
                area = output_text_area;
                replace_text(*area, book);
                break;
            case action::translate:
            case action::undo_of_translate: area = output_text_area; break;
            default: break;
        }
        area->setFocus();
        if (done == action::undo_of_translate) {
            QTest::mouseClick(translate_button, Qt::LeftButton);
            area->setFocus();
        }
        QApplication::processEvents();
        // What the areas hold just before the action itself.
        QString before;
        QString input_before;
        const auto start_action = [&] {
            QApplication::processEvents();
            before = text_of(*area);
            input_before = text_of(*input_text_area);
            events.clear();
        };
        start_action();

        switch (done) {
            case action::backspace: QTest::keyClick(area, Qt::Key_Backspace); break;
            case action::ctrl_backspace:
                place_cursor(area, int(greeting.indexOf(QLatin1Char('!'))));
                start_action();
                QTest::keyClick(area, Qt::Key_Backspace, Qt::ControlModifier);
                break;
            case action::delete_key:
                place_cursor(area, 0);
                start_action();
                QTest::keyClick(area, Qt::Key_Delete);
                break;
            case action::ctrl_delete:
                place_cursor(area, 0);
                start_action();
                QTest::keyClick(area, Qt::Key_Delete, Qt::ControlModifier);
                break;
            case action::cut_by_keys:
            case action::cut_from_menu:
            case action::typing_over_a_selection:
            case action::paste_over_a_selection:
                place_cursor(area, selection_end, second_line);
                QGuiApplication::clipboard()->setText(QStringLiteral("thy"));
                start_action();
                if (done == action::cut_by_keys)
                    QTest::keySequence(area, QKeySequence::Cut);
                else if (done == action::cut_from_menu)
                    choose_from_context_menu(area, "edit-cut");
                else if (done == action::typing_over_a_selection)
                    QTest::keyClick(area, Qt::Key_T);
                else
                    QTest::keySequence(area, QKeySequence::Paste);
                break;
            case action::paste_over_all:
                QTest::keySequence(area, QKeySequence::SelectAll);
                QGuiApplication::clipboard()->setText(QStringLiteral("Adieu."));
                start_action();
                QTest::keySequence(area, QKeySequence::Paste);
                break;
            case action::undo_of_typing:
            case action::redo_of_typing:
                QTest::keyClicks(area, QStringLiteral(" Farewell."));
                QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
                if (done == action::redo_of_typing) QTest::keySequence(area, QKeySequence::Undo);
                start_action();
                QTest::keySequence(area, done == action::undo_of_typing ? QKeySequence::Undo : QKeySequence::Redo);
                break;
            case action::undo_of_a_deletion:
                place_cursor(area, selection_end, second_line);
                QTest::keyClick(area, Qt::Key_Delete);
                QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
                start_action();
                QTest::keySequence(area, QKeySequence::Undo);
                break;
            case action::translate:
                input_text_area->setFocus();
                start_action();
                QTest::mouseClick(translate_button, Qt::LeftButton);
                break;
            case action::clear: QTest::mouseClick(clear_button, Qt::LeftButton); break;
            case action::undo_of_translate: QTest::keySequence(area, QKeySequence::Undo); break;
            case action::backspace_at_a_soft_break:
            case action::ctrl_backspace_across_a_soft_break:
            case action::return_at_a_soft_break:
                place_cursor(area, after_first_soft_break(area));
                start_action();
                if (done == action::return_at_a_soft_break)
                    QTest::keyClick(area, Qt::Key_Return);
                else
                    QTest::keyClick(area, Qt::Key_Backspace,
                                    done == action::backspace_at_a_soft_break ? Qt::NoModifier : Qt::ControlModifier);
                break;
            case action::selection_across_soft_breaks_deleted:
            case action::redo_of_that_deletion_far_from_the_cursor: {
                const int from = area->document()->findBlockByNumber(1).position() - 20;
                place_cursor(area, area->document()->findBlockByNumber(4).position() + 20, from);
                if (done == action::selection_across_soft_breaks_deleted) start_action();
                QTest::keyClick(area, Qt::Key_Delete);
                if (done == action::selection_across_soft_breaks_deleted) break;
                QTest::keySequence(area, QKeySequence::Undo);
                QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
                start_action();
                QTest::keySequence(area, QKeySequence::Redo);
                break;
            }
        }
        QApplication::processEvents();

        const std::vector<told> changes = changes_of(area);
        QCOMPARE(applied(before, changes), text_of(*area));
        if (!removed.isEmpty()) {
            QCOMPARE(changes.front().kind, QAccessible::TextRemoved);
            QCOMPARE(changes.front().text, removed);
        }
        QCOMPARE(applied(input_before, changes_of(input_text_area)), text_of(*input_text_area));
        for (const told& each : events) QVERIFY(each.kind != QAccessible::DescriptionChanged);
    }

    // Right and Left across a soft break move one character of the text at
    // each press, told once; Return there moves the caret in the text only,
    // and that is told too.
    void the_caret_is_told_once_for_each_move() {
        text_area* area = output_text_area;
        replace_text(*area, long_line(30000));
        area->setFocus();
        const int position = after_first_soft_break(area);
        place_cursor(area, position - 3);
        const int start = caret_offset(area);
        events.clear();
        for (int press = 1; press <= 6; ++press) {
            QTest::keyClick(area, Qt::Key_Right);
            QCOMPARE(carets_of(area), std::vector<int>{start + press});
            events.clear();
        }
        for (int press = 5; press >= 0; --press) {
            QTest::keyClick(area, Qt::Key_Left);
            QCOMPARE(carets_of(area), std::vector<int>{start + press});
            events.clear();
        }
        // At the soft break, from either side of it.
        for (const int at : {position - 1, position}) {
            place_cursor(area, at);
            const int offset = caret_offset(area);
            events.clear();
            QTest::keyClick(area, Qt::Key_Return);
            QCOMPARE(carets_of(area), std::vector<int>{offset + 1});
            QTest::keySequence(area, QKeySequence::Undo);
            events.clear();
        }
        // Typing, Cut and Ctrl+Backspace move it once.
        place_cursor(area, position + 10);
        const int typed_at = caret_offset(area);
        events.clear();
        QTest::keyClick(area, Qt::Key_A);
        QCOMPARE(carets_of(area), std::vector<int>{typed_at + 1});
        events.clear();
        // (After an undo the toolkit tells of the cursor once as the edit
        // moves it and once more where the undo puts it, often the same.)
        QTest::keySequence(area, QKeySequence::Undo);
        QVERIFY(!carets_of(area).empty() && carets_of(area).back() == typed_at);
        QTest::keySequence(area, QKeySequence::Redo);
        events.clear();
        QTest::keyClick(area, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(carets_of(area).size(), std::size_t(1));
        QCOMPARE(carets_of(area).front(), caret_offset(area));
        place_cursor(area, position + 20, position + 10);
        events.clear();
        QTest::keySequence(area, QKeySequence::Cut);
        QCOMPARE(carets_of(area), std::vector<int>{typed_at});
    }

    // A replacement longer than told_characters is told by the first
    // told_characters characters of each text; the area reads whole.
    void a_book_is_told_by_its_start() {
        const QString first = long_line(3 * told_characters);
        const QString second = QStringLiteral("Thou art ").repeated(told_characters / 4);
        replace_text(*output_text_area, first);
        events.clear();
        replace_text(*output_text_area, second);
        const std::vector<told> changes = changes_of(output_text_area);
        QCOMPARE(changes.size(), std::size_t(2));
        QCOMPARE(changes[0].kind, QAccessible::TextRemoved);
        QVERIFY(changes[0].text == first.first(told_characters));
        QCOMPARE(changes[1].kind, QAccessible::TextInserted);
        QVERIFY(changes[1].text == second.first(told_characters));
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(output_text_area)->textInterface();
        QCOMPARE(text->characterCount(), second.size());
        QVERIFY(text->text(0, text->characterCount()) == second);
    }
};

QTEST_MAIN(text_change_announcer_test)
#include "text_change_announcer_test.moc"
