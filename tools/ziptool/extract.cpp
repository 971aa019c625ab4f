// ziptool extract ARCHIVE DESTDIR [--password P] [--overwrite always|never|ifnewer|ifolder]
// [--recreate-dirs]: every entry into DESTDIR. Entries that cannot be extracted are named on
// standard error and make the exit status 1; those the overwrite mode keeps are not failures.
// SIGINT, SIGTERM or SIGHUP ends it by that signal, with no temporary file left behind.

#include "Commands.h"
#include "Escaped.h"
#include "Interrupts.h"

#include "zip/LgUnZip.h"

#include <cstdio>
#include <stdexcept>

namespace {

// Boxes go to standard error, answered as without windows; the only one extraction shows
// without a prompt is an error (an unknown compression method).
class ConsoleUi : public InterruptibleUi {
public:
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), escaped(text).c_str());
        errors = errors || buttons == MsgButtons::Ok;
        return InterruptibleUi::messageBox(text, caption, buttons);
    }
    bool errors = false;
};

TUZOverwriteMode overwriteModeNamed(const std::string& name) {
    if (name == "always") return Always;
    if (name == "never") return Never;
    if (name == "ifnewer") return ifNewer;
    if (name == "ifolder") return ifOlder;
    throw std::invalid_argument("unknown overwrite mode " + name);
}

const char* reasonText(TSkipReason reason) {
    switch (reason) {
    case srBadPassword: return "wrong password";
    case srNoOverwrite: return "kept the existing file";
    case srFileOpenError: return "corrupt entry";
    case srCreateError: return "cannot create the file";
    }
    return "skipped";
}

int extract(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    ConsoleUi ui;
    TLgUnZip zip(linuxFileSystem(), ui);
    zip.DoAll = true;
    zip.OverwriteMode = Never;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--password" && i + 1 < args.size()) {
            zip.Password = args[++i];
        } else if (args[i] == "--overwrite" && i + 1 < args.size()) {
            zip.OverwriteMode = overwriteModeNamed(args[++i]);
        } else if (args[i] == "--recreate-dirs") {
            zip.RecreateDirs = true;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) throw std::invalid_argument("an archive and a destination folder are needed");

    bool failed = false;
    zip.OnSkippingFile = [&](TLgUnZip& sender, TSkipReason reason, const std::string& name, int) {
        const std::string why = reason == srCreateError && !sender.CreateErrorReason.empty() ? " (" + sender.CreateErrorReason + ")" : "";
        std::fprintf(stderr, "%s: %s%s\n", escaped(name).c_str(), reasonText(reason), why.c_str());
        failed = failed || reason != srNoOverwrite;
    };
    zip.OnBadCRC = [&](TLgUnZip& sender, std::uint32_t, std::uint32_t, int index) {
        std::fprintf(stderr, "%s: corrupt data\n", escaped(sender.Entry(index).fullName()).c_str());
        failed = true;
    };
    zip.SetZipName(positional[0]);
    zip.SetDestDir(positional[1]);
    zip.UnZip();
    return failed || ui.errors ? 1 : 0;
}

const Command command("extract", "ARCHIVE DESTDIR [--password P] [--overwrite always|never|ifnewer|ifolder] [--recreate-dirs]",
                      escapingErrors<interruptible<extract>>);

}  // namespace
