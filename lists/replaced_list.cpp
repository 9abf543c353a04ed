#include "lists/replaced_list.h"

#include <sys/stat.h>

#include <algorithm>

#include "lists/list_backup.h"

namespace kelvora {

namespace {

off_t sizeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : 0;
}

}  // namespace

ReplacedList::ReplacedList(const ResolvedName& listFile, std::string givenName, ResolvedName backup)
    : listFile_(listFile),
      backup_(std::move(backup)),
      guard_(listFile_.requirePath(), {backup_.diskPath().value_or(""), backup_.given()}),
      replacement_(listFile_.requirePath(), std::move(givenName), &guard_, guard_.backup()),
      oldSize_(sizeOf(listFile_.requirePath())) {}

void ReplacedList::complete(off_t size) {
    backupOnDisk_ = makeBackup(listFile_, backup_);
    // The list's one replacement: the rebuild's, by rename or in place. Nothing of the old list
    // is kept, so the part kept from it starts at its end (the guard makes sure it is still that
    // long).
    replacement_.replaceList(std::max(size, oldSize_));
}

}  // namespace kelvora
