// The desktop window driven as a user drives it: clicks on the real buttons
// and keys typed into the real text areas, on the offscreen platform.

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "engine/translate.h"
#include "window/main_window.h"

using namespace quillthorn;

namespace {

const QString sentinel = QStringLiteral("on the clipboard before");

// What a modal box showed, read while it was open.
struct box_seen {
    bool shown = false;
    bool modal = false;
    bool parented_to_root = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standard_buttons;
    qsizetype button_count = 0;
};

// Clicks `button` and, if that opens a modal message box, reads it and
// dismisses it with a click on its first button, as a user would.
box_seen click_and_answer_box(QPushButton* button)
{
    box_seen seen;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        watcher.stop();
        seen.shown = true;
        seen.modal = box->isModal();
        seen.parented_to_root = box->parentWidget() == root;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.standard_buttons = box->standardButtons();
        const auto buttons = box->buttons();
        seen.button_count = buttons.size();
        if (buttons.isEmpty())
            box->reject();
        else
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
    });
    watcher.start();
    QTest::mouseClick(button, Qt::LeftButton);
    watcher.stop();
    return seen;
}

// Checks that the box was one of ours: modal, on the main window, with the
// given title, message and icon, and one OK button. Callers return early when
// QTest::currentTestFailed().
void check_box(const box_seen& box, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    QVERIFY(box.shown);
    QVERIFY(box.modal);
    QVERIFY(box.parented_to_root);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.standard_buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.button_count, 1);
}

// Types `text` at the end of `area`, one key press per character, after a
// click into the area; a line break is the Return key.
void type_into(QPlainTextEdit* area, const QString& text)
{
    QTest::mouseClick(area->viewport(), Qt::LeftButton);
    QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
    for (const QChar character : text) {
        if (character == QLatin1Char('\n'))
            QTest::keyClick(area, Qt::Key_Return);
        else if (character.unicode() < 0x80)
            QTest::keyClick(area, static_cast<char>(character.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, area, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

QString clipboard_text()
{
    return QGuiApplication::clipboard()->text();
}

QString output_text()
{
    return text_of(*output_text_area);
}

}  // namespace

class window_test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        build_main_window();
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root));
    }

    void cleanupTestCase() { destroy_main_window(); }

    void init()
    {
        root->resize(700, 600);
        input_text_area->setPlainText(QString());
        output_text_area->setPlainText(QString());
        QGuiApplication::clipboard()->setText(sentinel);
    }

    void window_has_title_size_background_and_icon()
    {
        QCOMPARE(root->windowTitle(), QStringLiteral("Quillthorn | Velmorrow Productions, Oskavel LLC"));
        QCOMPARE(root->size(), QSize(700, 600));
        QCOMPARE(root->minimumSize(), QSize(0, 0));
        QCOMPARE(root->palette().color(QPalette::Window), QColor(QStringLiteral("#f0f0f0")));
        QCOMPARE(root->grab().toImage().pixelColor(2, 2), QColor(QStringLiteral("#f0f0f0")));
        QVERIFY(!root->windowIcon().isNull());
        QVERIFY(!root->windowIcon().pixmap(64, 64).isNull());
    }

    void widgets_have_their_text_fonts_and_colours()
    {
        struct label_case {
            QLabel* label;
            QString text;
        };
        for (const auto& [label, text] : std::vector<label_case>{
                 {input_label, QStringLiteral("Enter English text:")},
                 {output_label, QStringLiteral("Early Modern English text:")}}) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->font().family(), QStringLiteral("Arial"));
            QCOMPARE(label->font().pointSize(), 14);
            QVERIFY(label->font().bold());
            QCOMPARE(label->grab().toImage().pixelColor(0, 0), QColor(QStringLiteral("#f0f0f0")));
        }
        for (QPlainTextEdit* area : {input_text_area, output_text_area}) {
            QCOMPARE(area->font().family(), QStringLiteral("Arial"));
            QCOMPARE(area->font().pointSize(), 12);
            QVERIFY(!area->font().bold());
            QVERIFY(!area->isReadOnly());
        }
        struct button_case {
            QPushButton* button;
            QString text;
            QColor background;
        };
        for (const auto& [button, text, background] : std::vector<button_case>{
                 {translate_button, QStringLiteral("Translate"), QColor(QStringLiteral("#4CAF50"))},
                 {clear_button, QStringLiteral("Clear"), QColor(QStringLiteral("#FF5722"))},
                 {copy_button, QStringLiteral("Copy to Clipboard"), QColor(QStringLiteral("#2196F3"))}}) {
            QCOMPARE(button->text(), text);
            QCOMPARE(button->font().family(), QStringLiteral("Arial"));
            QCOMPARE(button->font().pointSize(), 12);
            QVERIFY(button->font().bold());
            const QImage image = button->grab().toImage();
            // Inside the padding, left of the text, and the text itself.
            QCOMPARE(image.pixelColor(6, image.height() / 2), background);
            bool has_white = false;
            for (int x = 0; x < image.width() && !has_white; ++x)
                has_white = image.pixelColor(x, image.height() / 2) == QColor(Qt::white);
            QVERIFY2(has_white, qPrintable(text));
            // The text, 10 px of padding left and right and 5 px above and
            // below, and a 2 px border.
            const QFontMetrics metrics(button->font());
            const QSize text_size = metrics.size(Qt::TextShowMnemonic, text);
            QCOMPARE(button->width(), text_size.width() + 2 * 10 + 2 * 2);
            QCOMPARE(button->height(), text_size.height() + 2 * 5 + 2 * 2);
        }
    }

    void text_areas_are_sixty_characters_by_ten_lines_with_wrap_and_scroll_bar()
    {
        for (QPlainTextEdit* area : {input_text_area, output_text_area}) {
            const QFontMetrics metrics(area->font());
            const int margin = qCeil(area->document()->documentMargin());
            QCOMPARE(area->viewport()->width() - 2 * margin, 60 * metrics.horizontalAdvance(QLatin1Char('0')));
            QCOMPARE(area->viewport()->height() - 2 * margin, 10 * metrics.lineSpacing());
            QCOMPARE(area->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(area->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
            QVERIFY(area->verticalScrollBar()->isVisible());
            QVERIFY(area->verticalScrollBar()->mapTo(area, QPoint(0, 0)).x() > area->viewport()->geometry().right());
            QVERIFY(!area->horizontalScrollBar()->isVisible());
        }
    }

    // One centred column at the top, in creation order, each widget with its
    // margin above and below; resizing moves nothing but the column's centre.
    void column_is_centred_at_the_top_and_nothing_stretches()
    {
        struct placed {
            QWidget* widget;
            int margin;
        };
        const std::vector<placed> column{{input_label, 5},    {input_text_area, 10}, {translate_button, 5},
                                         {output_label, 5},   {output_text_area, 10}, {clear_button, 5},
                                         {copy_button, 5}};
        std::vector<QSize> natural_sizes;
        for (const auto& [widget, margin] : column)
            natural_sizes.push_back(widget->size());
        for (const QSize window_size : {QSize(700, 600), QSize(1000, 900), QSize(600, 650), QSize(700, 600)}) {
            root->resize(window_size);
            QTRY_COMPARE(root->size(), window_size);
            int bottom_margin_of_previous = 0;
            int previous_bottom = 0;
            for (std::size_t i = 0; i < column.size(); ++i) {
                const auto& [widget, margin] = column[i];
                const QRect geometry = widget->geometry();
                QCOMPARE(geometry.size(), natural_sizes[i]);
                QCOMPARE(geometry.top(), previous_bottom + bottom_margin_of_previous + margin);
                QVERIFY(qAbs(geometry.center().x() * 2 + 1 - window_size.width()) <= 1);
                previous_bottom = geometry.top() + geometry.height();
                bottom_margin_of_previous = margin;
            }
        }
    }

    void white_space_input_warns_and_leaves_the_output_alone()
    {
        type_into(output_text_area, QStringLiteral("kept as it is"));
        type_into(input_text_area, QStringLiteral("  \n\t \u3000\u00a0\n  "));
        const box_seen box = click_and_answer_box(translate_button);
        check_box(box, QStringLiteral("Input Error"), QStringLiteral("Please enter text to translate."), QMessageBox::Warning);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(output_text(), QStringLiteral("kept as it is"));
    }

    void input_of_only_hyphens_empties_the_output_without_a_warning()
    {
        type_into(output_text_area, QStringLiteral("an earlier rendering"));
        type_into(input_text_area, QStringLiteral("--- - --"));
        const box_seen box = click_and_answer_box(translate_button);
        QVERIFY(!box.shown);
        QCOMPARE(output_text(), QString());
    }

    void the_greeting_is_rendered_once_however_often_translate_is_pressed()
    {
        const QString input = QStringLiteral("  Hello, my friend!\nHow are you?\n\n");
        type_into(input_text_area, input);
        for (int press = 0; press < 2; ++press) {
            QVERIFY(!click_and_answer_box(translate_button).shown);
            QCOMPARE(output_text(), QStringLiteral("Hail, my fellow! How art thou?"));
            QCOMPARE(text_of(*input_text_area), input);
        }
        QVERIFY(!click_and_answer_box(copy_button).shown);
        QCOMPARE(clipboard_text(), QStringLiteral("Hail, my fellow! How art thou?"));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->formats(), QStringList{QStringLiteral("text/plain")});
    }

    void translation_replaces_an_edited_output_and_can_be_undone()
    {
        type_into(output_text_area, QStringLiteral("my own words"));
        type_into(input_text_area, QStringLiteral("young"));
        QTest::mouseClick(translate_button, Qt::LeftButton);
        QCOMPARE(output_text(), QStringLiteral("thoung"));
        QTest::keyClick(output_text_area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(output_text(), QStringLiteral("my own words"));
    }

    void copy_with_nothing_to_copy_shows_info_and_keeps_the_clipboard()
    {
        struct copy_case {
            const char* name;
            QString output;
        };
        for (const auto& [name, output] : std::vector<copy_case>{
                 {"before any translation", QString()},
                 {"white space only", QStringLiteral(" \n\t\u2003 \n")}}) {
            output_text_area->setPlainText(QString());
            type_into(output_text_area, output);
            const box_seen box = click_and_answer_box(copy_button);
            QVERIFY2(box.shown, name);
            check_box(box, QStringLiteral("Info"), QStringLiteral("Nothing to copy."), QMessageBox::Information);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(clipboard_text(), sentinel);
        }
    }

    void copy_after_clear_shows_info_and_keeps_the_clipboard()
    {
        type_into(input_text_area, QStringLiteral("Hello"));
        QTest::mouseClick(translate_button, Qt::LeftButton);
        QCOMPARE(output_text(), QStringLiteral("Hail"));
        QVERIFY(!click_and_answer_box(clear_button).shown);
        QCOMPARE(text_of(*input_text_area), QString());
        QCOMPARE(output_text(), QString());
        const box_seen box = click_and_answer_box(copy_button);
        QVERIFY(box.shown);
        QCOMPARE(box.title, QStringLiteral("Info"));
        QCOMPARE(clipboard_text(), sentinel);
    }

    void clear_on_empty_areas_shows_nothing()
    {
        QVERIFY(!click_and_answer_box(clear_button).shown);
        QCOMPARE(text_of(*input_text_area), QString());
        QCOMPARE(output_text(), QString());
        QCOMPARE(clipboard_text(), sentinel);
    }

    void copy_takes_the_edited_output_trimmed_and_keeps_every_inner_character()
    {
        type_into(input_text_area, QStringLiteral("Hello, my friend!"));
        QTest::mouseClick(translate_button, Qt::LeftButton);
        type_into(output_text_area, QStringLiteral(" Well\u00a0met,\n\tgood\u2003sir.  \n\u3000"));
        QVERIFY(!click_and_answer_box(copy_button).shown);
        QCOMPARE(clipboard_text(), QStringLiteral("Hail, my fellow! Well\u00a0met,\n\tgood\u2003sir."));
    }

    void trimming_removes_exactly_unicode_white_space()
    {
        const QString white_space = QStringLiteral(
            "\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a"
            "\u2028\u2029\u202f\u205f\u3000");
        QCOMPARE(trim_white_space(white_space + QStringLiteral("thou art") + white_space), QStringLiteral("thou art"));
        // Invisible, but not white space: kept.
        for (const QString& kept : {QStringLiteral("\u200b"), QStringLiteral("\ufeff"), QStringLiteral("\u180e")})
            QCOMPARE(trim_white_space(QLatin1Char(' ') + kept + QLatin1Char(' ')), kept);
    }

    // A paste far larger than anyone types: the window keeps working and the
    // clipboard gets the whole rendering.
    void a_sixteen_mebibyte_paste_is_translated_copied_and_cleared()
    {
        const QString sentence =
            QStringLiteral("Hello, my friend! How are you? I don't know what you are doing in the old house.\n");
        QString input;
        input.reserve(16 * 1024 * 1024 + sentence.size());
        while (input.size() < 16 * 1024 * 1024)
            input += sentence;
        const QString expected = QString::fromStdString(translate_to_early_modern_english(input.toStdString()));
        QVERIFY(expected.startsWith(QStringLiteral("Hail, my fellow! How art thou? ")));

        QGuiApplication::clipboard()->setText(input);
        QTest::mouseClick(input_text_area->viewport(), Qt::LeftButton);
        QTest::keyClick(input_text_area, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text_of(*input_text_area).size(), input.size());
        QTest::mouseClick(translate_button, Qt::LeftButton);
        QTest::mouseClick(translate_button, Qt::LeftButton);
        QVERIFY(output_text() == expected);
        QVERIFY(!click_and_answer_box(copy_button).shown);
        QVERIFY(clipboard_text() == expected);
        QTest::mouseClick(clear_button, Qt::LeftButton);
        QCOMPARE(text_of(*input_text_area), QString());
        QCOMPARE(output_text(), QString());
        QVERIFY(click_and_answer_box(copy_button).shown);
        QVERIFY(clipboard_text() == expected);
    }
};

QTEST_MAIN(window_test)
#include "window_test.moc"
