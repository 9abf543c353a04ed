#include "stages/backup_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "files/disk_path.h"
#include "files/file_name.h"

namespace kelvora {

namespace {

/// Where the name, read by `examine`, lies on the disk; nothing when it fails the check or its
/// folder is missing.
std::optional<std::string> pathOnDisk(std::string_view name,
                                      Outcome<FileName> (*examine)(std::string_view)) {
    const Outcome<FileName> checked = examine(name);
    if (!checked)
        return std::nullopt;
    Outcome<std::string> path = locateOnDisk(*checked);
    if (!path)
        return std::nullopt;
    return *std::move(path);
}

bool isNonEmptyFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

/// The two files hold the same bytes: same size, then compared a block at a time.
bool sameBytes(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0 || !S_ISREG(b.st_mode) ||
        a.st_size != b.st_size)
        return false;
    std::ifstream inA(first, std::ios::binary);
    std::ifstream inB(second, std::ios::binary);
    constexpr std::streamsize block = 1 << 16;
    std::vector<char> bufferA(block);
    std::vector<char> bufferB(block);
    for (std::streamsize left = a.st_size; left > 0;) {
        const std::streamsize piece = std::min(left, block);
        if (!inA.read(bufferA.data(), piece) || !inB.read(bufferB.data(), piece) ||
            !std::equal(bufferA.begin(), bufferA.begin() + piece, bufferB.begin()))
            return false;
        left -= piece;
    }
    return true;
}

}  // namespace

void verifyBackup(std::string_view listFile, std::string_view backupName) {
    const std::optional<std::string> list = pathOnDisk(listFile, examineFileName);
    if (!list || !isNonEmptyFile(*list))
        return;
    // The backup is the file the interpreter's copy command wrote, named by its rules.
    const std::optional<std::string> backup = pathOnDisk(backupName, examineCommandFileName);
    if (!backup || !sameBytes(*list, *backup))
        throwFailure(ErrorCode::PathFileAccessError);
}

}  // namespace kelvora
