// rtftool text FILE: the file's text as the rich-text control loads it, as UTF-8, one line per
// paragraph (a line break inside a paragraph starts a new line too). A ".txt" file, or any
// other that is not RTF, reads as windows-1251 plain text.

#include "Commands.h"
#include "ToolFiles.h"

#include <cstdio>

namespace {

int printText(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    LoadedControl loaded(args[0]);
    const TRichEditStrings& lines = loaded.control().Lines;
    for (int index = 0, count = lines.Count(); index < count; ++index) {
        QString line = lines.Get(index);
        line.replace(QLatin1Char('\v'), QLatin1Char('\n'));
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    }
    return 0;
}

const Command command("text", "FILE", printText);

}  // namespace
