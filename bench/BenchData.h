#pragma once
// The data the benchmarks run on (16 MB of generated text, records and noise, or a file),
// zlib as the reference both ways, and the clock.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

using Bytes = std::vector<std::uint8_t>;

// Words from a vocabulary of 4000 drawn with Zipf's law, lines of about 70 columns.
inline void appendText(Bytes& out, std::size_t size, std::mt19937& random) {
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 4000; ++i) {
        std::string word;
        const int length = 2 + int(random() % 9);
        for (int k = 0; k < length; ++k) word += char('a' + random() % 26);
        vocabulary.push_back(word);
    }
    std::vector<double> weights;
    for (int i = 0; i < 4000; ++i) weights.push_back(1.0 / (i + 1));
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::size_t column = 0;
    const std::size_t end = out.size() + size;
    while (out.size() < end) {
        const std::string& word = vocabulary[pick(random)];
        out.insert(out.end(), word.begin(), word.end());
        column += word.size() + 1;
        if (column > 70) {
            out.push_back('\n');
            column = 0;
        } else {
            out.push_back(' ');
        }
    }
}

inline void appendRecords(Bytes& out, std::size_t size, std::mt19937& random) {
    const std::size_t end = out.size() + size;
    for (std::uint32_t i = 0; out.size() < end; ++i) {
        const std::uint32_t values[] = {i, i * 7 + 3, std::uint32_t(random() % 1000), std::uint32_t(random() % 3)};
        for (std::uint32_t v : values)
            for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
    }
}

inline Bytes generatedData() {
    std::mt19937 random(1);
    Bytes data;
    appendText(data, 10u << 20, random);
    appendRecords(data, 4u << 20, random);
    for (int i = 0; i < (2 << 20); ++i) data.push_back(std::uint8_t(random()));
    return data;
}

inline Bytes readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(std::string("cannot read ") + path);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// zlib's raw deflate stream of the input, the reference both ways.
inline Bytes zlibDeflate(const Bytes& input, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    Bytes output(deflateBound(&z, uLong(input.size())));
    z.next_in = const_cast<Bytes::value_type*>(input.data());
    z.avail_in = uInt(input.size());
    z.next_out = output.data();
    z.avail_out = uInt(output.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib deflate");
    output.resize(z.total_out);
    deflateEnd(&z);
    return output;
}

// zlib's raw inflate into an output of the size expected; true when the stream fills it exactly.
inline bool zlibInflate(const Bytes& stream, Bytes& output) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytes::value_type*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = output.data();
    z.avail_out = uInt(output.size());
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return status == Z_STREAM_END && z.total_out == output.size();
}

// The best of a few runs, in seconds.
template <class Run>
double bestSeconds(Run run, int runs = 5) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
