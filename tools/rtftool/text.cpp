// rtftool text FILE: the text that shows when the rich-text control loads the file (hidden text
// left out), as UTF-8, one line per paragraph (a line break inside a paragraph starts a new
// line too). A ".txt" file, or any other that is not RTF, reads as windows-1251 plain text.

#include "Commands.h"
#include "ToolFiles.h"

#include "richtext/RichTextFormats.h"

#include <QTextBlock>

#include <cstdio>
#include <unordered_map>

namespace {

int printText(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    LoadedControl loaded(args[0]);
    TLgRichEdit& control = loaded.control();
    const richedit::CharFormat defaults = control.charFormat(richedit::SCF_DEFAULT);
    // A text has few distinct formats and many fragments: each format is read once.
    std::unordered_map<int, bool> hiddenFormats;
    auto hidden = [&](const QTextFragment& fragment) {
        auto [found, added] = hiddenFormats.try_emplace(fragment.charFormatIndex());
        if (added) found->second = richedit::charFormatOf(fragment.charFormat(), defaults).effects & richedit::CFE_HIDDEN;
        return found->second;
    };
    QString line;
    QByteArray bytes;
    QTextBlock block = control.document()->firstBlock();
    for (int index = 0, count = control.Lines.Count(); index < count; ++index, block = block.next()) {
        // The block's text in one piece, hidden fragments cut out from the end back.
        line = block.text();
        for (QTextBlock::iterator it = block.end(); it != block.begin();) {
            const QTextFragment fragment = (--it).fragment();
            if (hidden(fragment)) line.remove(fragment.position() - block.position(), fragment.length());
        }
        line.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
        line.remove(QChar(QChar::ObjectReplacementCharacter));
        bytes = line.toUtf8();
        bytes += '\n';
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    }
    return 0;
}

const Command command("text", "FILE", printText);

}  // namespace
