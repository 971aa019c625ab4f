#pragma once
// Files of giftool: whole files in, whole files out (written beside the target and renamed
// over it only when complete), and the GIF read from a file.

#include "gif/GifFile.h"

#include <string>

std::string readInputFile(const std::string& path);
void writeOutputFile(const std::string& path, const std::string& bytes);
// The GIF in the file; a file that is not one raises the reader's error.
void readGifFile(const std::string& path, gif::Picture& picture);
