#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "console/console.h"
#include "files/channel_table.h"
#include "files/list_entry.h"
#include "shell/command_shell.h"
#include "testing/built_programs.h"
#include "testing/file_bytes.h"
#include "testing/null_display.h"
#include "testing/run_environment.h"
#include "testing/scratch_directory.h"
#include "testing/scripted_keyboard.h"

namespace kelvora {

/// One whole run of the program on scripted keys, headless, with the real interpreter.
struct ProgramRun {
    explicit ProgramRun(std::string comspec = interpreterProgramPath())
        : program(display, script, runEnvironment(comspec)) {}

    /// Runs to the end with `typed` as the keys (13 is Enter); the script running out raises 62
    /// at the next prompt, as redirected input does.
    void run(std::string_view typed) {
        script.type(typed);
        program.run();
    }

    const Screen& screen() { return console.screen(); }

    ScriptedKeyboard script;
    NullDisplay display;
    Program program;
    Console& console = program.console();
    ChannelTable& channels = program.channels();
    CommandShell& shell = program.shell();
};

inline std::string padded(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

/// A record as the program writes them: the three fields padded with spaces.
inline std::string record(std::string_view first, std::string_view second, std::string_view sort) {
    return padded(first, 30) + padded(second, 30) + padded(sort, 36);
}

/// The lines of a work file, each without its CR LF.
inline std::vector<std::string> workLines(const std::filesystem::path& path) {
    return crlfLines(readFile(path));
}

/// A work-file line from three fields, as the tests expect the program to write it.
inline std::string expectedWorkLine(std::string_view a, std::string_view b, std::string_view c) {
    return "\"" + std::string(a) + "\",\"" + std::string(b) + "\",\"" + std::string(c) + "\"";
}

inline std::string rowText(const Screen& screen, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        text += static_cast<char>(screen.cell(row, column).character);
    }
    return text;
}

}  // namespace kelvora
