// The desktop window driven as a user drives it: clicks on the real buttons
// and keys typed into the real text areas, on the offscreen platform.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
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
    QImage text_image;  // the box's message as drawn
};

// Clicks `button` and, if that opens a modal message box, reads it and
// dismisses it with a click on its first button, as a user would.
box_seen click_and_answer_box(QPushButton* button) {
    box_seen seen;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        watcher.stop();
        seen.shown = true;
        seen.modal = box->isModal();
        seen.parented_to_root = box->parentWidget() == root;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.standard_buttons = box->standardButtons();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.text_image = label->grab().toImage();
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
void check_box(const box_seen& box, const QString& title, const QString& text, QMessageBox::Icon icon) {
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
void type_into(QPlainTextEdit* area, const QString& text) {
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

QString clipboard_text() { return QGuiApplication::clipboard()->text(); }

QString output_text() { return text_of(*output_text_area); }

QScrollArea* column_view() { return root->findChild<QScrollArea*>(); }

// Where `widget` lies in the window, in the window's own coordinates.
QRect rect_in_root(const QWidget* widget) { return {widget->mapTo(root, QPoint(0, 0)), widget->size()}; }

// The widget of the window called `name`, looked up when a test runs, since
// some tests build the window afresh.
QWidget* widget_named(const QString& name) {
    const std::pair<const char*, QWidget*> widgets[] = {
        {"input_label", input_label},   {"input_text_area", input_text_area},   {"translate_button", translate_button},
        {"output_label", output_label}, {"output_text_area", output_text_area}, {"clear_button", clear_button},
        {"copy_button", copy_button}};
    for (const auto& [widget_name, widget] : widgets) {
        if (name == QLatin1String(widget_name)) return widget;
    }
    return nullptr;
}

template <typename Widget>
Widget* widget_named(const QString& name) {
    return qobject_cast<Widget*>(widget_named(name));
}

// One row for each text area, in a column "area" of widget names.
void add_text_area_rows() {
    QTest::addColumn<QString>("area");
    QTest::newRow("input") << QStringLiteral("input_text_area");
    QTest::newRow("output") << QStringLiteral("output_text_area");
}

// One row for each palette the window is tried under, in a column "dark".
void add_palette_rows() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The five widgets that take the focus, in the order Tab visits them.
std::vector<QWidget*> focus_chain() {
    return {input_text_area, translate_button, output_text_area, clear_button, copy_button};
}

void show_and_activate_root() {
    root->show();
    root->activateWindow();
}

// Builds the window afresh and shows it, as the program does at start.
void rebuild_window() {
    destroy_main_window();
    build_main_window();
    show_and_activate_root();
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& one, const QColor& other) {
    const double first = luminance(one);
    const double second = luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// How well the text drawn in `rect` of `image` stands out: the commonest
// colour there is the background, and the text's colour is what the cores of
// its glyphs reach (the 20th strongest pixel, so that no stray pixel counts).
double text_contrast(const QImage& image, const QRect& rect) {
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) std::tie(background, most) = std::pair(it.key(), it.value());
    std::vector<double> contrasts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        contrasts.insert(contrasts.end(), static_cast<std::size_t>(it.value()),
                         contrast(QColor(it.key()), QColor(background)));
    std::sort(contrasts.begin(), contrasts.end(), std::greater<>());
    return contrasts.empty() ? 1.0 : contrasts[std::min<std::size_t>(20, contrasts.size() - 1)];
}

// A dark desktop theme, as Qt gets it from a dark system palette.
QPalette dark_palette() {
    const QColor window(0x2d, 0x2d, 0x2d);
    const QColor text(0xee, 0xee, 0xee);
    QPalette palette(text, QColor(0x3c, 0x3c, 0x3c), QColor(0x5a, 0x5a, 0x5a), QColor(0x1e, 0x1e, 0x1e),
                     QColor(0x2c, 0x2c, 0x2c), text, Qt::white, QColor(0x1e, 0x1e, 0x1e), window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    return palette;
}

// Measures the labels' and the text areas' text in the whole window, and the
// message of each box; `theme` names the case in a failure.
void check_every_text_reads(const QString& theme) {
    input_text_area->setPlainText(QStringLiteral("Hello, my friend! How are you?"));
    output_text_area->setPlainText(QStringLiteral("Hail, my fellow! How art thou?"));
    const QImage window = root->grab().toImage();
    struct measured_text {
        const char* name;
        const QWidget* widget;
    };
    for (const auto& [name, widget] : std::vector<measured_text>{{"input label", input_label},
                                                                 {"output label", output_label},
                                                                 {"input area", input_text_area->viewport()},
                                                                 {"output area", output_text_area->viewport()}}) {
        const double measured = text_contrast(window, rect_in_root(widget));
        QVERIFY2(measured >= 4.5,
                 qPrintable(QStringLiteral("%1, %2: %3:1").arg(theme, QLatin1String(name)).arg(measured, 0, 'f', 2)));
    }
    input_text_area->setPlainText(QString());
    output_text_area->setPlainText(QString());
    for (QPushButton* button : {translate_button, copy_button}) {
        const box_seen box = click_and_answer_box(button);
        QVERIFY(box.shown);
        QVERIFY(!box.text_image.isNull());
        const double measured = text_contrast(box.text_image, box.text_image.rect());
        QVERIFY2(measured >= 4.5,
                 qPrintable(QStringLiteral("%1, the \"%2\" box: %3:1").arg(theme, box.title).arg(measured, 0, 'f', 2)));
    }
}

// Gives the application `palette`, as a change of desktop theme does. The
// widgets take it up from posted events.
void set_application_palette(const QPalette& palette) {
    QApplication::setPalette(palette);
    QApplication::processEvents();
}

// Puts the application's palette back however the test ends.
struct palette_restorer {
    QPalette saved = QApplication::palette();
    palette_restorer() = default;
    palette_restorer(const palette_restorer&) = delete;
    palette_restorer& operator=(const palette_restorer&) = delete;
    ~palette_restorer() {
        set_application_palette(saved);
        rebuild_window();
    }
};

}  // namespace

class window_test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        build_main_window();
        show_and_activate_root();
        QVERIFY(QTest::qWaitForWindowActive(root));
    }

    void cleanupTestCase() { destroy_main_window(); }

    void init() {
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root));
        root->resize(700, 600);
        input_text_area->setPlainText(QString());
        output_text_area->setPlainText(QString());
        QGuiApplication::clipboard()->setText(sentinel);
    }

    void window_has_title_size_background_and_icon() {
        QCOMPARE(root->windowTitle(), QStringLiteral("Quillthorn | Velmorrow Productions, Oskavel LLC"));
        QCOMPARE(root->size(), QSize(700, 600));
        QCOMPARE(root->minimumSize(), QSize(0, 0));
        QCOMPARE(root->palette().color(QPalette::Window), QColor(QStringLiteral("#f0f0f0")));
        QCOMPARE(root->grab().toImage().pixelColor(2, 2), QColor(QStringLiteral("#f0f0f0")));
        // Every size drawn for it, each as drawn.
        const QList<QSize> sizes = root->windowIcon().availableSizes();
        for (const int size : {16, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            const QImage drawn = QImage(QStringLiteral(":/quillthorn/icons/quillthorn-%1.png").arg(size))
                                     .convertToFormat(QImage::Format_ARGB32);
            const QImage given =
                root->windowIcon().pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(given.size(), drawn.size());
            // (Kept with its alpha premultiplied, a colour may round by one.)
            int differs = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const QRgb a = given.pixel(x, y);
                    const QRgb b = drawn.pixel(x, y);
                    differs = std::max({differs, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                        qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
                }
            }
            QVERIFY2(differs <= 2, qPrintable(QStringLiteral("%1 px: a colour %2 off").arg(size).arg(differs)));
        }
    }

    void labels_have_their_text_and_font_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("input") << QStringLiteral("input_label") << QStringLiteral("Enter English text:");
        QTest::newRow("output") << QStringLiteral("output_label") << QStringLiteral("Early Modern English text:");
    }

    void labels_have_their_text_and_font() {
        QFETCH(QString, label);
        QFETCH(QString, text);
        auto* widget = widget_named<QLabel>(label);
        QCOMPARE(widget->text(), text);
        QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
        QCOMPARE(widget->font().pointSize(), 14);
        QVERIFY(widget->font().bold());
        QCOMPARE(widget->grab().toImage().pixelColor(0, 0), QColor(QStringLiteral("#f0f0f0")));
    }

    void buttons_have_their_text_font_colours_and_padding_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background");
        QTest::newRow("Translate") << QStringLiteral("translate_button") << QStringLiteral("Translate")
                                   << QColor(QStringLiteral("#4CAF50"));
        QTest::newRow("Clear") << QStringLiteral("clear_button") << QStringLiteral("Clear")
                               << QColor(QStringLiteral("#FF5722"));
        QTest::newRow("Copy to Clipboard") << QStringLiteral("copy_button") << QStringLiteral("Copy to Clipboard")
                                           << QColor(QStringLiteral("#2196F3"));
    }

    void buttons_have_their_text_font_colours_and_padding() {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QColor, background);
        auto* widget = widget_named<QPushButton>(button);
        QCOMPARE(widget->text(), text);
        QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
        QCOMPARE(widget->font().pointSize(), 12);
        QVERIFY(widget->font().bold());
        const QImage image = widget->grab().toImage();
        // Inside the padding, left of the text, and the text itself.
        QCOMPARE(image.pixelColor(6, image.height() / 2), background);
        bool has_white = false;
        for (int x = 0; x < image.width() && !has_white; ++x)
            has_white = image.pixelColor(x, image.height() / 2) == QColor(Qt::white);
        QVERIFY(has_white);
        // The text, 10 px of padding left and right and 5 px above and
        // below, and a 2 px border.
        const QFontMetrics metrics(widget->font());
        const QSize text_size = metrics.size(Qt::TextShowMnemonic, text);
        QCOMPARE(widget->width(), text_size.width() + 2 * 10 + 2 * 2);
        QCOMPARE(widget->height(), text_size.height() + 2 * 5 + 2 * 2);
    }

    // Both text areas: the font, editable, 60 characters of "0" by 10 lines,
    // wrapping at word boundaries, with a vertical scroll bar on the right.
    void text_areas_have_their_font_size_wrap_and_scroll_bar_data() { add_text_area_rows(); }

    void text_areas_have_their_font_size_wrap_and_scroll_bar() {
        QFETCH(QString, area);
        auto* widget = widget_named<text_area>(area);
        QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
        QCOMPARE(widget->font().pointSize(), 12);
        QVERIFY(!widget->font().bold());
        QVERIFY(!widget->isReadOnly());
        const QFontMetrics metrics(widget->font());
        const int margin = qCeil(widget->document()->documentMargin());
        QCOMPARE(widget->viewport()->width() - 2 * margin, 60 * metrics.horizontalAdvance(QLatin1Char('0')));
        QCOMPARE(widget->viewport()->height() - 2 * margin, 10 * metrics.lineSpacing());
        QCOMPARE(widget->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(widget->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QVERIFY(widget->verticalScrollBar()->isVisible());
        QVERIFY(widget->verticalScrollBar()->mapTo(widget, QPoint(0, 0)).x() > widget->viewport()->geometry().right());
        QVERIFY(!widget->horizontalScrollBar()->isVisible());
    }

    // One centred column at the top, in creation order, each widget with its
    // margin above and below; resizing moves nothing but the column's centre.
    void column_is_centred_at_the_top_and_nothing_stretches_data() {
        QTest::addColumn<QSize>("window_size");
        for (const QSize size : {QSize(700, 600), QSize(1000, 900), QSize(600, 650)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }

    void column_is_centred_at_the_top_and_nothing_stretches() {
        QFETCH(QSize, window_size);
        struct placed {
            QWidget* widget;
            int margin;
        };
        const std::vector<placed> column{
            {input_label, 5},       {input_text_area, 10}, {translate_button, 5}, {output_label, 5},
            {output_text_area, 10}, {clear_button, 5},     {copy_button, 5},
        };
        std::vector<QSize> natural_sizes;
        for (const auto& [widget, margin] : column) natural_sizes.push_back(widget->size());
        root->resize(window_size);
        QTRY_COMPARE(root->size(), window_size);
        // The whole column fits, so nothing scrolls.
        QVERIFY(!column_view()->verticalScrollBar()->isVisible());
        QVERIFY(!column_view()->horizontalScrollBar()->isVisible());
        int bottom_margin_of_previous = 0;
        int previous_bottom = 0;
        for (std::size_t i = 0; i < column.size(); ++i) {
            const auto& [widget, margin] = column[i];
            const QRect geometry = rect_in_root(widget);
            QCOMPARE(geometry.size(), natural_sizes[i]);
            QCOMPARE(geometry.top(), previous_bottom + bottom_margin_of_previous + margin);
            QVERIFY(qAbs(geometry.center().x() * 2 + 1 - window_size.width()) <= 1);
            previous_bottom = geometry.top() + geometry.height();
            bottom_margin_of_previous = margin;
        }
    }

    // Where the window is smaller than the column, the column scrolls: the
    // widgets keep their sizes, none covers another, and moving the focus
    // with Tab either way brings each focusable widget into view, each text
    // area with its label.
    void small_windows_scroll_and_keep_every_widget_reachable_data() {
        QTest::addColumn<QSize>("window_size");
        for (const QSize size : {QSize(700, 450), QSize(400, 300)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }

    void small_windows_scroll_and_keep_every_widget_reachable() {
        QFETCH(QSize, window_size);
        const std::vector<QWidget*> column{input_label,      input_text_area, translate_button, output_label,
                                           output_text_area, clear_button,    copy_button};
        std::vector<QSize> natural_sizes;
        for (QWidget* widget : column) natural_sizes.push_back(widget->size());
        QWidget* viewport = column_view()->viewport();
        const auto visible_part = [viewport](const QWidget* widget) {
            return QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()).intersected(viewport->rect()).size();
        };
        root->resize(window_size);
        QTRY_COMPARE(root->size(), window_size);
        QApplication::processEvents();
        for (std::size_t i = 0; i < column.size(); ++i) {
            QCOMPARE(column[i]->size(), natural_sizes[i]);
            for (std::size_t j = i + 1; j < column.size(); ++j)
                QVERIFY2(!column[i]->geometry().intersects(column[j]->geometry()),
                         qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
        copy_button->setFocus(Qt::TabFocusReason);
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (int press = 0; press < 5; ++press) {
                QTest::keyClick(QApplication::focusWidget(), key,
                                key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QWidget* focused = QApplication::focusWidget();
                QVERIFY(focused != nullptr);
                QCOMPARE(visible_part(focused), focused->size().boundedTo(viewport->size()));
                // A text area's label comes into view with it: all of its
                // height, and in a window narrower than the area, the part
                // above the area's visible part.
                for (QLabel* label : {input_label, output_label}) {
                    if (label->buddy() == focused) {
                        QCOMPARE(visible_part(label).height(), label->height());
                        QVERIFY(visible_part(label).width() > 0);
                    }
                }
            }
        }
    }

    // In a window narrower and shorter than the column, the caret stays in
    // view after every key: typed past the area's right edge and on to the
    // next lines, moved back with Home and Ctrl+Home, and after Tab to the
    // other area; the areas keep their size.
    void the_caret_stays_in_view_after_every_key_data() {
        QTest::addColumn<QSize>("window_size");
        for (const QSize size : {QSize(400, 300), QSize(250, 180)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }

    void the_caret_stays_in_view_after_every_key() {
        QFETCH(QSize, window_size);
        const QSize natural = input_text_area->size();
        root->resize(window_size);
        QTRY_COMPARE(root->size(), window_size);
        QWidget* viewport = column_view()->viewport();
        const auto caret_in_view = [viewport](text_area* area) {
            const QRect caret = area->cursorRect();
            return viewport->rect().contains(QRect(area->viewport()->mapTo(viewport, caret.topLeft()), caret.size()));
        };
        const auto press = [&](text_area* area, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(area, key, modifiers);
            QApplication::processEvents();
            QVERIFY2(caret_in_view(area),
                     qPrintable(QStringLiteral("key %1 at %2").arg(key).arg(area->textCursor().position())));
        };
        input_text_area->setFocus();
        QVERIFY(caret_in_view(input_text_area));
        const QString text =
            QStringLiteral("Thou art welcome, my good fellow; what news from the old house by the river? ");
        for (int line = 0; line < 4; ++line) {
            for (const QChar c : text) press(input_text_area, Qt::Key(c.toUpper().unicode()), Qt::NoModifier);
        }
        press(input_text_area, Qt::Key_Home);
        press(input_text_area, Qt::Key_End);
        press(input_text_area, Qt::Key_Home, Qt::ControlModifier);
        press(input_text_area, Qt::Key_End, Qt::ControlModifier);
        press(input_text_area, Qt::Key_Backspace, Qt::ControlModifier);
        QTest::keyClick(input_text_area, Qt::Key_Tab);
        QTest::keyClick(translate_button, Qt::Key_Space);
        QTest::keyClick(translate_button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), output_text_area);
        QApplication::processEvents();
        QVERIFY(caret_in_view(output_text_area));
        press(output_text_area, Qt::Key_Home, Qt::ControlModifier);
        for (int key = 0; key < 30; ++key) press(output_text_area, Qt::Key_Down);
        QCOMPARE(input_text_area->size(), natural);
        QCOMPARE(output_text_area->size(), natural);
    }

    // Started under a light or a dark theme, and after a switch to the other
    // one while it runs, every text but the buttons' reads at 4.5:1 or more.
    void every_text_reads_under_light_and_dark_palettes_data() { add_palette_rows(); }

    void every_text_reads_under_light_and_dark_palettes() {
        QFETCH(bool, dark);
        const palette_restorer restorer;
        const QPalette light = restorer.saved;
        const QString name = dark ? QStringLiteral("dark") : QStringLiteral("light");
        set_application_palette(dark ? dark_palette() : light);
        rebuild_window();
        QVERIFY(QTest::qWaitForWindowActive(root));
        QCOMPARE(input_text_area->palette().color(QPalette::Base),
                 (dark ? dark_palette() : light).color(QPalette::Base));
        check_every_text_reads(name);
        if (QTest::currentTestFailed()) return;
        set_application_palette(dark ? light : dark_palette());
        check_every_text_reads(name + QStringLiteral(", switched to ") +
                               (dark ? QStringLiteral("light") : QStringLiteral("dark")));
    }

    // The outermost ring of pixels of each focusable widget, focused against
    // unfocused, differs by at least 3:1 all the way round.
    void focus_shows_clearly_on_every_focusable_widget_data() { add_palette_rows(); }

    void focus_shows_clearly_on_every_focusable_widget() {
        QFETCH(bool, dark);
        const palette_restorer restorer;
        if (dark) set_application_palette(dark_palette());
        rebuild_window();
        QVERIFY(QTest::qWaitForWindowActive(root));
        for (QWidget* widget : focus_chain()) {
            QWidget* elsewhere = widget == copy_button ? clear_button : copy_button;
            elsewhere->setFocus(Qt::TabFocusReason);
            QVERIFY(!widget->hasFocus());
            const QImage unfocused = widget->grab().toImage();
            widget->setFocus(Qt::TabFocusReason);
            QVERIFY(widget->hasFocus());
            const QImage focused = widget->grab().toImage();
            double weakest = 1e9;
            const int right = focused.width() - 1;
            const int bottom = focused.height() - 1;
            for (int x = 0; x <= right; ++x)
                for (const int y : {0, bottom})
                    weakest = std::min(weakest, contrast(focused.pixelColor(x, y), unfocused.pixelColor(x, y)));
            for (int y = 0; y <= bottom; ++y)
                for (const int x : {0, right})
                    weakest = std::min(weakest, contrast(focused.pixelColor(x, y), unfocused.pixelColor(x, y)));
            QVERIFY2(weakest >= 3.0, qPrintable(QStringLiteral("%1: %2:1")
                                                    .arg(QString::fromLatin1(widget->metaObject()->className()))
                                                    .arg(weakest, 0, 'f', 2)));
        }
    }

    // The input has the focus in a new window; Tab and Shift+Tab go round
    // the five focusable widgets in column order and type nothing; a pasted
    // tab is kept.
    void tab_goes_round_the_widgets_and_types_nothing() {
        rebuild_window();
        QVERIFY(QTest::qWaitForWindowActive(root));
        QCOMPARE(QApplication::focusWidget(), input_text_area);
        const std::vector<QWidget*> chain = focus_chain();
        for (std::size_t i = 1; i <= chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), chain[i % chain.size()]);
        }
        for (std::size_t i = chain.size(); i-- > 0;) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), chain[i]);
        }
        QCOMPARE(text_of(*input_text_area), QString());
        QCOMPARE(output_text(), QString());

        QGuiApplication::clipboard()->setText(QStringLiteral("thou\tart"));
        QTest::keyClick(input_text_area, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text_of(*input_text_area), QStringLiteral("thou\tart"));
        QCOMPARE(QApplication::focusWidget(), input_text_area);
    }

    // Space, Return and Enter each press whichever button has the focus.
    void space_return_and_enter_press_the_focused_button_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        for (const char* button : {"translate_button", "clear_button", "copy_button"}) {
            QTest::addRow("%s, Space", button)
                << QString::fromLatin1(button) << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::NoModifier);
            QTest::addRow("%s, Return", button)
                << QString::fromLatin1(button) << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::NoModifier);
            QTest::addRow("%s, Enter", button)
                << QString::fromLatin1(button) << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        }
    }

    void space_return_and_enter_press_the_focused_button() {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        auto* widget = widget_named<QPushButton>(button);
        input_text_area->setPlainText(QStringLiteral("Hello"));
        output_text_area->setPlainText(QStringLiteral("Hail"));
        widget->setFocus(Qt::TabFocusReason);
        QSignalSpy pressed(widget, &QPushButton::clicked);
        QTest::keyClick(widget, Qt::Key(key), modifiers);
        QCOMPARE(pressed.count(), 1);
    }

    // What a screen reader is told: each text area is named after its label
    // and labelled by it, the buttons by their texts, the window by its title.
    void screen_readers_can_tell_every_widget_apart() {
        QCOMPARE(QAccessible::queryAccessibleInterface(root)->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(root)->text(QAccessible::Name), root->windowTitle());
        for (const auto& [label, area] :
             {std::pair(input_label, input_text_area), std::pair(output_label, output_text_area)}) {
            QCOMPARE(label->buddy(), area);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(area);
            QCOMPARE(accessible->role(), QAccessible::EditableText);
            QCOMPARE(accessible->text(QAccessible::Name), label->text());
            const auto labels = accessible->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->object(), label);
        }
        QVERIFY(input_text_area->accessibleName() != output_text_area->accessibleName());
        for (QPushButton* button : {translate_button, clear_button, copy_button}) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(accessible->role(), QAccessible::Button);
            QCOMPARE(accessible->text(QAccessible::Name), button->text());
        }
        // The notice that Translate and Clear are announced through: the
        // window's last child, where its parent finds it, drawn nowhere and
        // never focused.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(root);
        QAccessibleInterface* notice = window->child(window->childCount() - 1);
        QVERIFY(notice != nullptr);
        QCOMPARE(notice->role(), QAccessible::Notification);
        QCOMPARE(notice->parent(), window);
        QCOMPARE(window->indexOfChild(notice), window->childCount() - 1);
        QVERIFY(notice->state().invisible);
        QVERIFY(!notice->state().focusable);
    }

    // Each text area's frame is drawn on all four sides, also where a scale
    // factor puts its edges between device pixels (run again under
    // QT_SCALE_FACTOR 1.25 and 1.5).
    void text_area_frames_are_drawn_whole_data() { add_text_area_rows(); }

    void text_area_frames_are_drawn_whole() {
        QFETCH(QString, area);
        auto* widget = widget_named<text_area>(area);
        copy_button->setFocus(Qt::TabFocusReason);
        const QImage window = root->grab().toImage();
        const qreal scale = window.devicePixelRatio();
        const QColor background = root->palette().color(QPalette::Window);
        const QColor base = widget->palette().color(QPalette::Base);
        const QRectF edges(QPointF(widget->mapTo(root, QPoint(0, 0))) * scale, QSizeF(widget->size()) * scale);
        const auto is_frame = [&](int x, int y) {
            const QColor pixel = window.pixelColor(x, y);
            return contrast(pixel, background) >= 1.3 && contrast(pixel, base) >= 1.3;
        };
        // A side is whole when one of the two lines of device pixels at
        // its edge is frame from end to end, corners aside.
        const auto column_is_frame = [&](int x) {
            for (int y = qCeil(edges.top()) + 2; y < qFloor(edges.bottom()) - 2; ++y)
                if (!is_frame(x, y)) return false;
            return true;
        };
        const auto row_is_frame = [&](int y) {
            for (int x = qCeil(edges.left()) + 2; x < qFloor(edges.right()) - 2; ++x)
                if (!is_frame(x, y)) return false;
            return true;
        };
        const int left = qFloor(edges.left());
        const int top = qFloor(edges.top());
        const int right = qCeil(edges.right()) - 1;
        const int bottom = qCeil(edges.bottom()) - 1;
        const QString where = widget->accessibleName() + QStringLiteral(" at scale ") + QString::number(scale);
        QVERIFY2(column_is_frame(left) || column_is_frame(left + 1), qPrintable(where + QStringLiteral(": left")));
        QVERIFY2(column_is_frame(right) || column_is_frame(right - 1), qPrintable(where + QStringLiteral(": right")));
        QVERIFY2(row_is_frame(top) || row_is_frame(top + 1), qPrintable(where + QStringLiteral(": top")));
        QVERIFY2(row_is_frame(bottom) || row_is_frame(bottom - 1), qPrintable(where + QStringLiteral(": bottom")));
    }

    void white_space_input_warns_and_leaves_the_output_alone() {
        type_into(output_text_area, QStringLiteral("kept as it is"));
        type_into(input_text_area, QStringLiteral("  \n\t \u3000\u00a0\n  "));
        const box_seen box = click_and_answer_box(translate_button);
        check_box(box, QStringLiteral("Input Error"), QStringLiteral("Please enter text to translate."),
                  QMessageBox::Warning);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(output_text(), QStringLiteral("kept as it is"));
    }

    void input_of_only_hyphens_empties_the_output_without_a_warning() {
        type_into(output_text_area, QStringLiteral("an earlier rendering"));
        type_into(input_text_area, QStringLiteral("--- - --"));
        const box_seen box = click_and_answer_box(translate_button);
        QVERIFY(!box.shown);
        QCOMPARE(output_text(), QString());
    }

    void the_greeting_is_rendered_once_however_often_translate_is_pressed() {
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

    void translation_replaces_an_edited_output_and_can_be_undone() {
        type_into(output_text_area, QStringLiteral("my own words"));
        type_into(input_text_area, QStringLiteral("young"));
        QTest::mouseClick(translate_button, Qt::LeftButton);
        QCOMPARE(output_text(), QStringLiteral("thoung"));
        QTest::keyClick(output_text_area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(output_text(), QStringLiteral("my own words"));
    }

    void copy_with_nothing_to_copy_shows_info_and_keeps_the_clipboard_data() {
        QTest::addColumn<QString>("output");
        QTest::newRow("before any translation") << QString();
        QTest::newRow("white space only") << QStringLiteral(" \n\t\u2003 \n");
    }

    void copy_with_nothing_to_copy_shows_info_and_keeps_the_clipboard() {
        QFETCH(QString, output);
        type_into(output_text_area, output);
        const box_seen box = click_and_answer_box(copy_button);
        check_box(box, QStringLiteral("Info"), QStringLiteral("Nothing to copy."), QMessageBox::Information);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(clipboard_text(), sentinel);
    }

    void copy_after_clear_shows_info_and_keeps_the_clipboard() {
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

    void clear_on_empty_areas_shows_nothing() {
        QVERIFY(!click_and_answer_box(clear_button).shown);
        QCOMPARE(text_of(*input_text_area), QString());
        QCOMPARE(output_text(), QString());
        QCOMPARE(clipboard_text(), sentinel);
    }

    void copy_takes_the_edited_output_trimmed_and_keeps_every_inner_character() {
        type_into(input_text_area, QStringLiteral("Hello, my friend!"));
        QTest::mouseClick(translate_button, Qt::LeftButton);
        type_into(output_text_area, QStringLiteral(" Well\u00a0met,\n"));
        // Tab moves the focus on, so a tab can only come in by pasting.
        QGuiApplication::clipboard()->setText(QStringLiteral("\tgood\u2003sir.  \n\u3000"));
        QTest::keyClick(output_text_area, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!click_and_answer_box(copy_button).shown);
        QCOMPARE(clipboard_text(), QStringLiteral("Hail, my fellow! Well\u00a0met,\n\tgood\u2003sir."));
    }

    void trimming_removes_exactly_unicode_white_space() {
        const QString white_space = QStringLiteral(
            "\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a"
            "\u2028\u2029\u202f\u205f\u3000");
        QCOMPARE(trim_white_space(white_space + QStringLiteral("thou art") + white_space), QStringLiteral("thou art"));
        // Invisible, but not white space: kept.
        for (const QString& kept : {QStringLiteral("\u200b"), QStringLiteral("\ufeff"), QStringLiteral("\u180e")})
            QCOMPARE(trim_white_space(QLatin1Char(' ') + kept + QLatin1Char(' ')), kept);
    }

    // What Translate hands the engine is the toolkit's UTF-8, byte for byte,
    // in a string of exactly its length, whatever falls where the text is
    // converted piece by piece (every 65,536 characters).
    void utf8_of_gives_the_toolkits_utf8_data() {
        QTest::addColumn<QString>("text");
        const QChar high(0xD83D);
        const QChar low(0xDE00);
        const QString piece = QString(65'535, QLatin1Char('a'));
        QTest::newRow("empty") << QString();
        QTest::newRow("one to four bytes") << QStringLiteral("aæ€😀");
        QTest::newRow("surrogates without their partners") << QString(low) + QLatin1Char('a') + high + high;
        QTest::newRow("a pair across a piece's end") << piece + high + low + QStringLiteral("b");
        QTest::newRow("a lone high surrogate at a piece's end") << piece + high + QStringLiteral("b");
        QTest::newRow("a lone low surrogate after a piece") << piece + QLatin1Char('a') + low;
        QString long_text;
        while (long_text.size() < 300'000) long_text += QStringLiteral("Ye olde æsc жук 漢字 😀 ");
        QTest::newRow("several pieces of every length") << long_text;
    }

    void utf8_of_gives_the_toolkits_utf8() {
        QFETCH(QString, text);
        const std::string utf8 = utf8_of(text);
        const QByteArray expected = text.toUtf8();
        QVERIFY(utf8 == std::string_view(expected.constData(), static_cast<std::size_t>(expected.size())));
        QVERIFY(utf8.capacity() <= utf8.size() + 64);
    }

    // A paste far larger than anyone types: the window keeps working and the
    // clipboard gets the whole rendering.
    void a_sixteen_mebibyte_paste_is_translated_copied_and_cleared() {
        const QString sentence =
            QStringLiteral("Hello, my friend! How are you? I don't know what you are doing in the old house.\n");
        QString input;
        input.reserve(16 * 1024 * 1024 + sentence.size());
        while (input.size() < 16 * 1024 * 1024) input += sentence;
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
