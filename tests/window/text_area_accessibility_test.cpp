// What a screen reader gets from a text area that holds long lines in blocks,
// on the real widgets on the offscreen platform: offsets that count the text
// without its soft breaks, through every kind of edit; the text, lines,
// sentences and paragraphs at soft breaks; and the focus.

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <QRandomGenerator>

#include <memory>
#include <utility>
#include <vector>

#include "window/document_swap.h"
#include "window/text_area.h"
#include "window/inserted_ranges.h"
#include "window/text_area_accessibility.h"
#include "window/text_offsets.h"
#include "tests/window/long_line.h"

using namespace quillthorn;

namespace {

// The plain definition the index is checked against: a position's offset is
// the position less the soft breaks before it, each counted by walking the
// blocks.
int plain_offset_at(const QTextDocument& document, int position) {
    int soft = 0;
    for (QTextBlock block = document.begin().next(); block.isValid() && block.position() <= position;
         block = block.next()) {
        if (starts_after_soft_break(block)) ++soft;
    }
    return position - soft;
}

}  // namespace

class text_area_accessibility_test : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    text_area* area = nullptr;

    QAccessibleTextInterface* accessible_text() const {
        return QAccessible::queryAccessibleInterface(area)->textInterface();
    }

    // Puts the area's caret at the start of block `number`, plus `extra`.
    void caret_at_block(int number, int extra = 0) {
        QTextCursor cursor(area->document());
        cursor.setPosition(area->document()->findBlockByNumber(number).position() + extra);
        area->setTextCursor(cursor);
    }

private Q_SLOTS:
    void initTestCase() { install_text_area_accessibility(); }

    void init() {
        window = std::make_unique<QWidget>();
        area = new text_area(window.get());
        area->resize(400, 300);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        area->setFocus();
        QVERIFY(QAccessible::queryAccessibleInterface(area)->textInterface() != nullptr);
    }

    void cleanup() { window.reset(); }

    // The index follows every kind of edit and agrees with the plain
    // definition at every position, and back.
    void offsets_follow_every_edit_data() {
        QTest::addColumn<int>("edit");
        QTest::newRow("typing at the start of a block after a soft break") << 0;
        QTest::newRow("Backspace there, joining two blocks") << 1;
        QTest::newRow("Return at a soft break, making it a line break") << 2;
        QTest::newRow("a long paste in the middle, making new soft breaks") << 3;
        QTest::newRow("deleting a selection across soft breaks") << 4;
        QTest::newRow("undo of that deletion") << 5;
    }

    void offsets_follow_every_edit() {
        QFETCH(int, edit);
        replace_text(*area, long_line(40000) + QStringLiteral("\nshort\n") + long_line(20000));
        QTextDocument& document = *area->document();
        soft_break_index index(document);
        connect(&document, &QTextDocument::contentsChange, this,
                [&](int from, int, int added) { index.update(from, added); });
        QVERIFY(index.soft_break_count() >= 10);
        switch (edit) {
            case 0:
                caret_at_block(3);
                QTest::keyClicks(area, QStringLiteral("thee "));
                break;
            case 1:
                caret_at_block(3);
                QTest::keyClick(area, Qt::Key_Backspace);
                break;
            case 2:
                caret_at_block(2);
                QTest::keyClick(area, Qt::Key_Return);
                break;
            case 3:
                caret_at_block(4, 10);
                QGuiApplication::clipboard()->setText(long_line(30000));
                area->paste();
                break;
            case 4:
            case 5: {
                QTextCursor cursor(&document);
                cursor.setPosition(document.findBlockByNumber(2).position() + 5);
                cursor.setPosition(document.findBlockByNumber(7).position() + 5, QTextCursor::KeepAnchor);
                area->setTextCursor(cursor);
                QTest::keyClick(area, Qt::Key_Delete);
                if (edit == 5) QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
                break;
            }
        }
        QCOMPARE(index.text_length(), text_of(*area).size());
        for (int position = 0; position < document.characterCount(); ++position) {
            const int offset = plain_offset_at(document, position);
            QCOMPARE(index.offset_at(position), offset);
            // Back to a position at that offset: this one, or across its
            // soft break.
            const int back = index.position_at(offset);
            QVERIFY2(back == position || plain_offset_at(document, back) == offset,
                     qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(position).arg(offset).arg(back)));
        }
    }

    // Through the interface: the text is text_of's, the caret and the
    // selection speak its offsets, and lines, sentences, words and
    // paragraphs at a soft break are where the text has them.
    void the_text_and_its_parts_at_soft_breaks_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("sentences") << long_line(30000);
        QTest::newRow("no sentence ends") << QStringLiteral("thou art ").repeated(3000);
        QTest::newRow("no spaces") << QStringLiteral("thou").repeated(6000);
    }

    void the_text_and_its_parts_at_soft_breaks() {
        QFETCH(QString, line);
        const QString text = QStringLiteral("First line.\n") + line + QStringLiteral("\nLast line.");
        replace_text(*area, text);
        QAccessibleTextInterface* accessible = accessible_text();
        QCOMPARE(accessible->characterCount(), text.size());
        QCOMPARE(accessible->text(0, accessible->characterCount()), text);

        const QTextBlock after_break = area->document()->findBlockByNumber(2);
        QVERIFY(starts_after_soft_break(after_break));
        const int offset = after_break.position() - 1;  // one soft break before it
        QCOMPARE(text.mid(offset - 4, 8), accessible->text(offset - 4, offset + 4));

        accessible->setCursorPosition(offset);
        QCOMPARE(area->textCursor().position(), after_break.position());
        QCOMPARE(accessible->cursorPosition(), offset);
        accessible->setSelection(0, offset - 3, offset + 3);
        QCOMPARE(
            text_between(*area->document(), area->textCursor().selectionStart(), area->textCursor().selectionEnd()),
            text.mid(offset - 3, 6));
        int start = -1;
        int end = -1;
        accessible->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(offset - 3, offset + 3));

        // A line as drawn starts at the soft break.
        QString got = accessible->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(start, offset);
        QCOMPARE(got, text.mid(start, end - start));
        QVERIFY(!got.contains(QLatin1Char('\n')));
        // The paragraph is the whole long line.
        got = accessible->textAtOffset(offset, QAccessible::ParagraphBoundary, &start, &end);
        QCOMPARE(got, line);
        // Sentences and words as the whole text has them, across the break.
        for (const auto& [type, kind] : {std::pair(QAccessible::SentenceBoundary, QTextBoundaryFinder::Sentence),
                                         std::pair(QAccessible::WordBoundary, QTextBoundaryFinder::Word)}) {
            for (const int at : {offset - 1, offset, offset + 1}) {
                got = accessible->textAtOffset(at, type, &start, &end);
                QCOMPARE(got, text.mid(start, end - start));
                QVERIFY2(start <= at && at < end,
                         qPrintable(QStringLiteral("%1..%2 at %3").arg(start).arg(end).arg(at)));
                // Both ends are where the whole text has a boundary; a
                // sentence has none between them.
                QTextBoundaryFinder finder(kind, text);
                finder.setPosition(end);
                QVERIFY(finder.isAtBoundary());
                finder.setPosition(start);
                QVERIFY(finder.isAtBoundary());
                if (type == QAccessible::SentenceBoundary) QCOMPARE(finder.toNextBoundary(), end);
            }
        }
        got = accessible->textBeforeOffset(offset, QAccessible::CharBoundary, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(offset - 1, offset));
        got = accessible->textAfterOffset(offset, QAccessible::CharBoundary, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(offset + 1, offset + 2));
    }

    // The viewport, which the area's focus covers, claims no focus of its
    // own.
    void only_the_area_claims_the_focus() {
        QVERIFY(area->hasFocus());
        QVERIFY(QAccessible::queryAccessibleInterface(area)->state().focused);
        const QAccessibleInterface* viewport = QAccessible::queryAccessibleInterface(area->viewport());
        QVERIFY(!viewport->state().focused);
        QVERIFY(!viewport->state().focusable);
    }

    // Where edits inserted text, against a plain model: each position of the
    // document marked as inserted or not, through random edits.
    void inserted_ranges_follow_every_edit() {
        QRandomGenerator random(7);
        std::vector<bool> marked(200, false);
        inserted_ranges inserted;
        for (int edit = 0; edit < 2000; ++edit) {
            const int from = int(random.bounded(quint32(marked.size() + 1)));
            const int removed = int(random.bounded(quint32(std::min<std::size_t>(marked.size() - from, 12) + 1)));
            const int added = edit % 7 == 0 ? 0 : int(random.bounded(9));
            marked.erase(marked.begin() + from, marked.begin() + from + removed);
            marked.insert(marked.begin() + from, added, true);
            inserted.edited(from, removed, added);
            std::vector<std::pair<int, int>> runs;
            for (int at = 0; at < int(marked.size()); ++at) {
                if (!marked[at]) continue;
                if (!runs.empty() && runs.back().second == at)
                    ++runs.back().second;
                else
                    runs.emplace_back(at, at + 1);
            }
            QVERIFY2(inserted.ranges() == runs, qPrintable(QString::number(edit)));
        }
    }

    // Short lines put in together share a block; a paragraph is still one
    // line of the text.
    void a_paragraph_is_one_line_of_lines_sharing_a_block() {
        replace_text(*area, QStringLiteral("one\ntwo two\nthree"));
        QCOMPARE(area->document()->blockCount(), 1);
        int start = -1;
        int end = -1;
        QCOMPARE(accessible_text()->textAtOffset(5, QAccessible::ParagraphBoundary, &start, &end),
                 QStringLiteral("two two"));
        QCOMPARE(std::pair(start, end), std::pair(4, 11));
    }
};

QTEST_MAIN(text_area_accessibility_test)
#include "text_area_accessibility_test.moc"
