#include "window/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QByteArray>
#include <QChar>
#include <QClipboard>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/translate.h"
#include "window/document_swap.h"
#include "window/screen_fit.h"
#include "window/text_area.h"
#include "window/text_area_accessibility.h"
#include "window/window_accessibility.h"

namespace quillthorn {

QWidget* root = nullptr;
QLabel* input_label = nullptr;
text_area* input_text_area = nullptr;
QPushButton* translate_button = nullptr;
QLabel* output_label = nullptr;
text_area* output_text_area = nullptr;
QPushButton* clear_button = nullptr;
QPushButton* copy_button = nullptr;

namespace {

const QColor background_colour{0xf0, 0xf0, 0xf0};
// The labels' text stands on the fixed light background whatever the
// desktop's theme, so its colour is fixed too.
const QColor label_text_colour{0x00, 0x00, 0x00};
// The text areas' frames also stand on the fixed background: a light grey
// line, and a deep blue one at more than 3:1 to it while the area has focus.
const QColor frame_colour{0xb4, 0xb4, 0xb4};
const QColor focused_frame_colour{0x0d, 0x47, 0xa1};
// The ring around a focused button: dark against each button's colour and
// against the background.
const QColor focus_ring_colour{0x00, 0x00, 0x00};

// The column of widgets, inside a scroll area that fills the window, so that
// a window smaller than the column scrolls instead of drawing widgets over
// each other.
QWidget* column_widget = nullptr;

// Scrolls the column so that all of `widget` is in view, together with the
// label that names it where both fit. (QScrollArea::ensureWidgetVisible would
// show only a text area's cursor.)
void scroll_into_view(QScrollArea* view, const QWidget* widget) {
    const auto rect_in_column = [](const QWidget* shown) {
        return QRect(shown->mapTo(column_widget, QPoint(0, 0)), shown->size());
    };
    QRect rect = rect_in_column(widget);
    for (const QLabel* label : column_widget->findChildren<QLabel*>()) {
        if (label->buddy() != widget) continue;
        const QRect with_label = rect.united(rect_in_column(label));
        if (with_label.height() <= view->viewport()->height()) rect = with_label;
    }
    view->ensureVisible(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2, (rect.width() + 1) / 2,
                        (rect.height() + 1) / 2);
}

// Scrolls the column so that the caret of `area`, which has the focus, is in
// view with a character's width and half a line to spare on either side:
// where the window is narrower or shorter than the area, the column follows
// the caret sideways and down as the area follows it down. A caret that the
// area itself has scrolled out of its own view is let be.
void keep_caret_in_view(QScrollArea* view, text_area* area) {
    if (!area->hasFocus()) return;
    const QRect caret = area->cursorRect();
    if (!area->viewport()->rect().intersects(caret)) return;
    const QRect in_column(area->viewport()->mapTo(column_widget, caret.topLeft()), caret.size());
    const QFontMetrics metrics(area->font());
    view->ensureVisible(in_column.center().x(), in_column.center().y(),
                        in_column.width() / 2 + metrics.horizontalAdvance(QLatin1Char('0')),
                        in_column.height() / 2 + metrics.lineSpacing() / 2);
}

// Keeps the caret of `area` in view as it moves, as the text changes under
// it, and as the area scrolls to follow it.
void follow_caret(QScrollArea* view, text_area* area) {
    const auto follow = [view, area] { keep_caret_in_view(view, area); };
    QObject::connect(area, &QPlainTextEdit::cursorPositionChanged, view, follow);
    QObject::connect(area, &QPlainTextEdit::textChanged, view, follow);
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, view, follow);
}

// Stacks `widget` under the widgets already placed, centred at its own size,
// with `margin` pixels of empty space above and below it.
void place(QWidget* widget, int margin) {
    auto* column = static_cast<QBoxLayout*>(column_widget->layout());
    column->addSpacing(margin);
    column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addSpacing(margin);
}

QLabel* make_label(const QString& text) {
    auto* label = new QLabel(text, column_widget);
    label->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background_colour);
    palette.setColor(QPalette::WindowText, label_text_colour);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    return label;
}

// 60 characters of the width of "0" by 10 lines, plus the frame, the padding
// inside it and the scroll bar, so the area for text is exactly that size. The
// frame is a one-pixel line with one pixel of padding inside it (four on the
// left, before the text); with focus the line is two pixels wide and takes
// one pixel of the padding, so the text stays where it is. Drawn by the style
// sheet, the frame is whole at any scale factor. (A style sheet also keeps the
// theme's text and background colours of the start, together, when the theme
// changes while the program runs.) Little padding above and below lets the
// whole column fit the window's initial 600 pixels.
//
// Tab moves the focus on rather than typing a tab; a pasted tab is kept.
text_area* make_text_area(const QString& name) {
    constexpr int line = 1;
    constexpr int padding = 1;
    constexpr int padding_left = 4;
    auto* area = new text_area(column_widget);
    area->setAccessibleName(name);
    area->setFont(QFont(QStringLiteral("Arial"), 12));
    area->setTabChangesFocus(true);
    area->setStyleSheet(QStringLiteral("QPlainTextEdit { border: %1px solid %2;"
                                       " padding: %3px %3px %3px %4px; }"
                                       " QPlainTextEdit:focus { border: %5px solid %6; padding: %7px %7px %7px %8px; }")
                            .arg(line)
                            .arg(frame_colour.name())
                            .arg(padding)
                            .arg(padding_left)
                            .arg(line + 1)
                            .arg(focused_frame_colour.name())
                            .arg(padding - 1)
                            .arg(padding_left - 1));
    // The padding shows the area's own background, the colour behind the
    // text, not the window's.
    area->setBackgroundRole(QPalette::Base);
    area->setAutoFillBackground(true);
    area->document()->setDocumentMargin(0);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(area->font());
    area->setFixedSize(60 * metrics.horizontalAdvance(QLatin1Char('0')) + 2 * line + padding + padding_left +
                           area->verticalScrollBar()->sizeHint().width(),
                       10 * metrics.lineSpacing() + 2 * (line + padding));
    // The margin above is a change of the document's format, and so a step in
    // its history: a new area has nothing to undo.
    area->document()->clearUndoRedoStacks();
    return area;
}

// The padding is the space between the text and the button's edge. Keyboard
// focus shows as a dark ring in place of the border, which otherwise has the
// button's colour (the style's own dotted rectangle round the text is left
// out); a press darkens the fill. Return and Enter press a focused
// button as Space does (auto-default), which is the toolkit's own behaviour
// for focused buttons, not a shortcut.
QPushButton* make_button(const QString& text, const QColor& colour, void (*action)()) {
    auto* button = new QPushButton(text, column_widget);
    button->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    button->setAutoDefault(true);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white;"
                                         " border: 2px solid %1; padding: 5px 10px; outline: none; }"
                                         " QPushButton:pressed { background-color: %2; border-color: %2; }"
                                         " QPushButton:focus { border-color: %3; }")
                              .arg(colour.name(), colour.darker(130).name(), focus_ring_colour.name()));
    QObject::connect(button, &QPushButton::clicked, action);
    return button;
}

// The program's icon in every size drawn for it, so that a window manager or
// a taskbar takes the one it shows rather than a scaled one.
QIcon window_icon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/quillthorn/icons/quillthorn-%1.png").arg(size), QSize(size, size));
    return icon;
}

// Tells screen readers what `areas` hold now, each as it is heard when it
// takes the focus: "Early Modern English text: 30 characters". The focus
// stays on the button that was pressed, so without this the change would go
// unheard.
void announce_contents(std::initializer_list<text_area*> areas) {
    if (!QAccessible::isActive()) return;
    QStringList contents;
    for (text_area* area : areas) {
        const QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(area);
        contents.append(spoken->text(QAccessible::Name) + QLatin1Char(' ') + spoken->text(QAccessible::Description));
    }
    announce(*root, contents.join(QStringLiteral(". ")));
}

}  // namespace

std::string utf8_of(QStringView text) {
    // The length first, so that the string is made once at its size; then
    // the toolkit's own conversion, a piece at a time, never cutting a
    // surrogate pair.
    std::size_t length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            length += 1;
        else if (c < 0x800)
            length += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            length += 4;
            ++i;
        } else if (QChar::isSurrogate(c))
            length += 1;  // "?"
        else
            length += 3;
    }
    std::string utf8;
    utf8.reserve(length);
    constexpr qsizetype piece = 64 * 1024;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = std::min(text.size(), from + piece);
        if (to < text.size() && text[to - 1].isHighSurrogate() && text[to].isLowSurrogate()) --to;
        const QByteArray part = text.sliced(from, to - from).toUtf8();
        utf8.append(part.constData(), static_cast<std::size_t>(part.size()));
        from = to;
    }
    return utf8;
}

QString trim_white_space(QString text) {
    // QChar::isSpace holds for exactly the code points with the Unicode
    // White_Space property. Trimmed in place when the caller gives the text
    // away, as the actions do.
    return std::move(text).trimmed();
}

void build_main_window() {
    install_text_area_accessibility();
    root = new QWidget;
    install_window_accessibility(*root);
    root->setWindowTitle(QStringLiteral("Quillthorn | Velmorrow Productions, Oskavel LLC"));
    root->setWindowIcon(window_icon());
    fit_to_screen(*root, QSize(700, 600));
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, background_colour);
    root->setPalette(palette);
    root->setAutoFillBackground(true);
    auto* window_layout = new QVBoxLayout(root);
    window_layout->setContentsMargins(0, 0, 0, 0);
    // The window keeps no minimum size: the scroll area takes what the column
    // lacks.
    window_layout->setSizeConstraint(QLayout::SetNoConstraint);

    // The column widget is at least the column's natural size and otherwise
    // as large as the view, so the column stays centred at the top when the
    // window is larger. The view itself takes no focus.
    auto* view = new QScrollArea(root);
    view->setFrameShape(QFrame::NoFrame);
    view->setFocusPolicy(Qt::NoFocus);
    view->setWidgetResizable(true);
    window_layout->addWidget(view);
    column_widget = new QWidget;
    auto* column = new QVBoxLayout(column_widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    view->setWidget(column_widget);

    input_label = make_label(QStringLiteral("Enter English text:"));
    place(input_label, 5);
    input_text_area = make_text_area(input_label->text());
    input_label->setBuddy(input_text_area);
    place(input_text_area, 10);
    translate_button = make_button(QStringLiteral("Translate"), QColor(0x4C, 0xAF, 0x50), on_translate_click);
    place(translate_button, 5);
    output_label = make_label(QStringLiteral("Early Modern English text:"));
    place(output_label, 5);
    output_text_area = make_text_area(output_label->text());
    output_label->setBuddy(output_text_area);
    place(output_text_area, 10);
    clear_button = make_button(QStringLiteral("Clear"), QColor(0xFF, 0x57, 0x22), clear_text);
    place(clear_button, 5);
    copy_button = make_button(QStringLiteral("Copy to Clipboard"), QColor(0x21, 0x96, 0xF3), copy_to_clipboard);
    place(copy_button, 5);
    // Whatever height the view has beyond the column's goes below it, so
    // the column stays at the top and no widget grows.
    column->addStretch(1);

    // Down the column, and from the last button back to the input.
    QWidget::setTabOrder(input_text_area, translate_button);
    QWidget::setTabOrder(translate_button, output_text_area);
    QWidget::setTabOrder(output_text_area, clear_button);
    QWidget::setTabOrder(clear_button, copy_button);
    // Whatever moves the focus (Tab, a click, a screen reader), the focused
    // widget is scrolled into view, and a text area's caret with it.
    QObject::connect(qApp, &QApplication::focusChanged, view, [view](QWidget*, QWidget* now) {
        if (now == nullptr || column_widget == nullptr || !column_widget->isAncestorOf(now)) return;
        scroll_into_view(view, now);
        if (auto* area = qobject_cast<text_area*>(now)) keep_caret_in_view(view, area);
    });
    follow_caret(view, input_text_area);
    follow_caret(view, output_text_area);
    input_text_area->setFocus();
}

void destroy_main_window() {
    // First, so that focus changes while the widgets go scroll nothing.
    column_widget = nullptr;
    delete root;
    root = nullptr;
    input_label = nullptr;
    input_text_area = nullptr;
    translate_button = nullptr;
    output_label = nullptr;
    output_text_area = nullptr;
    clear_button = nullptr;
    copy_button = nullptr;
}

void on_translate_click() {
    // Each copy of a long text is let go as soon as the next exists, so that
    // no more than two are held at once beside the two areas' own.
    std::string input;
    {
        const QString trimmed = trim_white_space(text_of(*input_text_area));
        if (trimmed.isEmpty()) {
            QMessageBox::warning(root, QStringLiteral("Input Error"),
                                 QStringLiteral("Please enter text to translate."));
            return;
        }
        input = utf8_of(trimmed);
    }
    std::string utf8 = translate_to_early_modern_english(input);
    input = std::string();
    const QString rendering = QString::fromStdString(utf8);
    utf8 = std::string();
    replace_text(*output_text_area, rendering);
    announce_contents({output_text_area});
}

void clear_text() {
    replace_text(*input_text_area, QString());
    replace_text(*output_text_area, QString());
    announce_contents({input_text_area, output_text_area});
}

void copy_to_clipboard() {
    const QString output = trim_white_space(text_of(*output_text_area));
    if (output.isEmpty()) {
        QMessageBox::information(root, QStringLiteral("Info"), QStringLiteral("Nothing to copy."));
        return;
    }
    // setText replaces whatever the clipboard held with plain text alone.
    QGuiApplication::clipboard()->setText(output);
}

}  // namespace quillthorn
