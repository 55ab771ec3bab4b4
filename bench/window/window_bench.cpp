// Times the window through its real widgets, as a person uses it: a click on
// Translate until the rendering is painted, for renderings of 1, 4 and 16
// MiB; then, on the 16 MiB rendering, Ctrl+End, Copy, typing one character,
// Ctrl+Z and Clear, each until painted, Translate once more over the
// rendering, and a resize. Then pasting into the empty input area, 4 and
// 16 MiB of the text as it comes (short lines) and of the same joined into
// one line, each until painted; after the 16 MiB paste, Ctrl+End, typing one
// character, Ctrl+Z, Translate, and Ctrl+A with Delete. Each figure is the
// median of several runs, each run on a fresh rendering or in a new window.
//
// Usage: window_bench [--quick] [ENGLISH_TEXT_FILE]
//   (default text: a few sentences, repeated; --quick: three runs, not five)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Prints one figure a line, as "NAME: VALUE ms".

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/translate.h"
#include "window/main_window.h"
#include "window/memory_reuse.h"

using namespace quillthorn;

namespace {

int runs = 5;
constexpr qsizetype mebibyte = 1024 * 1024;

double elapsed_ms(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Lets the window handle what the action left to do, then paints `areas` at
// once rather than on the next pass of the event loop.
void paint(std::initializer_list<QPlainTextEdit*> areas) {
    QApplication::processEvents();
    for (QPlainTextEdit* area : areas) area->viewport()->repaint();
    QApplication::processEvents();
}

QString english_text(const char* path) {
    QString text;
    if (path != nullptr) {
        QFile file(QString::fromLocal8Bit(path));
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
        else
            std::fprintf(stderr, "window_bench: cannot read %s; using the built-in sentences\n", path);
    }
    if (text.isEmpty()) {
        text = QStringLiteral(
            "Hello, my friend! How are you? I don't know what you are doing in the old house.\n"
            "The young woman and her brother walked to the village by the river in the morning.\n"
            "Can you help me? I think the train will be late, but maybe we can still find a good seat.\n");
    }
    // Enough for a rendering of 16 MiB, whatever the text loses in rendering.
    const QString once = text;
    while (text.size() < 24 * mebibyte) text += once;
    return text;
}

// A prefix of `text`, ended at a line break, whose rendering is about
// `target` bytes long in UTF-8.
QString input_for_rendering_of(const QString& text, qsizetype target) {
    qsizetype length = std::min(target, text.size());
    for (int attempt = 0; attempt < 4; ++attempt) {
        const auto rendered =
            static_cast<qsizetype>(translate_to_early_modern_english(text.left(length).toStdString()).size());
        if (rendered == 0) break;
        length =
            std::min(text.size(), static_cast<qsizetype>(static_cast<double>(length) * static_cast<double>(target) /
                                                         static_cast<double>(rendered)));
    }
    const qsizetype line_end = text.lastIndexOf(QLatin1Char('\n'), length);
    return text.left(line_end > 0 ? line_end : length);
}

void report(const char* name, double ms) {
    std::printf("%s: %.1f ms\n", name, ms);
    std::fflush(stdout);
}

// The output area emptied and the input area holding `input`, outside the
// timed part.
void start_with(const QString& input) {
    input_text_area->setPlainText(input);
    output_text_area->setPlainText(QString());
    paint({input_text_area, output_text_area});
}

// The time from pressing `key` with `modifiers` in `area` until it is painted.
double time_key(QPlainTextEdit* area, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return elapsed_ms([=] {
        QTest::keyClick(area, key, modifiers);
        paint({area});
    });
}

void click_translate() {
    QTest::mouseClick(translate_button, Qt::LeftButton);
    paint({output_text_area});
}

}  // namespace

int main(int argc, char* argv[]) {
    // As the program does.
    keep_freed_memory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            runs = 3;
        else
            path = argv[i];
    }
    const QString text = english_text(path);

    build_main_window();
    root->show();
    if (!QTest::qWaitForWindowExposed(root)) {
        std::fprintf(stderr, "window_bench: the window was not shown\n");
        return 1;
    }
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));

    QString input;
    for (const qsizetype mib : {1, 4, 16}) {
        input = input_for_rendering_of(text, mib * mebibyte);
        const std::string utf8 = input.toStdString();
        std::vector<double> engine, translate;
        qsizetype rendering = 0;
        for (int run = 0; run < runs; ++run) {
            engine.push_back(elapsed_ms([&] { rendering = translate_to_early_modern_english(utf8).size(); }));
            start_with(input);
            translate.push_back(elapsed_ms(click_translate));
        }
        std::printf("rendering %lld MiB: input %.2f MiB, rendering %.2f MiB, %d blocks\n", static_cast<long long>(mib),
                    static_cast<double>(utf8.size()) / mebibyte, static_cast<double>(rendering) / mebibyte,
                    output_text_area->document()->blockCount());
        const std::string prefix = std::to_string(mib) + " MiB ";
        report((prefix + "translate to painted").c_str(), median(translate));
        report((prefix + "of which the engine").c_str(), median(engine));
    }

    // The 16 MiB rendering, from the last size above.
    std::vector<double> end, typing, undo, copy, again, clear, resize;
    for (int run = 0; run < runs; ++run) {
        start_with(input);
        click_translate();
        end.push_back(time_key(output_text_area, Qt::Key_End, Qt::ControlModifier));
        copy.push_back(elapsed_ms([] {
            QTest::mouseClick(copy_button, Qt::LeftButton);
            QApplication::processEvents();
        }));
        typing.push_back(time_key(output_text_area, Qt::Key_A));
        undo.push_back(time_key(output_text_area, Qt::Key_Z, Qt::ControlModifier));
        resize.push_back(elapsed_ms([run] {
            root->resize(run % 2 == 0 ? QSize(900, 750) : QSize(700, 600));
            QApplication::processEvents();
            root->repaint();
        }));
        again.push_back(elapsed_ms(click_translate));
        clear.push_back(elapsed_ms([] {
            QTest::mouseClick(clear_button, Qt::LeftButton);
            paint({input_text_area, output_text_area});
        }));
    }
    report("16 MiB ctrl+end to painted", median(end));
    report("16 MiB typing one character", median(typing));
    report("16 MiB ctrl+z", median(undo));
    report("16 MiB copy", median(copy));
    report("16 MiB resize", median(resize));
    report("16 MiB translate again over the rendering", median(again));
    report("16 MiB clear", median(clear));

    // Pasting into the empty input area of a new window, with the text
    // already on the clipboard.
    const QString lines = text.left(text.lastIndexOf(QLatin1Char('\n'), 16 * mebibyte) + 1);
    QString one_line = lines;
    one_line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (const auto& [kind, pasted] : {std::pair("short lines", lines), std::pair("one line", one_line)}) {
        const QString small = pasted.left(pasted.lastIndexOf(QLatin1Char(' '), 4 * mebibyte) + 1);
        std::vector<double> paste_small, paste_large, input_end, input_typing, input_undo, translate, delete_all;
        for (int run = 0; run < runs; ++run) {
            for (const QString* paste : {&small, &pasted}) {
                destroy_main_window();
                build_main_window();
                root->show();
                if (!QTest::qWaitForWindowExposed(root)) {
                    std::fprintf(stderr, "window_bench: the window was not shown\n");
                    return 1;
                }
                QGuiApplication::clipboard()->setText(*paste);
                input_text_area->setFocus();
                (paste == &small ? paste_small : paste_large).push_back(elapsed_ms([] {
                    QTest::keyClick(input_text_area, Qt::Key_V, Qt::ControlModifier);
                    paint({input_text_area});
                }));
                if (text_of(*input_text_area) != *paste) {
                    std::fprintf(stderr, "window_bench: the paste did not arrive whole\n");
                    return 1;
                }
            }
            QTest::keyClick(input_text_area, Qt::Key_Home, Qt::ControlModifier);
            paint({input_text_area});
            input_end.push_back(time_key(input_text_area, Qt::Key_End, Qt::ControlModifier));
            input_typing.push_back(time_key(input_text_area, Qt::Key_A));
            input_undo.push_back(time_key(input_text_area, Qt::Key_Z, Qt::ControlModifier));
            translate.push_back(elapsed_ms(click_translate));
            delete_all.push_back(elapsed_ms([] {
                QTest::keyClick(input_text_area, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(input_text_area, Qt::Key_Delete);
                paint({input_text_area});
            }));
        }
        const std::string prefix = std::string(kind) + ", ";
        report((prefix + "paste 4 MiB into the input").c_str(), median(paste_small));
        report((prefix + "paste 16 MiB into the input").c_str(), median(paste_large));
        report((prefix + "16 MiB in the input, ctrl+end").c_str(), median(input_end));
        report((prefix + "16 MiB in the input, typing one character").c_str(), median(input_typing));
        report((prefix + "16 MiB in the input, ctrl+z").c_str(), median(input_undo));
        report((prefix + "16 MiB in the input, ctrl+a and delete").c_str(), median(delete_all));
        report((prefix + "16 MiB in the input, translate to painted").c_str(), median(translate));
    }

    destroy_main_window();
    return 0;
}
