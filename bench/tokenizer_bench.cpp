// tokenizePkgInfo against a splitter built on memchr that appends the same tokens to a vector,
// on the real package-info string and on inputs from 16 bytes to 64 KiB.

#include <benchmark/benchmark.h>
#include <string.h>

#include <string>
#include <vector>

#include "BenchMain.h"
#include "DirectHint.h"
#include "Format.h"
#include "IZelksvc.h"

namespace zelkbench {
namespace {

constexpr double kGoal = 2.0;  // at least half the baseline's speed
constexpr size_t kInputSizes[] = {16, 256, 4096, 65536};
constexpr size_t kTokenSizes[] = {4, 64, 1024};

// Tokens of `token_size` letters, each followed by '/', cut to `size` bytes.
std::string makeInput(size_t size, size_t token_size) {
    std::string text;
    text.reserve(size);
    while (text.size() < size) {
        for (size_t i = 0; i < token_size && text.size() < size; ++i) {
            text.push_back(static_cast<char>('a' + (text.size() % 26)));
        }
        if (text.size() < size) text.push_back('/');
    }
    return text;
}

// The baseline: non-empty runs between '/' characters, found with memchr.
void splitWithMemchr(const char* text, std::vector<std::string>* tokens) {
    const char* begin = text;
    const char* const end = text + strlen(text);
    while (begin < end) {
        const void* found = memchr(begin, '/', static_cast<size_t>(end - begin));
        const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
        if (stop != begin) tokens->emplace_back(begin, static_cast<size_t>(stop - begin));
        begin = stop + 1;
    }
}

std::string inputName(size_t size, size_t token_size) {
    return std::to_string(size) + "B/token" + std::to_string(token_size);
}

void tokenizeBaseline(benchmark::State& state, const std::string& input) {
    for (auto _ : state) {
        std::vector<std::string> tokens;
        splitWithMemchr(input.c_str(), &tokens);
        benchmark::DoNotOptimize(tokens.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}

void tokenizeLibrary(benchmark::State& state, const std::string& input) {
    const std::string delim = "/";
    std::vector<std::string> expected;
    splitWithMemchr(input.c_str(), &expected);
    for (auto _ : state) {
        std::vector<std::string> tokens;
        tokenizePkgInfo(input.c_str(), delim, &tokens);
        benchmark::DoNotOptimize(tokens.data());
        benchmark::ClobberMemory();
    }
    std::vector<std::string> tokens;
    tokenizePkgInfo(input.c_str(), delim, &tokens);
    if (tokens != expected) state.SkipWithError("the tokens differ from the baseline's");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}

void registerPair(const std::string& name, const std::string& input) {
    benchmark::RegisterBenchmark(("tokenizer/baseline/" + name).c_str(), tokenizeBaseline, input);
    benchmark::RegisterBenchmark(("tokenizer/library/" + name).c_str(), tokenizeLibrary, input);
}

Row compare(const Results& results, const std::string& key, const std::string& label, size_t size) {
    const Measurement* library = results.find("tokenizer/library/" + key);
    const Measurement* baseline = results.find("tokenizer/baseline/" + key);
    if (library == nullptr || baseline == nullptr) return {};
    const double ratio = library->ns / baseline->ns;
    const double bytes = static_cast<double>(size);
    auto figure = [bytes](const Measurement& m) {
        return formatRate(m.counter("bytes_per_second"), "B/s") + ", " +
               formatPer(m.ns / bytes, "ns/B");
    };
    return Row{"tokenizer",
               label,
               figure(*library),
               figure(*baseline),
               formatRatio(ratio),
               goalAtMost(kGoal),
               verdictAtMost(ratio, kGoal)};
}

std::vector<Row> rows(const Results& results) {
    std::vector<Row> out;
    const std::string info = kHintInfo;
    if (Row row = compare(results, "pkginfo",
                          "package info (" + std::to_string(info.size()) + " B, 4 fields)",
                          info.size());
        !row.group.empty()) {
        out.push_back(row);
    }
    for (size_t token : kTokenSizes) {
        for (size_t size : kInputSizes) {
            const std::string label =
                    std::to_string(size) + " B, " + std::to_string(token) + "-byte tokens";
            if (Row row = compare(results, inputName(size, token), label, size);
                !row.group.empty()) {
                out.push_back(row);
            }
        }
    }
    return out;
}

}  // namespace
}  // namespace zelkbench

int main(int argc, char** argv) {
    using namespace zelkbench;
    registerPair("pkginfo", kHintInfo);
    for (size_t token : kTokenSizes) {
        for (size_t size : kInputSizes)
            registerPair(inputName(size, token), makeInput(size, token));
    }
    return runBenchmarks(argc, argv, rows);
}
