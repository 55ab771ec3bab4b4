#include "window/main_window.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QScrollBar>
#include <QTextDocument>
#include <QtMath>

#include <string>
#include <utility>

#include "engine/translate.h"
#include "window/text_area.h"

namespace quillthorn {

QWidget* root = nullptr;
QLabel* input_label = nullptr;
QPlainTextEdit* input_text_area = nullptr;
QPushButton* translate_button = nullptr;
QLabel* output_label = nullptr;
QPlainTextEdit* output_text_area = nullptr;
QPushButton* clear_button = nullptr;
QPushButton* copy_button = nullptr;

namespace {

const QColor background_colour{0xf0, 0xf0, 0xf0};

// Stacks `widget` under the widgets already placed, centred at its own size,
// with `margin` pixels of empty space above and below it.
void place(QWidget* widget, int margin)
{
    auto* column = static_cast<QBoxLayout*>(root->layout());
    column->addSpacing(margin);
    column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addSpacing(margin);
}

QLabel* make_label(const QString& text)
{
    auto* label = new QLabel(text, root);
    label->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background_colour);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    return label;
}

// 60 characters of the width of "0" by 10 lines, plus the frame, the text's
// inner margin and the scroll bar, so the area for text is exactly that size.
// A one-pixel inner margin (the default is four) lets the whole column fit the
// window's initial 600 pixels.
QPlainTextEdit* make_text_area()
{
    QPlainTextEdit* area = create_text_area(root);
    area->setFont(QFont(QStringLiteral("Arial"), 12));
    area->document()->setDocumentMargin(1);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(area->font());
    const int chrome = 2 * area->frameWidth() + 2 * qCeil(area->document()->documentMargin());
    area->setFixedSize(60 * metrics.horizontalAdvance(QLatin1Char('0')) + chrome
                           + area->verticalScrollBar()->sizeHint().width(),
                       10 * metrics.lineSpacing() + chrome);
    return area;
}

// The padding is the space between the text and the button's edge; the
// darker border shows keyboard focus and the darker fill a press.
QPushButton* make_button(const QString& text, const QColor& colour, void (*action)())
{
    auto* button = new QPushButton(text, root);
    button->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white;"
                                         " border: 2px solid %1; padding: 5px 10px; }"
                                         " QPushButton:focus { border-color: %2; }"
                                         " QPushButton:pressed { background-color: %2; border-color: %2; }")
                              .arg(colour.name(), colour.darker(130).name()));
    QObject::connect(button, &QPushButton::clicked, action);
    return button;
}

}  // namespace

QString trim_white_space(QString text)
{
    // QChar::isSpace holds for exactly the code points with the Unicode
    // White_Space property. Trimmed in place when the caller gives the text
    // away, as the actions do.
    return std::move(text).trimmed();
}

void build_main_window()
{
    root = new QWidget;
    root->setWindowTitle(QStringLiteral("Quillthorn | Velmorrow Productions, Oskavel LLC"));
    root->setWindowIcon(QIcon(QStringLiteral(":/quillthorn/icons/quillthorn.png")));
    root->resize(700, 600);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, background_colour);
    root->setPalette(palette);
    root->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The column sets the window no minimum size.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    input_label = make_label(QStringLiteral("Enter English text:"));
    place(input_label, 5);
    input_text_area = make_text_area();
    place(input_text_area, 10);
    translate_button = make_button(QStringLiteral("Translate"), QColor(0x4C, 0xAF, 0x50), on_translate_click);
    place(translate_button, 5);
    output_label = make_label(QStringLiteral("Early Modern English text:"));
    place(output_label, 5);
    output_text_area = make_text_area();
    place(output_text_area, 10);
    clear_button = make_button(QStringLiteral("Clear"), QColor(0xFF, 0x57, 0x22), clear_text);
    place(clear_button, 5);
    copy_button = make_button(QStringLiteral("Copy to Clipboard"), QColor(0x21, 0x96, 0xF3), copy_to_clipboard);
    place(copy_button, 5);
    // Whatever height the window has beyond the column's goes below it, so
    // the column stays at the top and no widget grows.
    column->addStretch(1);
}

void destroy_main_window()
{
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

void on_translate_click()
{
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
        input = trimmed.toStdString();
    }
    std::string utf8 = translate_to_early_modern_english(input);
    input = std::string();
    const QString rendering = QString::fromStdString(utf8);
    utf8 = std::string();
    replace_text(*output_text_area, rendering);
}

void clear_text()
{
    replace_text(*input_text_area, QString());
    replace_text(*output_text_area, QString());
}

void copy_to_clipboard()
{
    const QString output = trim_white_space(text_of(*output_text_area));
    if (output.isEmpty()) {
        QMessageBox::information(root, QStringLiteral("Info"), QStringLiteral("Nothing to copy."));
        return;
    }
    // setText replaces whatever the clipboard held with plain text alone.
    QGuiApplication::clipboard()->setText(output);
}

}  // namespace quillthorn
