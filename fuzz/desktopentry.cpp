// The desktop's association and entry files are the user's and the system's: any bytes must
// read, and no value read holds a line break or the list separator.

#include "textfiles/DesktopEntry.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    for (const char* group : {"Desktop Entry", "Default Applications", "MIME Cache"}) {
        for (const char* key : {"Name", "x-scheme-handler/foo"}) {
            for (const QString& value : textfiles::desktopEntryValues(bytes, group, key)) {
                if (value.isEmpty() || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char(';'))) std::abort();
            }
        }
    }
    return 0;
}
