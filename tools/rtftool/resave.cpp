// rtftool resave IN OUT: reads IN (RTF, or plain text when it is not RTF) and writes it as RTF.

#include "Commands.h"
#include "ToolFiles.h"

#include "platform/rtf/PlainText.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

namespace {

int resave(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    const std::string bytes = readInputFile(args[0]);
    const rtf::Document document = rtf::looksLikeRtf(bytes) ? rtf::readRtf(bytes) : rtf::readPlainText(bytes);
    writeOutputFile(args[1], rtf::writeRtf(document));
    return 0;
}

const Command command("resave", "IN OUT", resave);

}  // namespace
