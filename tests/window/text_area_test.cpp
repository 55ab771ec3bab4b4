// Long renderings in the output area, held in blocks joined by soft breaks:
// what the user reads, copies, edits and undoes must be exactly the text, on
// the real widgets on the offscreen platform.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/translate.h"
#include "window/main_window.h"
#include "window/document_swap.h"
#include "window/text_area.h"

using namespace quillthorn;

namespace {

const QStringList sentences = {
    QStringLiteral("Hello, my friend! How are you?"),
    QStringLiteral("I don't know what you are doing in the old house."),
    QStringLiteral("The young woman and her brother walked to the village by the river in the morning;"
                   " the sky was bright and the road was long, and nobody said a word until noon."),
    QStringLiteral("Can you help me? I think the train will be late, but maybe we can still find a good seat."),
    QStringLiteral("Wait... really?! Nothing is certain."),
};

// English of about `length` characters on many lines, the sentences in a
// repeatable shuffled order.
QString english(qsizetype length, quint32 seed = 1) {
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < length) {
        text += sentences[random.bounded(sentences.size())];
        text += random.bounded(4) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

QString rendering_of(const QString& input) {
    return QString::fromStdString(translate_to_early_modern_english(input.toStdString()));
}

QString output_text() { return text_of(*output_text_area); }

QString clipboard_text() { return QGuiApplication::clipboard()->text(); }

// Document positions of the soft breaks in `area`: each lies between the end
// of one block and the start of the next.
std::vector<int> soft_break_positions(const QPlainTextEdit& area) {
    std::vector<int> positions;
    for (QTextBlock block = area.document()->begin(); block.isValid(); block = block.next()) {
        if (starts_after_soft_break(block)) positions.push_back(block.position() - 1);
    }
    return positions;
}

// Document positions of the soft breaks in `area` and of its line breaks
// inside blocks (line separators).
std::vector<int> break_positions(const QPlainTextEdit& area) {
    std::vector<int> positions = soft_break_positions(area);
    const QString raw = area.document()->toRawText();
    for (qsizetype at = raw.indexOf(QChar::LineSeparator); at >= 0; at = raw.indexOf(QChar::LineSeparator, at + 1))
        positions.push_back(int(at));
    return positions;
}

// Puts the output area's cursor at `position`, or selects from `anchor` to
// `position`, as a click and a shift-click would.
void place_cursor(int position, int anchor = -1) {
    QTextCursor cursor = output_text_area->textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0) cursor.setPosition(position, QTextCursor::KeepAnchor);
    output_text_area->setTextCursor(cursor);
}

// The length of the text before a document position, as the user's own copy
// of everything before it reads.
qsizetype text_offset(int position) { return text_between(*output_text_area->document(), 0, position).size(); }

void type(const QString& text) {
    for (const QChar character : text) {
        if (character == QLatin1Char('\n'))
            QTest::keyClick(output_text_area, Qt::Key_Return);
        else
            QTest::keyClick(output_text_area, static_cast<char>(character.unicode()));
    }
}

void translate(const QString& input) {
    input_text_area->setPlainText(input);
    QTest::mouseClick(translate_button, Qt::LeftButton);
}

void press(QKeySequence::StandardKey key) {
    const QKeySequence sequence(key);
    QTest::keySequence(output_text_area, sequence);
}

// Whether the context menu of `area`, opened as a right click opens it,
// offers the action named `name` ("edit-undo", "edit-redo") other than greyed
// out; if it does and `choose`, chooses it.
bool offered_in_context_menu(text_area* area, const char* name, bool choose = false) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), area->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(area->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return false;
    QAction* action = menu->findChild<QAction*>(QLatin1String(name));
    const bool enabled = action != nullptr && action->isEnabled();
    if (enabled && choose) action->trigger();
    menu->close();
    return enabled;
}

// Where a test puts text into an area.
enum class insertion { paste_into_empty, paste_inside, paste_over_all, drop_into_empty };

// Drops `text` into `area`, as a drag from another program drops it.
void drop(text_area* area, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &dropped);
}

// The ways to step through an area's history.
enum class way { keys, context_menu, area_slots };

// Undoes or redoes (`key` is QKeySequence::Undo or Redo) one step in `area`
// by `by`. False where the way offers no such step: the context menu's item
// is greyed out. The keys and the slots are always there to press or call.
bool step(way by, text_area* area, QKeySequence::StandardKey key) {
    const bool undo = key == QKeySequence::Undo;
    switch (by) {
        case way::keys: QTest::keySequence(area, QKeySequence(key)); return true;
        case way::context_menu: return offered_in_context_menu(area, undo ? "edit-undo" : "edit-redo", true);
        case way::area_slots: {
            // Through the toolkit's own class, as any caller that knows only that
            // it is a plain text area would call them.
            QPlainTextEdit* plain = area;
            if (undo)
                plain->undo();
            else
                plain->redo();
            return true;
        }
    }
    return false;
}

// A row for each text area: "input" true for the input area.
void add_area_rows() {
    QTest::addColumn<bool>("input");
    QTest::newRow("input") << true;
    QTest::newRow("output") << false;
}

}  // namespace

Q_DECLARE_METATYPE(way)
Q_DECLARE_METATYPE(insertion)

class text_area_test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new window for each test, so that no test can undo into another.
    void init() {
        build_main_window();
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root));
        QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard before"));
        output_text_area->setFocus();
    }

    void cleanup() { destroy_main_window(); }

    // Where lines are cut: only long lines, after a sentence's end where one
    // is near, never inside a character, and into blocks of bounded length.
    void long_lines_are_cut_into_blocks_at_sentence_ends_spaces_or_characters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QString no_sentence_ends;
        while (no_sentence_ends.size() < 50'000) no_sentence_ends += QStringLiteral("and then some more ");
        // Letters, astral letters and combining accents, with no space.
        QString one_word;
        while (one_word.size() < 50'000) one_word += QStringLiteral("ab\U0001D49Ce\u0301");
        QTest::newRow("short") << rendering_of(QStringLiteral("Hello, my friend! How are you?")) << false;
        QTest::newRow("longest single block") << QString(longest_block, QLatin1Char('a')) << false;
        QTest::newRow("many short lines") << english(200'000) << false;
        QTest::newRow("one long rendering") << rendering_of(english(200'000)) << true;
        QTest::newRow("no sentence ends") << no_sentence_ends << true;
        QTest::newRow("one endless word") << one_word << true;
    }

    void long_lines_are_cut_into_blocks_at_sentence_ends_spaces_or_characters() {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        // The plain form of the choice: of all the cuts within `reach` of the
        // target that `wanted` allows, the nearest, the later of two.
        const auto nearest = [](qsizetype target, qsizetype reach, const auto& wanted) {
            qsizetype best = -1;
            for (qsizetype at = target - reach + 1; at < target + reach; ++at) {
                if (wanted(at) && (best < 0 || std::abs(at - target) <= std::abs(best - target))) best = at;
            }
            return best;
        };
        const std::vector<qsizetype> breaks = find_soft_breaks(text);
        QCOMPARE(!breaks.empty(), cut);
        const auto after_sentence = [&](qsizetype at) {
            return text[at - 1] == u' ' && QStringLiteral(".!?").contains(text[at - 2]);
        };
        const auto after_space = [&](qsizetype at) { return text[at - 1] == u' '; };
        qsizetype start = 0;
        for (const qsizetype end : breaks) {
            QVERIFY(end - start >= block_target / 2 && end - start <= longest_block);
            const qsizetype target = start + block_target;
            qsizetype expected = nearest(target, block_target / 4, after_sentence);
            if (expected < 0) expected = nearest(target, block_target / 2, after_space);
            if (expected >= 0)
                QCOMPARE(end, expected);
            else
                QVERIFY(!text[end - 1].isHighSurrogate() && text[end] != QChar(0x0301));
            start = end;
        }
        QVERIFY(text.size() - std::max(start, text.lastIndexOf(u'\n') + 1) <= longest_block);
    }

    void a_rendering_of_several_blocks_reads_back_and_copies_exactly() {
        const QString input = english(300'000);
        const QString rendering = rendering_of(input);
        translate(input);
        QVERIFY(soft_break_positions(*output_text_area).size() >= 30);
        QCOMPARE(output_text_area->document()->blockCount(), int(find_soft_breaks(rendering).size()) + 1);
        QVERIFY(output_text() == rendering);

        QTest::mouseClick(copy_button, Qt::LeftButton);
        QVERIFY(clipboard_text() == rendering);
        QGuiApplication::clipboard()->clear();
        press(QKeySequence::SelectAll);
        press(QKeySequence::Copy);
        QVERIFY(clipboard_text() == rendering);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});

        // The start is shown after Translate, and Ctrl+End shows the end.
        QCOMPARE(output_text_area->cursorForPosition(QPoint(2, 2)).position(), 0);
        QTest::keyClick(output_text_area, Qt::Key_End, Qt::ControlModifier);
        const QRect viewport = output_text_area->viewport()->rect();
        QVERIFY(viewport.contains(output_text_area->cursorRect()));
        QCOMPARE(output_text_area->cursorForPosition(viewport.bottomRight() - QPoint(2, 2)).position(),
                 output_text_area->document()->characterCount() - 1);
    }

    // A short rendering is one block, as any short text is.
    void a_short_rendering_is_a_single_block() {
        translate(QStringLiteral("Hello, my friend! How are you?"));
        QCOMPARE(output_text_area->document()->blockCount(), 1);
        QCOMPARE(output_text_area->document()->toRawText(), QStringLiteral("Hail, my fellow! How art thou?"));
    }

    void edits_copies_and_return_across_a_soft_break() {
        const QString rendering = rendering_of(english(40'000));
        translate(english(40'000));
        const std::vector<int> breaks = soft_break_positions(*output_text_area);
        QVERIFY(breaks.size() >= 3);
        QString model = rendering;

        // A selection across the first soft break copies exactly its text.
        const int first = breaks[0];
        const qsizetype at = text_offset(first);
        place_cursor(first + 11, first - 10);
        press(QKeySequence::Copy);
        QCOMPARE(clipboard_text(), model.mid(at - 10, 20));

        // Typing over it replaces exactly those characters.
        type(QStringLiteral("X"));
        model.replace(at - 10, 20, QStringLiteral("X"));
        QVERIFY(output_text() == model);

        // Return at a soft break, from the end of the block before it and
        // from the start of the block after it, makes it a line break in
        // place: the text gets one "\n" and no block is added.
        const int blocks = output_text_area->document()->blockCount();
        for (const bool from_block_start : {false, true}) {
            const int soft = soft_break_positions(*output_text_area).front();
            const qsizetype offset = text_offset(soft);
            place_cursor(from_block_start ? soft + 1 : soft);
            QTest::keyClick(output_text_area, Qt::Key_Return);
            model.insert(offset, QLatin1Char('\n'));
            QVERIFY(output_text() == model);
            QCOMPARE(output_text_area->document()->blockCount(), blocks);
            QCOMPARE(output_text_area->textCursor().position(), soft + 1);
            type(QStringLiteral("Y"));
            model.insert(offset + 1, QLatin1Char('Y'));
            QVERIFY(output_text() == model);
        }

        // Backspace after a soft break joins its blocks and changes no text.
        const int soft = soft_break_positions(*output_text_area).front();
        place_cursor(soft + 1);
        QTest::keyClick(output_text_area, Qt::Key_Backspace);
        QVERIFY(output_text() == model);
        QCOMPARE(output_text_area->document()->blockCount(), blocks - 1);
    }

    // Text typed or pasted into a block emptied right after a soft break,
    // and Return typed there, are plain text and a real line break.
    void typing_and_pasting_into_an_emptied_block_data() {
        QTest::addColumn<bool>("paste");
        QTest::newRow("typed") << false;
        QTest::newRow("pasted") << true;
    }

    void typing_and_pasting_into_an_emptied_block() {
        QFETCH(bool, paste);
        translate(english(40'000));
        QString model = output_text();
        const QTextBlock second =
            output_text_area->document()->findBlock(soft_break_positions(*output_text_area)[0] + 1);
        QVERIFY(starts_after_soft_break(second));
        const qsizetype offset = text_offset(second.position());
        const int length = second.length() - 1;
        place_cursor(second.position() + length, second.position());
        QTest::keyClick(output_text_area, Qt::Key_Delete);
        model.remove(offset, length);
        QVERIFY(output_text() == model);

        if (paste) {
            QGuiApplication::clipboard()->setText(QStringLiteral("ab\ncd"));
            press(QKeySequence::Paste);
        } else {
            type(QStringLiteral("ab\ncd"));
        }
        model.insert(offset, QStringLiteral("ab\ncd"));
        QVERIFY(output_text() == model);
        type(QStringLiteral("\n"));
        model.insert(offset + 5, QLatin1Char('\n'));
        QVERIFY(output_text() == model);
    }

    // Whatever is pasted or dropped, and wherever, reads back exactly (line
    // breaks of every kind as "\n"), copies exactly, is undone and redone in
    // one step and leaves the cursor after it; a long text is held in few
    // blocks of bounded length, and fills an empty area, or replaces all of
    // it, as a new document.
    void a_paste_reads_back_exactly_in_few_blocks_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<insertion>("into");
        QString long_line_with_separators = rendering_of(english(100'000));
        for (qsizetype at = 900; at < long_line_with_separators.size(); at += 1'000)
            long_line_with_separators[at] = QChar::LineSeparator;
        const std::pair<const char*, QString> texts[] = {
            {"lines", QStringLiteral("one\ntwo\n\nthree\n")},
            {"a line break alone", QStringLiteral("\n")},
            {"breaks of every kind", QStringLiteral("a\r\nb\rc\u2029d\n\r\n")},
            {"the text's own line separators", QStringLiteral("\u2028x\u2028y\n\u2028\u2028z\u2028")},
            {"white space, accents, astral letters", QStringLiteral("\t\u00a0 \U0001F600 e\u0301\n")},
            {"many short lines", english(300'000)},
            {"one long line", rendering_of(english(300'000))},
            {"a long line with line separators", long_line_with_separators},
        };
        const std::pair<const char*, insertion> places[] = {{"pasted into an empty area", insertion::paste_into_empty},
                                                            {"pasted inside a line", insertion::paste_inside},
                                                            {"pasted over all", insertion::paste_over_all},
                                                            {"dropped into an empty area", insertion::drop_into_empty}};
        for (const auto& [text_name, text] : texts) {
            for (const auto& [place_name, into] : places)
                QTest::addRow("%s, %s", text_name, place_name) << text << into;
        }
    }

    void a_paste_reads_back_exactly_in_few_blocks() {
        QFETCH(QString, pasted);
        QFETCH(insertion, into);
        text_area* area = input_text_area;
        area->setFocus();
        const QString before = QStringLiteral("before ");
        const QString after = QStringLiteral("after");
        if (into == insertion::paste_inside || into == insertion::paste_over_all) {
            replace_text(*area, before + after);
            QTextCursor cursor = area->textCursor();
            if (into == insertion::paste_inside)
                cursor.setPosition(int(before.size()));
            else
                cursor.select(QTextCursor::Document);
            area->setTextCursor(cursor);
        }
        const QString previous = text_of(*area);
        QString expected = pasted;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'))
            .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        const qsizetype caret = into == insertion::paste_inside ? before.size() + expected.size() : expected.size();
        if (into == insertion::paste_inside) expected = before + expected + after;

        QSignalSpy replaced(area, &text_area::document_replaced);
        if (into == insertion::drop_into_empty) {
            drop(area, pasted);
        } else {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keySequence(area, QKeySequence(QKeySequence::Paste));
        }
        QVERIFY(text_of(*area) == expected);
        QCOMPARE(replaced.count(), into == insertion::paste_inside ? 0 : 1);
        QCOMPARE(text_between(*area->document(), 0, area->textCursor().position()).size(), caret);
        QTest::keySequence(area, QKeySequence(QKeySequence::SelectAll));
        QTest::keySequence(area, QKeySequence(QKeySequence::Copy));
        QVERIFY(clipboard_text() == expected);

        const QTextDocument& document = *area->document();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            QVERIFY2(block.length() <= longest_block + before.size() + after.size(),
                     qPrintable(QString::number(block.length())));
        QVERIFY(document.blockCount() <= 2 + expected.size() / (block_target / 2));

        QTest::keySequence(area, QKeySequence(QKeySequence::Undo));
        QVERIFY(text_of(*area) == previous);
        QTest::keySequence(area, QKeySequence(QKeySequence::Redo));
        QVERIFY(text_of(*area) == expected);
    }

    // Line breaks inside a block, made by the user (Shift+Return) or by a
    // paste, look as the same lines typed with Return.
    void pasted_lines_look_as_typed_lines() {
        const QString lines = QStringLiteral("Hail, my fellow!\nHow art thou?\n\nThou art welcome.\n");
        input_text_area->setPlainText(lines);
        QGuiApplication::clipboard()->setText(lines);
        press(QKeySequence::Paste);
        QCOMPARE(output_text(), lines);
        QVERIFY(output_text_area->document()->blockCount() < input_text_area->document()->blockCount());
        clear_button->setFocus();
        QCOMPARE(output_text_area->viewport()->grab().toImage(), input_text_area->viewport()->grab().toImage());

        replace_text(*output_text_area, QString());
        output_text_area->setFocus();
        QTest::keyClicks(output_text_area, QStringLiteral("Hail"));
        QTest::keyClick(output_text_area, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(output_text_area, QStringLiteral("thou"));
        QCOMPARE(output_text(), QStringLiteral("Hail\nthou"));
        press(QKeySequence::SelectAll);
        press(QKeySequence::Copy);
        QCOMPARE(clipboard_text(), QStringLiteral("Hail\nthou"));
    }

    // A triple click selects the line of the text under it, with its line
    // break: one of many short lines in a block, or a long line across its
    // soft breaks, whole.
    // Shift+F10 opens the focused area's context menu, as the Menu key does,
    // at the cursor; Escape closes it.
    void shift_f10_opens_the_context_menu_data() { add_area_rows(); }

    void shift_f10_opens_the_context_menu() {
        QFETCH(bool, input);
        text_area* area = input ? input_text_area : output_text_area;
        area->setFocus();
        QTest::keyClicks(area, QStringLiteral("Hail"));
        QTest::keyClick(area, Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("edit-undo"))->isEnabled());
        const QPoint caret = area->viewport()->mapToGlobal(area->cursorRect().center());
        QVERIFY2((menu->geometry().topLeft() - caret).manhattanLength() < 20, "the menu opens away from the cursor");
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(text_of(*area), QStringLiteral("Hail"));
    }

    void a_triple_click_selects_a_line_of_the_text_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("typed");
        const QString long_line = rendering_of(english(40'000));
        QTest::newRow("one of many short lines")
            << QStringLiteral("one\ntwo two\nthree\n") << QStringLiteral("two two\n") << false;
        QTest::newRow("the last line") << QStringLiteral("one\ntwo") << QStringLiteral("two") << false;
        QTest::newRow("a long line across its soft breaks")
            << QStringLiteral("short\n") + long_line + QStringLiteral("\nafter") << long_line + QLatin1Char('\n')
            << false;
        QTest::newRow("a line holding its own line separator")
            << QStringLiteral("a\nb\u2028c\nd") << QStringLiteral("b\u2028c\n") << false;
        QTest::newRow("lines typed with Return")
            << QStringLiteral("one\ntwo two\nthree") << QStringLiteral("two two\n") << true;
    }

    void a_triple_click_selects_a_line_of_the_text() {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QFETCH(bool, typed);
        if (typed) {
            output_text_area->setPlainText(text);
        } else {
            QGuiApplication::clipboard()->setText(text);
            press(QKeySequence::Paste);
        }
        QVERIFY(output_text() == text);
        // Into the middle of the line, where it is drawn.
        const qsizetype offset = text.indexOf(line) + line.size() / 2;
        int position = 0;
        while (text_offset(position) < offset) ++position;
        place_cursor(position);
        const QPoint at = output_text_area->cursorRect().center();
        QTest::mouseDClick(output_text_area->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(output_text_area->viewport(), Qt::LeftButton, {}, at);
        const QTextCursor selection = output_text_area->textCursor();
        QVERIFY(text_between(*output_text_area->document(), selection.selectionStart(), selection.selectionEnd()) ==
                line);
    }

    // Translate is one step of its own, and so is Clear: the user's edits
    // after either are undone one at a time, then the action itself. The
    // keys, the context menu and the area's own undo() and redo(), called as
    // an Edit menu or a toolbar would call them, take the very same steps.
    void undo_and_redo_after_translate_and_clear_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<way>("by");
        for (const auto& [size, input] :
             {std::pair("short", QStringLiteral("Hello, my friend!")), std::pair("several blocks", english(100'000))}) {
            for (const auto& [name, by] : {std::pair("keys", way::keys), std::pair("context menu", way::context_menu),
                                           std::pair("undo() and redo()", way::area_slots)})
                QTest::addRow("%s, %s", size, name) << input << by;
        }
    }

    void undo_and_redo_after_translate_and_clear() {
        QFETCH(QString, input);
        QFETCH(way, by);
        const auto undo = [by](text_area* area = output_text_area) { return step(by, area, QKeySequence::Undo); };
        const auto redo = [by](text_area* area = output_text_area) { return step(by, area, QKeySequence::Redo); };
        type(QStringLiteral("mine"));
        const QString rendering = rendering_of(input);
        translate(input);
        QVERIFY(output_text() == rendering);
        QTest::keyClick(output_text_area, Qt::Key_End, Qt::ControlModifier);
        type(QStringLiteral("!"));
        QVERIFY(output_text() == rendering + QLatin1Char('!'));

        QVERIFY(undo());
        QVERIFY(output_text() == rendering);
        QVERIFY(undo());
        QCOMPARE(output_text(), QStringLiteral("mine"));
        QVERIFY(redo());
        QVERIFY(output_text() == rendering);
        QVERIFY(redo());
        QVERIFY(output_text() == rendering + QLatin1Char('!'));

        QTest::mouseClick(clear_button, Qt::LeftButton);
        QCOMPARE(output_text(), QString());
        type(QStringLiteral("x"));
        QVERIFY(undo());
        QCOMPARE(output_text(), QString());
        QVERIFY(undo());
        QVERIFY(output_text() == rendering + QLatin1Char('!'));
        // The input area's Clear is undone there too.
        QVERIFY(undo(input_text_area));
        QVERIFY(text_of(*input_text_area) == input);

        // A new edit after an undo ends what redo can bring back.
        QVERIFY(undo());
        QVERIFY(output_text() == rendering);
        type(QStringLiteral("?"));
        const bool offered = redo();
        QVERIFY(!(offered && by == way::context_menu));
        QVERIFY(output_text() == rendering + QLatin1Char('?'));
    }

    // Undo and Redo are offered, by the context menu and by the signals the
    // area sends, exactly when there is a step to take: in a new window and
    // after every step. Undo with nothing left to undo changes nothing, so
    // the first Redo after it takes the next step.
    void undo_and_redo_are_offered_exactly_when_there_is_a_step_data() { add_area_rows(); }

    void undo_and_redo_are_offered_exactly_when_there_is_a_step() {
        QFETCH(bool, input);
        text_area* area = input ? input_text_area : output_text_area;
        area->setFocus();
        QSignalSpy undo_told(area, &text_area::undoAvailable);
        QSignalSpy redo_told(area, &text_area::redoAvailable);
        // What the area last said, and what a new area has to say.
        const auto last = [](const QSignalSpy& told) { return !told.isEmpty() && told.last().first().toBool(); };
        // Whether the menu and the signals agree on `undo` and `redo`.
        const auto offers = [&](bool undo, bool redo) {
            return offered_in_context_menu(area, "edit-undo") == undo && last(undo_told) == undo &&
                   offered_in_context_menu(area, "edit-redo") == redo && last(redo_told) == redo;
        };
        QVERIFY(offers(false, false));
        for (const auto key : {QKeySequence::Undo, QKeySequence::Redo}) {
            QTest::keySequence(area, QKeySequence(key));
            QCOMPARE(text_of(*area), QString());
            QVERIFY(offers(false, false));
        }

        // Three steps: typing, a replacement of the whole, typing.
        QTest::keyClicks(area, QStringLiteral("mine"));
        QVERIFY(offers(true, false));
        replace_text(*area, QStringLiteral("Hail"));
        QVERIFY(offers(true, false));
        QTest::keyClicks(area, QStringLiteral("!"));
        QVERIFY(offers(true, false));
        const QStringList texts{QString(), QStringLiteral("mine"), QStringLiteral("Hail"), QStringLiteral("Hail!")};
        for (qsizetype step = texts.size() - 2; step >= 0; --step) {
            QTest::keySequence(area, QKeySequence(QKeySequence::Undo));
            QCOMPARE(text_of(*area), texts[step]);
            QVERIFY(offers(step > 0, true));
        }
        for (int extra = 0; extra < 3; ++extra) {
            QTest::keySequence(area, QKeySequence(QKeySequence::Undo));
            QCOMPARE(text_of(*area), QString());
            QVERIFY(offers(false, true));
        }
        for (qsizetype step = 1; step < texts.size(); ++step) {
            QTest::keySequence(area, QKeySequence(QKeySequence::Redo));
            QCOMPARE(text_of(*area), texts[step]);
            QVERIFY(offers(true, step + 1 < texts.size()));
        }
    }

    // Each time the area shows another document, it says so once, with the
    // document before still there to read, and only then: not for an edit
    // within a document.
    void document_replaced_tells_each_new_document() {
        struct seen {
            QString before;
            QString now;
        };
        std::vector<seen> told;
        connect(output_text_area, &text_area::document_replaced, this, [&told](QTextDocument* before) {
            told.push_back({text_between(*before, 0, before->characterCount() - 1), output_text()});
        });
        const auto told_once = [&told](const QString& before, const QString& now) {
            const bool once = told.size() == 1 && told[0].before == before && told[0].now == now;
            told.clear();
            return once;
        };
        type(QStringLiteral("mine"));
        QVERIFY(told.empty());
        translate(QStringLiteral("Hello, my friend!"));
        QVERIFY(told_once(QStringLiteral("mine"), QStringLiteral("Hail, my fellow!")));
        type(QStringLiteral("!"));
        press(QKeySequence::Undo);
        QVERIFY(told.empty());
        press(QKeySequence::Undo);
        QVERIFY(told_once(QStringLiteral("Hail, my fellow!"), QStringLiteral("mine")));
        press(QKeySequence::Redo);
        QVERIFY(told_once(QStringLiteral("mine"), QStringLiteral("Hail, my fellow!")));
        QTest::mouseClick(clear_button, Qt::LeftButton);
        QVERIFY(told_once(QStringLiteral("Hail, my fellow!"), QString()));
        // A second Clear has nothing to replace.
        QTest::mouseClick(clear_button, Qt::LeftButton);
        QVERIFY(told.empty());
    }

    // Each rendering is shown in a document of its own, drawn exactly as
    // the same text typed into the input area, which keeps its first one.
    void a_rendering_looks_as_the_same_text_typed() {
        const QString text = QStringLiteral("Hail, my fellow! How art thou? Thou art welcome.");
        translate(QStringLiteral("Hello, my friend! How are you? You're welcome."));
        QCOMPARE(output_text(), text);
        input_text_area->setPlainText(text);
        clear_button->setFocus();
        QCOMPARE(output_text_area->viewport()->grab().toImage(), input_text_area->viewport()->grab().toImage());
    }

    void clear_and_translate_again_over_a_large_rendering() {
        const QString first = english(2'000'000, 1);
        const QString second = english(1'500'000, 2);
        translate(first);
        QVERIFY(output_text() == rendering_of(first));
        translate(second);
        QVERIFY(output_text() == rendering_of(second));
        QCOMPARE(output_text_area->document()->blockCount(), int(find_soft_breaks(rendering_of(second)).size()) + 1);
        QTest::mouseClick(clear_button, Qt::LeftButton);
        QCOMPARE(output_text(), QString());
        QCOMPARE(text_of(*input_text_area), QString());
        QCOMPARE(output_text_area->document()->blockCount(), 1);
        translate(first);
        QVERIFY(output_text() == rendering_of(first));
        QCOMPARE(output_text_area->verticalScrollBar()->value(), 0);
        press(QKeySequence::Undo);
        QCOMPARE(output_text(), QString());
        press(QKeySequence::Undo);
        QVERIFY(output_text() == rendering_of(second));
    }

    // Random edits through the keyboard and the clipboard, many of them at
    // soft breaks or at line breaks inside a block, against a plain string
    // that gets the same edits; then every step is undone and redone, and
    // each undo must land on a text the model went through, in order.
    void random_edits_match_a_plain_string_model_data() {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("a rendering cut at soft breaks") << false;
        QTest::newRow("pasted lines sharing blocks") << true;
    }

    void random_edits_match_a_plain_string_model() {
        QFETCH(bool, pasted);
        const QString input = english(60'000, 7);
        QString model;
        if (pasted) {
            QGuiApplication::clipboard()->setText(input);
            press(QKeySequence::Paste);
            model = input;
        } else {
            translate(input);
            model = rendering_of(input);
        }
        QVERIFY(output_text() == model);
        QVERIFY(break_positions(*output_text_area).size() >= 5);
        std::vector<QString> history{QString(), model};
        QRandomGenerator random(2024);
        // Text to type or paste; pasted text may hold line separators of its own.
        const auto some_text = [&](bool to_paste) {
            static const QString characters = QStringLiteral("abcxyz .!?\n\u2028");
            QString text;
            for (int i = 1 + random.bounded(8); i > 0; --i)
                text += characters[random.bounded(characters.size() - (to_paste ? 0 : 1))];
            return text;
        };
        // A document position, often at or beside a break.
        const auto some_position = [&] {
            const std::vector<int> breaks = break_positions(*output_text_area);
            const int end = output_text_area->document()->characterCount() - 1;
            if (!breaks.empty() && random.bounded(2) == 0)
                return std::clamp(breaks[random.bounded(int(breaks.size()))] + random.bounded(-2, 4), 0, end);
            return random.bounded(end + 1);
        };
        const auto some_position_near = [&](int position) {
            return std::clamp(position + random.bounded(-30, 30), 0,
                              output_text_area->document()->characterCount() - 1);
        };

        for (int step = 0; step < 300; ++step) {
            const int position = some_position();
            const qsizetype offset = text_offset(position);
            switch (random.bounded(6)) {
                case 0: {  // type, each key press a state an undo may go back to
                    const QString text = some_text(false);
                    place_cursor(position);
                    for (qsizetype i = 0; i < text.size(); ++i) {
                        type(text.sliced(i, 1));
                        model.insert(offset + i, text[i]);
                        history.push_back(model);
                    }
                    break;
                }
                case 1: {  // Delete, on a selection or on the next character
                    const int other = random.bounded(3) == 0 ? position : some_position_near(position);
                    const qsizetype other_offset = text_offset(other);
                    place_cursor(other, position);
                    const QTextCursor cursor = output_text_area->textCursor();
                    const bool before_soft = cursor.atBlockEnd() && starts_after_soft_break(cursor.block().next());
                    QTest::keyClick(output_text_area, Qt::Key_Delete);
                    if (other != position)
                        model.remove(std::min(offset, other_offset), std::abs(other_offset - offset));
                    else if (!before_soft)
                        model.remove(offset, 1);
                    break;
                }
                case 2: {  // Backspace
                    place_cursor(position);
                    const bool after_soft = output_text_area->textCursor().atBlockStart() &&
                                            starts_after_soft_break(output_text_area->textCursor().block());
                    QTest::keyClick(output_text_area, Qt::Key_Backspace);
                    if (!after_soft && offset > 0) model.remove(offset - 1, 1);
                    break;
                }
                case 3: {  // Return
                    place_cursor(position);
                    QTest::keyClick(output_text_area, Qt::Key_Return);
                    model.insert(offset, QLatin1Char('\n'));
                    break;
                }
                case 4: {  // paste over a selection
                    const QString text = some_text(true);
                    const int other = some_position_near(position);
                    const qsizetype other_offset = text_offset(other);
                    place_cursor(other, position);
                    QGuiApplication::clipboard()->setText(text);
                    press(QKeySequence::Paste);
                    model.replace(std::min(offset, other_offset), std::abs(other_offset - offset), text);
                    break;
                }
                default: {  // copy a selection
                    const int other = some_position_near(position);
                    const qsizetype other_offset = text_offset(other);
                    place_cursor(other, position);
                    if (other != position) {
                        press(QKeySequence::Copy);
                        QCOMPARE(clipboard_text(),
                                 model.mid(std::min(offset, other_offset), std::abs(other_offset - offset)));
                    }
                    break;
                }
            }
            QVERIFY2(output_text() == model, qPrintable(QStringLiteral("step %1").arg(step)));
            if (history.back() != model) history.push_back(model);
        }

        // One past the last text an undo has landed on. No edit took more
        // than one undo step, so as many presses as edits undo them all.
        auto seen = history.size();
        for (std::size_t press_count = 0; press_count < history.size(); ++press_count) {
            press(QKeySequence::Undo);
            const QString text = output_text();
            while (seen > 0 && history[seen - 1] != text) --seen;
            QVERIFY2(seen > 0, "an undo gave a text that the edits did not go through, in that order");
        }
        QCOMPARE(output_text(), QString());
        for (std::size_t press_count = 0; press_count < history.size(); ++press_count) press(QKeySequence::Redo);
        QVERIFY(output_text() == model);
    }
};

QTEST_MAIN(text_area_test)
#include "text_area_test.moc"
