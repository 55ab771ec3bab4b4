// Benchmarks of the engine on English prose read from $QUILLTHORN_BENCH_TEXT.
//
//   phrase_pass/fast        the phrase pass as the engine runs it, over the
//                           text's pieces with one memo
//   phrase_pass/row_by_row  the plain definition: one scan per row
//   translate/1x, /4x       the whole rendering of the text and of four copies

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/passes.h"
#include "engine/translate.h"

namespace {

const std::string& bench_text() {
    static const std::string text = [] {
        const char* path = std::getenv("QUILLTHORN_BENCH_TEXT");
        if (path == nullptr) {
            std::cerr << "engine_bench: set QUILLTHORN_BENCH_TEXT to a file of English prose\n";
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

// The text's pieces: the runs the contraction and phrase passes work on.
const std::vector<std::string_view>& bench_pieces() {
    static const std::vector<std::string_view> pieces = [] {
        std::vector<std::string_view> result;
        const std::string& text = bench_text();
        for (std::size_t pos = 0; pos < text.size();) {
            if (!quillthorn::detail::is_piece_byte(text[pos])) {
                ++pos;
                continue;
            }
            std::size_t end = pos;
            while (end < text.size() && quillthorn::detail::is_piece_byte(text[end])) ++end;
            result.push_back(std::string_view(text).substr(pos, end - pos));
            pos = end;
        }
        return result;
    }();
    return pieces;
}

void phrase_pass_fast(benchmark::State& state) {
    const auto& pieces = bench_pieces();
    std::string out;
    for (auto _ : state) {
        auto memo = quillthorn::detail::make_phrase_memo();  // nothing carried between runs
        out.clear();
        for (std::string_view piece : pieces) quillthorn::detail::apply_phrases(piece, *memo, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench_text().size()));
}

void phrase_pass_row_by_row(benchmark::State& state) {
    for (auto _ : state) {
        std::string out = quillthorn::detail::phrase_pass_reference(bench_text());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench_text().size()));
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

BENCHMARK(phrase_pass_fast)->Name("phrase_pass/fast")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(phrase_pass_row_by_row)->Name("phrase_pass/row_by_row")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(translate)->Name("translate")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
