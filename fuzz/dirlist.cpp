// The chooser's list of project folders comes from disk, written by this program, an older
// one or an editor: any bytes must read, and what is read must write back to bytes that read
// the same.

#include "workspace/ProjectFolder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList folders = workspace::parseProjectList(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (workspace::parseProjectList(workspace::formatProjectList(folders)) != folders) std::abort();
    return 0;
}
