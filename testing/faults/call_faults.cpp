// A library the tests put in front of the C library (LD_PRELOAD) to see chosen file-system calls
// of a program and to make chosen ones fail. It is configured only through the environment, so
// every process of a run (the program and the interpreter it starts) takes it along:
//
//   KELVORA_CALL_TRACE=FILE   appends one line per traced call to FILE:
//                             PID<TAB>PROGRAM<TAB>CALL<TAB>KIND<TAB>INODE<TAB>PATH<TAB>PATH2<TAB>RESULT
//   KELVORA_CALL_FAULTS=RULES rules separated by ';', each PROGRAM:CALL:PATH:NTH:ACTION
//
// CALL is one of tmpfile (an open with O_TMPFILE; PATH is its folder), create (an open with
// O_CREAT), open (any other open; never traced), fsync (fsync and fdatasync), rename, link,
// unlink, fchmod, fchown and write (write, pwrite, copy_file_range and sendfile, by the written
// file; never traced). KIND is f for a file, d for a folder, - when unknown; INODE is that of the
// file synced, created or placed (the destination after a rename or link). Paths are absolute:
// descriptors are named through /proc/self/fd (a file without a name reads "FOLDER/#INODE
// (deleted)"). RESULT is 0 or the errno name of a failure; a call that sends a signal or puts a
// FIFO or a symlink in place (below) is traced once with the action's name before it, and once
// more when it is made.
//
// A rule applies in a program whose name is PROGRAM (or any, for *), to a call of CALL whose
// path or second path contains PATH (* for any), at its NTH such call in the process (* for
// every one). A PATH that ends in $ must end the path: "FOLDER$" names the folder alone, where
// "FOLDER/" names the files in it and "FOLDER" both. ACTION is an errno name (EIO, EPERM,
// ENOSPC, ...): the call then fails with it and does nothing; or a signal name (SIGKILL,
// SIGTERM, SIGINT, SIGHUP, SIGUSR1): the process sends it to itself first, and the call goes on
// if it still runs; or FIFO or SYMLINK: the file at the call's path is replaced by a FIFO, or by a
// symbolic link to that path with ".target" added, just before the call is made, as another
// process could do between the program's look at a file and its open.
//
// An empty rule (';' at an end or doubled) is none. A rule the library cannot read (not five
// fields, an empty field, a call it does not intercept, an NTH that is not * or a count from 1,
// an action it does not know, more than eight rules) stops the process as the library is loaded,
// with status 125 and a line on standard error that names the rule and what is wrong with it: a
// mistyped rule must not let a run go on without its fault.
//
// Every call is made directly to the kernel, so the library needs no other library behind it
// and is compatible with a program built with AddressSanitizer (which then wants
// ASAN_OPTIONS=verify_asan_link_order=0, as it is no longer first).
#include <fcntl.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelvora {

namespace {

constexpr int maxRules = 8;
constexpr int pathSize = 4096;
/// The exit status of a process whose rules cannot be read.
constexpr int unreadableRulesStatus = 125;

/// The calls a rule can name.
constexpr const char* interceptedCalls[] = {"tmpfile", "create", "open",   "fsync",  "rename",
                                            "link",    "unlink", "fchmod", "fchown", "write"};

/// What a rule puts in place of the file at the call's path before the call.
enum class Swap { None, Fifo, Symlink };

struct Rule {
    char program[64];
    char call[16];
    char path[512];
    long nth;  // 0 for every call
    int error;
    int signal;
    /// What the file at the call's path is replaced with first.
    Swap swap;
    long seen;
};

struct Named {
    const char* name;
    int value;
};

constexpr Named signals[] = {{"SIGKILL", SIGKILL},
                             {"SIGTERM", SIGTERM},
                             {"SIGINT", SIGINT},
                             {"SIGHUP", SIGHUP},
                             {"SIGUSR1", SIGUSR1}};

Rule rules[maxRules];
int ruleCount = 0;
/// Whether a rule is about plain opens, which are otherwise passed on untouched.
bool openRules = false;
char programName[64];
const char* tracePath = nullptr;

const char* signalName(int value) {
    for (const Named& signal : signals)
        if (signal.value == value)
            return signal.name;
    return "SIG?";
}

int signalNumber(const char* name) {
    for (const Named& signal : signals)
        if (std::strcmp(signal.name, name) == 0)
            return signal.value;
    return 0;
}

/// The errno whose name is `name` ("EIO"), or 0.
int errorNumber(const char* name) {
    for (int error = 1; error < 256; ++error) {
        const char* known = strerrorname_np(error);
        if (known != nullptr && std::strcmp(known, name) == 0)
            return error;
    }
    return 0;
}

/// Makes `out` (of `size` bytes) hold `first` followed by `second`, cut to fit.
void joinInto(char* out, std::size_t size, const char* first, const char* second = "") {
    std::size_t length = 0;
    for (; *first != '\0' && length + 1 < size; ++first)
        out[length++] = *first;
    for (; *second != '\0' && length + 1 < size; ++second)
        out[length++] = *second;
    out[length] = '\0';
}

/// Copies the next `separator`-ended field of `text` into `field`; the rest after it, or null
/// when the field does not fit.
const char* nextField(const char* text, char separator, char* field, std::size_t size) {
    std::size_t length = 0;
    for (; *text != '\0' && *text != separator; ++text) {
        if (length + 1 == size)
            return nullptr;
        field[length++] = *text;
    }
    field[length] = '\0';
    return *text == separator ? text + 1 : text;
}

/// Ends the process with a line on standard error naming `rule` and saying, by `format` and the
/// values after it, what is wrong with it.
[[noreturn]] __attribute__((format(printf, 2, 3))) void refuseRule(const char* rule,
                                                                   const char* format, ...) {
    char line[1024];
    int length = std::snprintf(line, sizeof line, "call faults: cannot read the rule '%s': ", rule);
    va_list values;
    va_start(values, format);
    if (length >= 0 && length < static_cast<int>(sizeof line))
        length += std::vsnprintf(line + length, sizeof line - length, format, values);
    va_end(values);
    length = length < static_cast<int>(sizeof line) - 1 ? length : sizeof line - 2;
    line[length++] = '\n';
    syscall(SYS_write, 2, line, length);
    syscall(SYS_exit_group, unreadableRulesStatus);
    __builtin_unreachable();
}

/// The names `nameOf` gives `items`, listed as a message lists them ("a, b or c") in `out`.
template <typename Item, std::size_t count, typename NameOf>
const char* namesOf(const Item (&items)[count], NameOf nameOf, char* out, std::size_t size) {
    out[0] = '\0';
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = std::strlen(out);
        joinInto(out + length, size - length,
                 i == 0           ? ""
                 : i + 1 == count ? " or "
                                  : ", ",
                 nameOf(items[i]));
    }
    return out;
}

bool isInterceptedCall(const char* name) {
    for (const char* call : interceptedCalls)
        if (std::strcmp(call, name) == 0)
            return true;
    return false;
}

/// The count from 1 that `text` spells in decimal digits, or 0.
long countOf(const char* text) {
    long count = 0;
    for (; *text >= '0' && *text <= '9' && count < 1'000'000'000; ++text)
        count = count * 10 + (*text - '0');
    return *text == '\0' ? count : 0;
}

/// Reads the rule `text` into the next free place, or stops the process when it cannot.
void readRule(const char* text) {
    if (ruleCount == maxRules)
        refuseRule(text, "there are more than %d rules", maxRules);
    int fieldCount = 1;
    for (const char* at = text; *at != '\0'; ++at)
        fieldCount += *at == ':';
    if (fieldCount != 5)
        refuseRule(text, "it has %d field%s, not the 5 of PROGRAM:CALL:PATH:NTH:ACTION", fieldCount,
                   fieldCount == 1 ? "" : "s");
    Rule& rule = rules[ruleCount];
    char nth[32];
    char action[32];
    const struct {
        const char* name;
        char* value;
        std::size_t size;
    } fields[] = {{"PROGRAM", rule.program, sizeof rule.program},
                  {"CALL", rule.call, sizeof rule.call},
                  {"PATH", rule.path, sizeof rule.path},
                  {"NTH", nth, sizeof nth},
                  {"ACTION", action, sizeof action}};
    const char* rest = text;
    for (const auto& field : fields) {
        rest = nextField(rest, ':', field.value, field.size);
        if (rest == nullptr)
            refuseRule(text, "%s is longer than %zu bytes", field.name, field.size - 1);
        if (field.value[0] == '\0')
            refuseRule(text, "%s is empty (* stands for any)", field.name);
    }
    char known[256];
    if (!isInterceptedCall(rule.call))
        refuseRule(
            text, "%s is not a call the library intercepts (%s)", rule.call,
            namesOf(
                interceptedCalls, [](const char* call) { return call; }, known, sizeof known));
    rule.nth = std::strcmp(nth, "*") == 0 ? 0 : countOf(nth);
    if (rule.nth == 0 && std::strcmp(nth, "*") != 0)
        refuseRule(text, "%s is neither * nor a count from 1", nth);
    rule.error = errorNumber(action);
    rule.signal = signalNumber(action);
    rule.swap = std::strcmp(action, "FIFO") == 0      ? Swap::Fifo
                : std::strcmp(action, "SYMLINK") == 0 ? Swap::Symlink
                                                      : Swap::None;
    if (rule.error == 0 && rule.signal == 0 && rule.swap == Swap::None)
        refuseRule(
            text,
            "%s is neither an errno name nor FIFO nor SYMLINK nor a signal the library sends (%s)",
            action,
            namesOf(
                signals, [](const Named& signal) { return signal.name; }, known, sizeof known));
    rule.seen = 0;
    openRules = openRules || std::strcmp(rule.call, "open") == 0;
    ++ruleCount;
}

/// Reads the environment when the library is loaded, before the program's own code runs.
__attribute__((constructor)) void configure() {
    char exe[pathSize];
    const long length = syscall(SYS_readlinkat, AT_FDCWD, "/proc/self/exe", exe, sizeof exe - 1);
    exe[length > 0 ? length : 0] = '\0';
    const char* base = std::strrchr(exe, '/');
    joinInto(programName, sizeof programName, base ? base + 1 : exe);
    tracePath = std::getenv("KELVORA_CALL_TRACE");
    ruleCount = 0;
    const char* text = std::getenv("KELVORA_CALL_FAULTS");
    char one[700];
    while (text != nullptr && *text != '\0') {
        const char* rest = nextField(text, ';', one, sizeof one);
        if (rest == nullptr)
            refuseRule(text, "a rule is longer than %zu bytes", sizeof one - 1);
        if (one[0] != '\0')
            readRule(one);
        text = rest;
    }
}

/// Drops "." and empty components of the absolute `path` and lets ".." take away the one before.
void normalize(char* path) {
    char result[pathSize];
    std::size_t length = 0;
    for (const char* at = path; *at != '\0';) {
        while (*at == '/')
            ++at;
        const char* end = at;
        while (*end != '\0' && *end != '/')
            ++end;
        const std::size_t size = static_cast<std::size_t>(end - at);
        if (size == 2 && at[0] == '.' && at[1] == '.') {
            while (length > 0 && result[--length] != '/') {
            }
        } else if (size > 0 && !(size == 1 && at[0] == '.') && length + size + 2 < pathSize) {
            result[length++] = '/';
            std::memcpy(result + length, at, size);
            length += size;
        }
        at = end;
    }
    if (length == 0)
        result[length++] = '/';
    result[length] = '\0';
    std::memcpy(path, result, length + 1);
}

/// The absolute form of `path` as seen from the folder `dirfd`.
void absolutePath(int dirfd, const char* path, char* out) {
    if (path == nullptr) {
        out[0] = '\0';
        return;
    }
    char base[pathSize] = "";
    if (path[0] != '/') {
        if (dirfd == AT_FDCWD) {
            if (syscall(SYS_getcwd, base, sizeof base) <= 0)
                base[0] = '\0';
        } else {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
            const long length = syscall(SYS_readlinkat, AT_FDCWD, link, base, sizeof base - 1);
            base[length > 0 ? length : 0] = '\0';
        }
    }
    joinInto(out, pathSize, base, "/");
    joinInto(out + std::strlen(out), pathSize - std::strlen(out), path);
    normalize(out);
}

void descriptorPath(int fd, char* out) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long length = syscall(SYS_readlinkat, AT_FDCWD, link, out, pathSize - 1);
    out[length > 0 ? length : 0] = '\0';
}

struct Status {
    char kind = '-';
    unsigned long inode = 0;
};

Status statusOf(int fd) {
    struct stat status {};
    if (syscall(SYS_fstat, fd, &status) != 0)
        return {};
    return {S_ISDIR(status.st_mode) ? 'd' : 'f', static_cast<unsigned long>(status.st_ino)};
}

Status statusAt(const char* path) {
    struct stat status {};
    if (syscall(SYS_newfstatat, AT_FDCWD, path, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return {S_ISDIR(status.st_mode) ? 'd' : 'f', static_cast<unsigned long>(status.st_ino)};
}

void trace(const char* call, Status status, const char* path, const char* second,
           const char* result) {
    if (tracePath == nullptr)
        return;
    char line[3 * pathSize];
    const int length = std::snprintf(line, sizeof line, "%ld\t%s\t%s\t%c\t%lu\t%s\t%s\t%s\n",
                                     static_cast<long>(syscall(SYS_getpid)), programName, call,
                                     status.kind, status.inode, path, second ? second : "", result);
    const long fd =
        syscall(SYS_openat, AT_FDCWD, tracePath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // One write of the whole line, so lines of several processes never mix.
    syscall(SYS_write, fd, line, length < static_cast<int>(sizeof line) ? length : sizeof line);
    syscall(SYS_close, fd);
}

/// Whether `path` contains the rule's `piece`, or ends with it when `piece` ends in '$'.
bool matchesPath(const char* path, const char* piece) {
    const std::size_t length = std::strlen(piece);
    if (length == 0 || piece[length - 1] != '$')
        return std::strstr(path, piece) != nullptr;
    const std::size_t pathLength = std::strlen(path);
    return pathLength >= length - 1 &&
           std::strncmp(path + pathLength - (length - 1), piece, length - 1) == 0;
}

/// Replaces the file at `path` by what `swap` says.
void swapFile(const char* path, Swap swap) {
    syscall(SYS_unlinkat, AT_FDCWD, path, 0);
    if (swap == Swap::Fifo) {
        syscall(SYS_mknodat, AT_FDCWD, path, S_IFIFO | 0644, 0);
        return;
    }
    char target[pathSize];
    joinInto(target, sizeof target, path, ".target");
    syscall(SYS_symlinkat, target, AT_FDCWD, path);
}

/// What the rules say about this call: an errno to fail with, or 0 to make it. A signal is
/// traced and sent here, and the call is then made if the process still runs.
int decide(const char* call, const char* path, const char* second) {
    for (int i = 0; i < ruleCount; ++i) {
        Rule& rule = rules[i];
        if (std::strcmp(rule.call, call) != 0 ||
            (std::strcmp(rule.program, "*") != 0 && std::strcmp(rule.program, programName) != 0))
            continue;
        const bool anyPath = std::strcmp(rule.path, "*") == 0;
        if (!anyPath && !matchesPath(path, rule.path) &&
            (second == nullptr || !matchesPath(second, rule.path)))
            continue;
        const long seen = __atomic_add_fetch(&rule.seen, 1, __ATOMIC_RELAXED);
        if (rule.nth != 0 && seen != rule.nth)
            continue;
        if (rule.swap != Swap::None) {
            trace(call, {}, path, second, rule.swap == Swap::Fifo ? "FIFO" : "SYMLINK");
            swapFile(path, rule.swap);
            return 0;
        }
        if (rule.signal != 0) {
            trace(call, {}, path, second, signalName(rule.signal));
            syscall(SYS_kill, syscall(SYS_getpid), rule.signal);
            return 0;
        }
        return rule.error;
    }
    return 0;
}

/// A call refused with `error`, in the C library's form.
long refused(int error) {
    errno = error;
    return -1;
}

const char* resultName(long result) {
    if (result >= 0)
        return "0";
    const char* name = strerrorname_np(errno);
    return name != nullptr ? name : "E?";
}

/// Makes the call unless a rule fails it, then traces it; `make` makes it (syscall(), which
/// returns -1 with errno set for a failure).
template <typename Make, typename After>
long tracedCall(const char* call, const char* path, const char* second, Make make, After after) {
    const int decision = decide(call, path, second);
    const long result = decision > 0 ? refused(decision) : make();
    const int error = errno;
    trace(call, result < 0 ? Status{} : after(result), path, second, resultName(result));
    errno = error;
    return result;
}

long openAt(int dirfd, const char* path, int flags, mode_t mode) {
    const bool nameless = (flags & O_TMPFILE) == O_TMPFILE;
    const bool creates = (flags & O_CREAT) != 0;
    if (!nameless && !creates && !openRules)
        return syscall(SYS_openat, dirfd, path, flags, mode);
    char full[pathSize];
    absolutePath(dirfd, path, full);
    if (!nameless && !creates) {
        const int decision = decide("open", full, nullptr);
        return decision > 0 ? refused(decision) : syscall(SYS_openat, dirfd, path, flags, mode);
    }
    return tracedCall(
        nameless ? "tmpfile" : "create", full, nullptr,
        [&] { return syscall(SYS_openat, dirfd, path, flags, mode); },
        [](long fd) { return statusOf(static_cast<int>(fd)); });
}

mode_t modeArgument(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
               ? static_cast<mode_t>(va_arg(arguments, int))
               : 0;
}

long syncCall(long number, int fd) {
    char path[pathSize];
    descriptorPath(fd, path);
    const Status status = statusOf(fd);
    return tracedCall(
        "fsync", path, nullptr, [&] { return syscall(number, fd); }, [&](long) { return status; });
}

long renameCall(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    char source[pathSize];
    char destination[pathSize];
    absolutePath(fromDir, from, source);
    absolutePath(toDir, to, destination);
    return tracedCall(
        "rename", source, destination,
        [&] { return syscall(SYS_renameat2, fromDir, from, toDir, to, flags); },
        [&](long) { return statusAt(destination); });
}

long writeCall(int fd, const auto& make) {
    if (ruleCount == 0)
        return make();
    char path[pathSize];
    descriptorPath(fd, path);
    const int decision = decide("write", path, nullptr);
    return decision > 0 ? refused(decision) : make();
}

}  // namespace

}  // namespace kelvora

using namespace kelvora;

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return static_cast<int>(openAt(AT_FDCWD, path, flags, mode));
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return static_cast<int>(openAt(AT_FDCWD, path, flags, mode));
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return static_cast<int>(openAt(dirfd, path, flags, mode));
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return static_cast<int>(openAt(dirfd, path, flags, mode));
}

// The forms a fortified build calls when it cannot see the flags.
int __open_2(const char* path, int flags) {
    return static_cast<int>(openAt(AT_FDCWD, path, flags, 0));
}

int __open64_2(const char* path, int flags) {
    return static_cast<int>(openAt(AT_FDCWD, path, flags, 0));
}

int __openat_2(int dirfd, const char* path, int flags) {
    return static_cast<int>(openAt(dirfd, path, flags, 0));
}

int __openat64_2(int dirfd, const char* path, int flags) {
    return static_cast<int>(openAt(dirfd, path, flags, 0));
}

int creat(const char* path, mode_t mode) {
    return static_cast<int>(openAt(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode));
}

int fsync(int fd) {
    return static_cast<int>(syncCall(SYS_fsync, fd));
}

int fdatasync(int fd) {
    return static_cast<int>(syncCall(SYS_fdatasync, fd));
}

int rename(const char* from, const char* to) {
    return static_cast<int>(renameCall(AT_FDCWD, from, AT_FDCWD, to, 0));
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    return static_cast<int>(renameCall(fromDir, from, toDir, to, 0));
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    return static_cast<int>(renameCall(fromDir, from, toDir, to, flags));
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    char source[pathSize];
    char destination[pathSize];
    if ((flags & AT_EMPTY_PATH) != 0 && from[0] == '\0')
        descriptorPath(fromDir, source);
    else
        absolutePath(fromDir, from, source);
    absolutePath(toDir, to, destination);
    return static_cast<int>(tracedCall(
        "link", source, destination,
        [&] { return syscall(SYS_linkat, fromDir, from, toDir, to, flags); },
        [&](long) { return statusAt(destination); }));
}

int link(const char* from, const char* to) {
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int unlinkat(int dirfd, const char* path, int flags) {
    char full[pathSize];
    absolutePath(dirfd, path, full);
    const Status status = statusAt(full);
    return static_cast<int>(tracedCall(
        "unlink", full, nullptr, [&] { return syscall(SYS_unlinkat, dirfd, path, flags); },
        [&](long) { return status; }));
}

int unlink(const char* path) {
    return unlinkat(AT_FDCWD, path, 0);
}

int fchmod(int fd, mode_t mode) {
    char path[pathSize];
    descriptorPath(fd, path);
    return static_cast<int>(tracedCall(
        "fchmod", path, nullptr, [&] { return syscall(SYS_fchmod, fd, mode); },
        [&](long) { return statusOf(fd); }));
}

int fchown(int fd, uid_t owner, gid_t group) {
    char path[pathSize];
    descriptorPath(fd, path);
    return static_cast<int>(tracedCall(
        "fchown", path, nullptr, [&] { return syscall(SYS_fchown, fd, owner, group); },
        [&](long) { return statusOf(fd); }));
}

ssize_t write(int fd, const void* bytes, size_t count) {
    return writeCall(fd, [&] { return syscall(SYS_write, fd, bytes, count); });
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    return writeCall(fd, [&] { return syscall(SYS_pwrite64, fd, bytes, count, offset); });
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
    return writeCall(fd, [&] { return syscall(SYS_pwrite64, fd, bytes, count, offset); });
}

ssize_t copy_file_range(int from, off_t* fromOffset, int to, off_t* toOffset, size_t count,
                        unsigned flags) {
    return writeCall(to, [&] {
        return syscall(SYS_copy_file_range, from, fromOffset, to, toOffset, count, flags);
    });
}

ssize_t sendfile(int to, int from, off_t* offset, size_t count) {
    return writeCall(to, [&] { return syscall(SYS_sendfile, to, from, offset, count); });
}

ssize_t sendfile64(int to, int from, off_t* offset, size_t count) {
    return writeCall(to, [&] { return syscall(SYS_sendfile, to, from, offset, count); });
}
}
