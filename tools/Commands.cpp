/*
 * Keeps a list of commands that static Command objects fill before main runs, and a main that runs
 * the one named by the first argument with the rest as its arguments. An exception from a command
 * is printed and gives exit code 1; no argument or no match prints every usage line and returns 2.
 */
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

struct Entry {
    const char* name;
    const char* usage;
    Command::Run run;
};

// A function-local static is built on first call, so the list exists whenever a Command
// constructor in any file runs, whatever order files initialise in.
std::vector<Entry>& commands() {
    static std::vector<Entry> all;
    return all;
}

}  // namespace

Command::Command(const char* name, const char* usage, Run run) { commands().push_back({name, usage, run}); }

int main(int argc, char** argv) {
    if (argc >= 2) {
        for (const Entry& entry : commands()) {
            if (std::strcmp(entry.name, argv[1]) == 0) {
                try {
                    return entry.run(std::vector<std::string>(argv + 2, argv + argc));
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
                    return 1;
                }
            }
        }
    }
    std::fprintf(stderr, "usage:\n");
    for (const Entry& entry : commands()) std::fprintf(stderr, "  %s %s %s\n", argv[0], entry.name, entry.usage);
    return 2;
}
