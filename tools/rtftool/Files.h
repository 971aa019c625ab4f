#pragma once
// Whole-file reads and writes for the rtftool commands; a failure throws with the path.

#include <string>

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes);
