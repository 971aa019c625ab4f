/*
 * Reads files whole into strings and writes them whole through a sibling file named with .part
 * appended, which is renamed over the target only after it is fully written. A failed write
 * removes the .part and throws, leaving the target untouched. readGifFile also rejects an empty
 * file before the GIF reader sees it.
 */
#include "GifToolFiles.h"

#include "gif/GifError.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::string readInputFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeOutputFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check makes a failure to flush the last buffered bytes show in the
        // stream state.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary);
            throw std::runtime_error("cannot write " + path);
        }
    }
    std::filesystem::rename(temporary, path);
}

void readGifFile(const std::string& path, gif::Picture& picture) {
    const std::string bytes = readInputFile(path);
    // The reader takes no bytes as an empty picture; for the tool an empty file is no GIF.
    if (bytes.empty()) throw gif::Error(gif::kUnknownVersion);
    gif::readGifStream(picture, bytes);
}
