// Page files are downloaded from anywhere: the header reader takes any bytes.

#include "platform/text/TextList.h"
#include "web/pages/PageHeader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList lines = parseTextList(QByteArrayView(data, static_cast<qsizetype>(size)));
    for (const char* key : {"HidePage", "DownloadURL", "", "<!--"}) findKomand(lines, QString::fromLatin1(key));
    return 0;
}
