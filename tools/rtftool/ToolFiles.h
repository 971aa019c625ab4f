#pragma once
// The rtftool commands' file access over the platform's file wrapper; a failure throws with
// the path, which the tool's main prints.

#include <string>

std::string readInputFile(const std::string& path);
void writeOutputFile(const std::string& path, const std::string& bytes);
