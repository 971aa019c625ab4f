// rtftool resave IN OUT: reads IN (RTF, or plain text when it is refused as RTF) and writes it
// as RTF.

#include "Commands.h"
#include "ToolFiles.h"

#include "platform/rtf/RtfWriter.h"

namespace {

int resave(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    const rtf::Document document = readDocumentFile(args[0]);
    writeOutputFile(args[1], QByteArray::fromStdString(rtf::writeRtf(document)));
    return 0;
}

const Command command("resave", "IN OUT", resave);

}  // namespace
