#pragma once
// The rtftool commands' file access over the platform's file wrapper; a failure throws with
// the path, which the tool's main prints.

#include "platform/rtf/RtfDocument.h"

#include <string>

std::string readInputFile(const std::string& path);
void writeOutputFile(const std::string& path, const std::string& bytes);

// The file as the rich-edit window loads it: RTF, or plain text when it refuses it as RTF.
rtf::Document readDocumentFile(const std::string& path);
