#pragma once
// The commands of a tool: each command's file registers it with a static Command object,
// and the shared main runs the one named by the first argument.

#include <string>
#include <vector>

struct Command {
    using Run = int (*)(const std::vector<std::string>& args);
    Command(const char* name, const char* usage, Run run);
};
