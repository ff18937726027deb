// tokenizePkgInfo against a splitter built on memchr that appends the same tokens to a vector,
// on the real package-info string and on inputs from 16 bytes to 64 KiB. Each pair must produce
// the same tokens.

#include <benchmark/benchmark.h>
#include <string.h>

#include <string>
#include <vector>

#include "DirectHint.h"
#include "IZelksvc.h"

namespace zelkbench {
namespace {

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

// The input of a run: the real package-info string, or the text range(0) bytes long made of
// range(1)-letter tokens.
std::string input(const benchmark::State& state) {
    if (state.range(0) == 0) return kHintInfo;
    return makeInput(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
}

void baseTokenize(benchmark::State& state) {
    const std::string text = input(state);
    for (auto _ : state) {
        std::vector<std::string> tokens;
        splitWithMemchr(text.c_str(), &tokens);
        benchmark::DoNotOptimize(tokens.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void libTokenize(benchmark::State& state) {
    const std::string text = input(state);
    const std::string delim = "/";
    for (auto _ : state) {
        std::vector<std::string> tokens;
        tokenizePkgInfo(text.c_str(), delim, &tokens);
        benchmark::DoNotOptimize(tokens.data());
        benchmark::ClobberMemory();
    }
    std::vector<std::string> tokens, expected;
    tokenizePkgInfo(text.c_str(), delim, &tokens);
    splitWithMemchr(text.c_str(), &expected);
    if (tokens != expected) state.SkipWithError("the tokens differ from the baseline's");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The package-info string (0/0), then every input size with every token size.
void inputs(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"bytes", "token"})->Args({0, 0});
    benchmark->ArgsProduct({{16, 256, 4096, 65536}, {4, 64, 1024}});
}

BENCHMARK(baseTokenize)->Name("base/tokenizer")->Apply(inputs);
BENCHMARK(libTokenize)->Name("lib/tokenizer")->Apply(inputs);

}  // namespace
}  // namespace zelkbench
