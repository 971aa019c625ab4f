// rtftool objects FILE DIR: one line per embedded object of the file, in document order: its
// class, its kind (package, link or opaque), its size (the packaged file's bytes, 0 for a
// link, the object data's bytes for any other) and its name (the packaged file's, the link's
// source), separated by tabs. Each package's file is written into DIR under its safe base name
// alone; a name already written gets " (2)", " (3)", ... before its extension.

#include "Commands.h"
#include "ToolFiles.h"

#include "rtf/ObjectData.h"
#include "rtf/RtfReader.h"


#include <cstdio>
#include <set>

namespace {

std::string freeName(const std::string& name, std::set<std::string>& used) {
    std::string candidate = name;
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    for (int number = 2; used.count(candidate) > 0; ++number) candidate = stem + " (" + std::to_string(number) + ")" + extension;
    used.insert(candidate);
    return candidate;
}

int listObjects(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    const QByteArray file = readInputFile(args[0]);
    const rtf::Document document = rtf::readRtf(bytesOf(file));
    std::set<std::string> used;
    for (std::size_t paragraph = 0; paragraph < document.paragraphCount(); ++paragraph) {
        for (const rtf::Run& run : document.runs(paragraph)) {
            const rtf::Object* object = document.object(run);
            if (!object) continue;
            const rtf::ObjectContents contents = rtf::objectContents(*object);
            switch (contents.kind) {
            case rtf::ObjectKind::Package: {
                const std::string name = freeName(rtf::safeBaseName(contents.package.fileName.empty() ? contents.package.label : contents.package.fileName), used);
                std::printf("%s\tpackage\t%zu\t%s\n", object->className.c_str(), contents.package.data.size(), name.c_str());
                writeOutputFile(args[1] + "/" + name, QByteArray::fromStdString(contents.package.data));
                break;
            }
            case rtf::ObjectKind::Link: std::printf("%s\tlink\t0\t%s\n", object->className.c_str(), contents.linkPath.c_str()); break;
            case rtf::ObjectKind::Opaque:
                std::printf("%s\topaque\t%zu\t\n", object->className.c_str(), rtf::objectData(object->source).value_or(std::string()).size());
                break;
            }
        }
    }
    return 0;
}

const Command command("objects", "FILE DIR", listObjects);

}  // namespace
