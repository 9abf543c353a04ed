#include "lists/replaced_list.h"

#include <sys/stat.h>

#include <algorithm>

#include "lists/list_backup.h"
#include "names/disk_path.h"
#include "names/file_name.h"

namespace kelvora {

namespace {

off_t sizeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : 0;
}

}  // namespace

ReplacedList::ReplacedList(const std::string& path, std::string givenName, std::string listFile,
                           std::string backupName)
    : listFile_(std::move(listFile)),
      backupName_(std::move(backupName)),
      guard_(path, {diskPathOf(examineCommandFileName(backupName_)).value_or(""), backupName_}),
      replacement_(path, std::move(givenName), &guard_, guard_.backup()),
      oldSize_(sizeOf(path)) {}

void ReplacedList::complete(off_t size) {
    backupOnDisk_ = makeBackup(listFile_, backupName_);
    // The list's one replacement: the rebuild's, by rename or in place. Nothing of the old list
    // is kept, so the part kept from it starts at its end (the guard makes sure it is still that
    // long).
    replacement_.replaceList(std::max(size, oldSize_));
}

}  // namespace kelvora
