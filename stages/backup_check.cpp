#include "stages/backup_check.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/error_code.h"
#include "files/file_name.h"

namespace {

/// Where `check` puts the name on the disk; nothing when it fails the check or its folder is
/// missing.
std::optional<std::string> pathOnDisk(std::string_view name, FileName (*check)(std::string_view)) {
    try {
        return resolveOnDisk(check(name));
    } catch (const Failure&) {
        return std::nullopt;
    }
}

bool isNonEmptyFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

bool sameBytes(const std::string& first, const std::string& second) {
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    if (!a || !b)
        return false;
    std::vector<char> bufferA(1 << 16);
    std::vector<char> bufferB(1 << 16);
    while (true) {
        a.read(bufferA.data(), static_cast<std::streamsize>(bufferA.size()));
        b.read(bufferB.data(), static_cast<std::streamsize>(bufferB.size()));
        if (a.gcount() != b.gcount() || a.bad() || b.bad())
            return false;
        if (!std::equal(bufferA.begin(), bufferA.begin() + a.gcount(), bufferB.begin())) {
            return false;
        }
        if (a.gcount() == 0 || a.eof())
            return a.eof() && b.eof();
    }
}

}  // namespace

void verifyBackup(std::string_view listFile, std::string_view backupName) {
    const std::optional<std::string> list = pathOnDisk(listFile, checkFileName);
    if (!list || !isNonEmptyFile(*list))
        return;
    // The backup is the file the interpreter's copy command wrote, named by its rules.
    const std::optional<std::string> backup = pathOnDisk(backupName, checkCommandFileName);
    if (!backup || !sameBytes(*list, *backup))
        raise(ErrorCode::PathFileAccessError);
}
