#include "ToolFiles.h"

#include "platform/text/Files.h"
#include "platform/rtf/PlainText.h"
#include "platform/rtf/RtfReader.h"

#include <stdexcept>

QByteArray readInputFile(const std::string& path) {
    auto bytes = readWholeFile(QString::fromStdString(path));
    if (!bytes) throw std::runtime_error("cannot read " + path);
    return std::move(*bytes);
}

void writeOutputFile(const std::string& path, const QByteArray& bytes) {
    if (!writeFileAtomically(QString::fromStdString(path), bytes)) throw std::runtime_error("cannot write " + path);
}

std::string_view bytesOf(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

rtf::Document readDocumentFile(const std::string& path) {
    const QByteArray file = readInputFile(path);
    const std::string_view bytes = bytesOf(file);
    try {
        return rtf::readRtf(bytes);
    } catch (const rtf::FormatError&) {
        return rtf::readPlainText(bytes);
    }
}
