#pragma once
// The rtftool commands' file access over the platform's file wrapper; a failure throws with
// the path, which the tool's main prints.

#include "platform/rtf/RtfDocument.h"

#include <QByteArray>

#include <string>
#include <string_view>

QByteArray readInputFile(const std::string& path);
void writeOutputFile(const std::string& path, const QByteArray& bytes);
// The bytes of a QByteArray, without a copy.
std::string_view bytesOf(const QByteArray& bytes);

// The file as the rich-edit window loads it: RTF, or plain text when it refuses it as RTF.
rtf::Document readDocumentFile(const std::string& path);
