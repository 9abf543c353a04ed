#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/file_bytes.h"

namespace kelvora {

/// A stand-in for the command interpreter: a script in `folder` that writes down the command text
/// it is handed, one line per command, and does nothing else.
class RecordingInterpreter {
  public:
    explicit RecordingInterpreter(const std::filesystem::path& folder)
        : script_(folder / "recording-interpreter"), log_(folder / "recorded-commands") {
        writeFile(script_, "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + log_.string() + "'\n");
        std::filesystem::permissions(script_, std::filesystem::perms(0755));
    }

    /// The environment entry that names it.
    std::string comspec() const { return "COMSPEC=" + script_.string(); }

    /// The command texts it was handed, in order.
    std::vector<std::string> commands() const {
        std::vector<std::string> lines;
        const std::string bytes = readFile(log_);
        for (std::size_t start = 0; start < bytes.size();) {
            const std::size_t end = bytes.find('\n', start);
            lines.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

  private:
    std::filesystem::path script_;
    std::filesystem::path log_;
};

}  // namespace kelvora
