/*
 * Confirms that a listing file was copied faithfully to its backup and raises a path/file access
 * failure if not. Both names are first resolved to disk paths, each by its own naming rules, and
 * the contents are then compared.
 */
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

bool isNonEmptyFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

/// The two files hold the same bytes: same size, then compared a block at a time.
bool sameBytes(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    // The caller has already found the first file to be regular, so only the second is checked
    // here.
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0 || !S_ISREG(b.st_mode) ||
        a.st_size != b.st_size)
        return false;
    std::ifstream inA(first, std::ios::binary);
    std::ifstream inB(second, std::ios::binary);
    constexpr std::streamsize block = 1 << 16;
    std::vector<char> bufferA(block);
    std::vector<char> bufferB(block);
    // A file of 150000 bytes is compared in pieces of 65536, 65536 and 18928. A read that comes up
    // short counts as a difference.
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
    const std::optional<std::string> list = diskPathOf(examineFileName(listFile));
    // A listing that has no disk path, is missing or is empty needs no backup, so the check
    // passes.
    if (!list || !isNonEmptyFile(*list))
        return;
    // The backup is the file the interpreter's copy command wrote, named by its rules.
    const std::optional<std::string> backup = diskPathOf(examineCommandFileName(backupName));
    // A missing backup fails just like a differing one.
    if (!backup || !sameBytes(*list, *backup))
        throwFailure(ErrorCode::PathFileAccessError);
}

}  // namespace kelvora
