/*
 * Appends a fixed suffix: "names" becomes "names-lst.old".
 */
#include "stages/backup_name.h"

namespace kelvora {

std::string backupNameFor(const std::string& listName) {
    return listName + "-lst.old";
}

}  // namespace kelvora
