// Benchmarks of the engine on the text read from $QUILLTHORN_BENCH_TEXT
// (script/bench runs them on its English text and on its text of other
// scripts).
//
//   translate/1x, /4x   the whole rendering of the text and of four copies, each
//                       with one call of translate_to_early_modern_english

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/translate.h"

namespace {

const std::string& bench_text() {
    static const std::string text = [] {
        const char* path = std::getenv("QUILLTHORN_BENCH_TEXT");
        if (path == nullptr) {
            std::cerr << "engine_bench: set QUILLTHORN_BENCH_TEXT to a text file\n";
            std::exit(2);
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        if (!in) {
            std::cerr << "engine_bench: cannot read " << path << '\n';
            std::exit(2);
        }
        return content.str();
    }();
    return text;
}

void translate(benchmark::State& state) {
    std::string text;
    for (std::int64_t i = 0; i < state.range(0); ++i) text += bench_text();
    for (auto _ : state) {
        std::string out = quillthorn::translate_to_early_modern_english(text);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(translate)->Name("translate")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
