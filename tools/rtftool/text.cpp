// rtftool text FILE: the text that shows when the rich-text control loads the file (hidden text
// left out), as UTF-8, one line per paragraph (a line break inside a paragraph starts a new
// line too). A ".txt" file, or any other that is not RTF, reads as windows-1251 plain text.

#include "Commands.h"
#include "ToolFiles.h"

#include "platform/RichTextFormats.h"

#include <QTextBlock>

#include <cstdio>

namespace {

int printText(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    LoadedControl loaded(args[0]);
    TLgRichEdit& control = loaded.control();
    const richedit::CharFormat defaults = control.charFormat(richedit::SCF_DEFAULT);
    for (int index = 0, count = control.Lines.Count(); index < count; ++index) {
        QString line;
        const QTextBlock block = control.document()->findBlockByNumber(index);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (richedit::charFormatOf(fragment.charFormat(), defaults).effects & richedit::CFE_HIDDEN) continue;
            line += fragment.text();
        }
        line.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
        line.remove(QChar(QChar::ObjectReplacementCharacter));
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    }
    return 0;
}

const Command command("text", "FILE", printText);

}  // namespace
