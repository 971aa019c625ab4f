// rtftool text FILE: the file's text as UTF-8, one line per paragraph (a line break inside a
// paragraph starts a new line too). A file that is not RTF reads as windows-1251 plain text,
// as the rich-edit window falls back to it.

#include "Commands.h"
#include "ToolFiles.h"

#include <cstdio>

namespace {

int printText(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    const rtf::Document document = readDocumentFile(args[0]);
    for (std::size_t paragraph = 0; paragraph < document.paragraphCount(); ++paragraph) {
        std::string line = document.paragraphText(paragraph);
        for (char& c : line) {
            if (c == '\v') c = '\n';
        }
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}

const Command command("text", "FILE", printText);

}  // namespace
