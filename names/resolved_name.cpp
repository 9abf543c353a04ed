/*
 * Checks a name and looks it up on the disk once, in the constructor, and answers later calls from
 * the stored results. The fault and diskPath calls return nothing on failure, while the require
 * calls raise it.
 */
#include "names/resolved_name.h"

#include <cerrno>
#include <utility>

#include "core/failure.h"
#include "names/disk_path.h"

namespace kelvora {

namespace {

// A refused name never reaches the disk; its code becomes the failure of the path.
Outcome<std::string> resolved(const FileNameCheck& check) {
    if (!check.name)
        return check.code;
    return locateOnDisk(*check.name);
}

}  // namespace

// path_ is computed from check_, so check_ must stay declared before it in the class.
ResolvedName::ResolvedName(std::string given, NameReading reading, FileNameCheck check)
    : given_(std::move(given)),
      reading_(reading),
      check_(std::move(check)),
      path_(resolved(check_)) {}

ResolvedName ResolvedName::program(std::string_view given) {
    return of(given, NameReading::Program);
}

ResolvedName ResolvedName::command(std::string_view given) {
    return of(given, NameReading::Command);
}

ResolvedName ResolvedName::of(std::string_view given, NameReading reading) {
    return {std::string(given), reading, checkName(given, reading)};
}

ResolvedName ResolvedName::readBy(NameReading reading) const {
    // Copying keeps the path already found, even if the disk has changed since.
    if (reading == reading_ || check_.bothReadingsAgree) {
        ResolvedName same = *this;
        same.reading_ = reading;
        return same;
    }
    return of(given_, reading);
}

std::optional<std::string> ResolvedName::fault() const {
    if (check_.name)
        return std::nullopt;
    return check_.rule;
}

const FileName& ResolvedName::requireChecked() const {
    if (!check_.name)
        refuseWithReason(check_.code, given_, check_.rule);
    return *check_.name;
}

std::optional<std::string> ResolvedName::diskPath() const {
    if (!path_)
        return std::nullopt;
    return *path_;
}

const std::string& ResolvedName::requirePath() const {
    // Goes first so a refused name raises its rule; a failure left in path_ then comes from the
    // disk search.
    requireChecked();
    if (!path_)
        throwFailure(path_.code(), ENOENT, given_);
    return *path_;
}

}  // namespace kelvora
