// rtftool resave IN OUT: loads IN into the rich-text control and saves it as OUT, each in the
// format its extension picks (RTF for any name but ".txt").

#include "Commands.h"
#include "ToolFiles.h"

namespace {

int resave(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    LoadedControl loaded(args[0]);
    loaded.control().Lines.SaveToFile(QString::fromStdString(args[1]));
    return 0;
}

const Command command("resave", "IN OUT", resave);

}  // namespace
