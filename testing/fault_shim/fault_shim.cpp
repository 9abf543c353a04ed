// Preloaded into a program under test (LD_PRELOAD), makes chosen calls fail the way a file system
// without modes or without nameless files does: each variable names the errno number its call
// fails with, and a call whose variable is unset goes through.
//   KELVORA_FAULT_FCHMOD   fchmod
//   KELVORA_FAULT_FCHOWN   fchown
//   KELVORA_FAULT_FSYNC    fsync
//   KELVORA_FAULT_TMPFILE  open and openat with O_TMPFILE
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace kelvora {

namespace {

/// The errno `variable` asks for; 0 when it is unset.
int injected(const char* variable) {
    const char* value = std::getenv(variable);
    return value == nullptr ? 0 : std::atoi(value);
}

int refuse(int error) {
    errno = error;
    return -1;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool isNameless(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

mode_t modeArgument(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || isNameless(flags) ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

}  // namespace kelvora

using namespace kelvora;

extern "C" {

int fchmod(int fd, mode_t mode) {
    if (const int error = injected("KELVORA_FAULT_FCHMOD"))
        return refuse(error);
    return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
    if (const int error = injected("KELVORA_FAULT_FCHOWN"))
        return refuse(error);
    return next<int (*)(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

int fsync(int fd) {
    if (const int error = injected("KELVORA_FAULT_FSYNC"))
        return refuse(error);
    return next<int (*)(int)>("fsync")(fd);
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (const int error = injected("KELVORA_FAULT_TMPFILE"); error != 0 && isNameless(flags))
        return refuse(error);
    return next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (const int error = injected("KELVORA_FAULT_TMPFILE"); error != 0 && isNameless(flags))
        return refuse(error);
    return next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (const int error = injected("KELVORA_FAULT_TMPFILE"); error != 0 && isNameless(flags))
        return refuse(error);
    return next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

}  // extern "C"
