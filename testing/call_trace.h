#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelvora {

/// The library that traces and fails chosen file-system calls of the programs a test starts;
/// its rules are described at the top of testing/faults/call_faults.cpp.
inline std::string callFaultsLibrary() {
    return KELVORA_BINARY_DIR "/testing/faults/libkelvora_call_faults.so";
}

/// The environment entries ("NAME=value") that make a program, and every program it starts,
/// trace its calls to `traceFile` and apply `faults` (rules separated by ';'; none when empty).
inline std::vector<std::string> callFaultEnvironment(const std::filesystem::path& traceFile,
                                                     const std::string& faults = "") {
    // The sanitizers' runtime no longer comes first; it may run all the same.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> entries = {"LD_PRELOAD=" + callFaultsLibrary(),
                                        "ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                                            (asan ? ":" : "") + "verify_asan_link_order=0",
                                        "KELVORA_CALL_TRACE=" + traceFile.string()};
    if (!faults.empty())
        entries.push_back("KELVORA_CALL_FAULTS=" + faults);
    return entries;
}

/// Puts callFaultEnvironment() into the calling (child) process's environment.
inline void useCallFaults(const std::filesystem::path& traceFile, const std::string& faults = "") {
    for (const std::string& entry : callFaultEnvironment(traceFile, faults)) {
        const std::size_t equals = entry.find('=');
        ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

/// One call as the library traced it.
struct TracedCall {
    long pid = 0;
    std::string program;
    /// tmpfile, create, fsync, rename, link, unlink, fchmod or fchown.
    std::string call;
    /// 'f' for a file, 'd' for a folder, '-' when the call failed.
    char kind = '-';
    unsigned long inode = 0;
    std::string path;
    std::string second;
    /// "0", or the errno name of the failure, or the name of the signal the call sent.
    std::string result;

    bool succeeded() const { return result == "0"; }
};

/// The calls traced to `traceFile`, in the order they were made.
inline std::vector<TracedCall> tracedCalls(const std::filesystem::path& traceFile) {
    std::ifstream in(traceFile);
    std::vector<TracedCall> calls;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 8)
            continue;
        calls.push_back({std::stol(fields[0]), fields[1], fields[2], fields[3].front(),
                         std::stoul(fields[4]), fields[5], fields[6], fields[7]});
    }
    return calls;
}

}  // namespace kelvora
