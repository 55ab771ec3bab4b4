// Times the window with renderings of about 100 KiB, 1 MiB and 4 MiB: a click
// on Translate until the rendering is painted, the engine alone on the same
// text, and one resize of the window afterwards. Median of five runs each.
//
// Usage: window_bench [ENGLISH_TEXT_FILE]   (default: a few sentences, repeated)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/translate.h"
#include "window/main_window.h"

using namespace quillthorn;

namespace {

constexpr int runs = 5;

double median_ms(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString english_text(int argc, char* argv[])
{
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
        std::fprintf(stderr, "window_bench: cannot read %s; using the built-in sentences\n", argv[1]);
    }
    const QString sentences = QStringLiteral(
        "Hello, my friend! How are you? I don't know what you are doing in the old house.\n"
        "The young woman and her brother walked to the village by the river in the morning.\n"
        "Can you help me? I think the train will be late, but maybe we can still find a good seat.\n");
    QString text;
    while (text.size() < 8 * 1024 * 1024)
        text += sentences;
    return text;
}

// A prefix of `text`, ended at a line break, whose rendering is about
// `target` bytes long.
QString input_for_rendering_of(const QString& text, qsizetype target)
{
    qsizetype length = std::min(target, text.size());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString input = text.left(length);
        const auto rendered = static_cast<qsizetype>(translate_to_early_modern_english(input.toStdString()).size());
        if (rendered == 0)
            break;
        length = std::min(text.size(), static_cast<qsizetype>(static_cast<double>(length) * static_cast<double>(target)
                                                                      / static_cast<double>(rendered)));
    }
    const qsizetype line_end = text.lastIndexOf(QLatin1Char('\n'), length);
    return text.left(line_end > 0 ? line_end : length);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString text = english_text(argc, argv);

    build_main_window();
    root->show();
    if (!QTest::qWaitForWindowExposed(root)) {
        std::fprintf(stderr, "window_bench: the window was not shown\n");
        return 1;
    }

    struct size_case {
        const char* name;
        qsizetype bytes;
    };
    for (const auto& [name, bytes] : {size_case{"100 KiB", 100 * 1024}, size_case{"1 MiB", 1024 * 1024},
                                      size_case{"4 MiB", 4 * 1024 * 1024}}) {
        const QString input = input_for_rendering_of(text, bytes);
        const std::string utf8 = input.toStdString();
        input_text_area->setPlainText(input);
        output_text_area->setPlainText(QString());
        QApplication::processEvents();

        std::size_t rendering_bytes = 0;
        const double engine_ms = median_ms([&] { rendering_bytes = translate_to_early_modern_english(utf8).size(); });
        const double translate_ms = median_ms([] {
            QTest::mouseClick(translate_button, Qt::LeftButton);
            QApplication::processEvents();
            output_text_area->viewport()->repaint();
        });
        bool wide = false;
        const double resize_ms = median_ms([&] {
            wide = !wide;
            root->resize(wide ? QSize(900, 750) : QSize(700, 600));
            QApplication::processEvents();
            root->repaint();
        });
        std::printf("window %s: translate+paint %.1f ms (engine %.1f ms), resize %.1f ms"
                    "   [input %.2f MiB, rendering %.2f MiB]\n",
                    name, translate_ms, engine_ms, resize_ms, static_cast<double>(utf8.size()) / (1024 * 1024),
                    static_cast<double>(rendering_bytes) / (1024 * 1024));
        std::fflush(stdout);
    }
    destroy_main_window();
    return 0;
}
