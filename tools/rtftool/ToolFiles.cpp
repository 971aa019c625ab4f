/*
 * Adapts the textfiles helpers to std::string paths, throwing with the path when a read or an
 * atomic write fails, and views a QByteArray's bytes without copying them. LoadedControl sets up a
 * Qt application, offscreen when no display variable is set, before loading a file into its
 * control's lines.
 */
#include "ToolFiles.h"

#include "textfiles/Files.h"

#include <cstdlib>
#include <stdexcept>

QByteArray readInputFile(const std::string& path) {
    auto bytes = textfiles::readWholeFile(QString::fromStdString(path));
    if (!bytes) throw std::runtime_error("cannot read " + path);
    return std::move(*bytes);
}

void writeOutputFile(const std::string& path, const QByteArray& bytes) {
    if (!textfiles::writeFileAtomically(QString::fromStdString(path), bytes))
        throw std::runtime_error("cannot write " + path);
}

std::string_view bytesOf(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

namespace {

// Widgets need a display; without one the control runs offscreen.
int prepareDisplay() {
    // The final argument 0 keeps any QT_QPA_PLATFORM the caller already set.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 1;
}

// Kept static because the Qt application takes argc by reference and argv by pointer, so both must
// outlive it.
char programName[] = "rtftool";
char* arguments[] = {programName, nullptr};

}  // namespace

// Calling prepareDisplay in argc_'s initialiser sets the platform variable before application_ is
// built, as long as argc_ comes before application_ among the members.
LoadedControl::LoadedControl(const std::string& path) : argc_(prepareDisplay()), application_(argc_, arguments) {
    control_.Lines.LoadFromFile(QString::fromStdString(path));
}
