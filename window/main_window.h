#pragma once
// The desktop window: one top-level window, seven widgets stacked in a
// centred column, and the three actions behind the buttons. Everything is
// created once by build_main_window and lives until destroy_main_window.
// Needs a QApplication.

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <string>

#include "window/text_area.h"

namespace quillthorn {

// The window and its widgets, in the order they are created and placed.
// Null before build_main_window and after destroy_main_window.
extern QWidget* root;
extern QLabel* input_label;
extern text_area* input_text_area;
extern QPushButton* translate_button;
extern QLabel* output_label;
extern text_area* output_text_area;
extern QPushButton* clear_button;
extern QPushButton* copy_button;

// Creates `root` (titled, 700 by 600 or as much of that as the available area
// of its screen holds, background #f0f0f0, not yet shown) and its seven
// widgets, each placed as soon as it is created in a column that scrolls
// where the window is smaller, and binds each button to its action.
// Tab goes down the column and round; the input area has the focus. Call
// once; call destroy_main_window before another.
//
// Example: build_main_window(); root->show(); QApplication::exec();
void build_main_window();

// Deletes `root` with its widgets and sets every pointer above back to null.
void destroy_main_window();

// Translate: renders the trimmed input into the output area, replacing what
// was there; the input is left as it is. With nothing but white space in the
// input it shows the modal "Input Error" warning and leaves the output alone.
//
// Example: input "  Hello, my friend! How are you?\n" -> output
//          "Hail, my fellow! How art thou?"
void on_translate_click();

// Clear: empties the input and the output areas. Shows nothing.
void clear_text();

// Copy to Clipboard: puts the trimmed output, as plain text only, on the
// system clipboard. With nothing but white space in the output it shows the
// modal "Info" box and leaves the clipboard as it was.
void copy_to_clipboard();

// `text` in UTF-8, byte for byte as QString::toUtf8 gives it (a surrogate
// without its partner becomes "?"), in a string of exactly its length: for a
// book, the engine's input, where toUtf8 would set aside three bytes for
// each character.
//
// Example: utf8_of(u"thou\u00e6") == "thou\xc3\xa6"
[[nodiscard]] std::string utf8_of(QStringView text);

// `text` without Unicode white space (line breaks included) at either end.
//
// Example: trim_white_space(u"\u3000 hi\u2029\n") == "hi"
[[nodiscard]] QString trim_white_space(QString text);

}  // namespace quillthorn
