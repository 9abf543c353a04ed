// Feeds arbitrary bytes to readFields through a real text input channel. The first three bytes
// choose the destination widths; the rest is the file. Every call must store bytes of the file
// or spaces (never a zero byte), must advance, and must agree with endOfFile.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/failure.h"
#include "files/channel_table.h"

using namespace kelvora;

namespace {

// The input file lies in a folder of its own, named within the short-name rules, and is reached
// by its absolute name: the fuzzer's own relative paths (corpus, artifacts) keep working.
char directory[] = "/tmp/kvXXXXXX";
std::string inputPath;

void removeDirectory() {
    unlink(inputPath.c_str());
    rmdir(directory);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (mkdtemp(directory) == nullptr)
        abort();
    inputPath = std::string(directory) + "/input";
    atexit(removeDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    std::vector<char> fields[3];
    for (int i = 0; i < 3; ++i)
        fields[i].resize(data[i] % 64);
    FILE* file = fopen(inputPath.c_str(), "wb");
    if (file == nullptr || fwrite(data + 3, 1, size - 3, file) != size - 3 || fclose(file) != 0)
        abort();

    ChannelTable table;
    table.openInputFile(ResolvedName::program(inputPath), 1);
    // Each value takes at least one byte, so a call per byte of the file is the most there is.
    for (size_t call = 0; call <= size; ++call) {
        bool atEnd = table.endOfFile(1);
        try {
            table.readFields(1, fields[0], fields[1], fields[2]);
        } catch (const Failure& failure) {
            if (failure.code() != ErrorCode::InputPastEndOfFile)
                abort();
            table.closeAll();
            return 0;
        }
        if (atEnd)
            abort();  // values read at end of data
        for (const std::vector<char>& field : fields) {
            for (char byte : field) {
                if (byte == 0)
                    abort();  // zero bytes are dropped, never stored
            }
        }
    }
    abort();  // the reader stopped advancing
}
