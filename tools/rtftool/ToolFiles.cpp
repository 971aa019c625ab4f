#include "ToolFiles.h"

#include "platform/text/Files.h"
#include "platform/rtf/PlainText.h"
#include "platform/rtf/RtfReader.h"

#include <stdexcept>

std::string readInputFile(const std::string& path) {
    const auto bytes = readWholeFile(QString::fromStdString(path));
    if (!bytes) throw std::runtime_error("cannot read " + path);
    return bytes->toStdString();
}

void writeOutputFile(const std::string& path, const std::string& bytes) {
    if (!writeFileAtomically(QString::fromStdString(path), QByteArray::fromStdString(bytes))) throw std::runtime_error("cannot write " + path);
}

rtf::Document readDocumentFile(const std::string& path) {
    const std::string bytes = readInputFile(path);
    try {
        return rtf::readRtf(bytes);
    } catch (const rtf::FormatError&) {
        return rtf::readPlainText(bytes);
    }
}
