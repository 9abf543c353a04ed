#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>

namespace kelvora {

/// Runs `command` with /bin/sh in the current folder: its exit status (-1 when it could not be
/// started or did not exit) and what it printed on standard output.
inline std::pair<int, std::string> shellOutput(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, text};
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, count);
    const int status = ::pclose(pipe);
    return {status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

}  // namespace kelvora
