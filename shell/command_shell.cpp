#include "shell/command_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <vector>

#include "console/console.h"
#include "core/failure.h"
#include "core/file_handle.h"
#include "core/signal_policy.h"
#include "core/system_io.h"
#include "files/channel_table.h"
#include "protection/command_files.h"
#include "shell/child_output.h"
#include "shell/interpreter_path.h"
#include "shell/reason_reader.h"

namespace kelvora {

namespace {

constexpr std::size_t longestCommand = 124;

class Pipe {
  public:
    Pipe() {
        if (::pipe2(ends_, O_CLOEXEC) != 0)
            throwFailure(errno == ENOMEM || errno == ENFILE ? ErrorCode::OutOfMemory
                                                            : ErrorCode::IllegalFunctionCall,
                         errno, "");
    }
    ~Pipe() {
        closeWriteEnd();
        ::close(ends_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int readEnd() const { return ends_[0]; }
    int writeEnd() const { return ends_[1]; }
    void closeWriteEnd() {
        if (ends_[1] >= 0)
            ::close(ends_[1]);
        ends_[1] = -1;
    }

  private:
    int ends_[2] = {-1, -1};
};

/// Starts the interpreter with standard input from /dev/null, standard output and error on
/// `output`, the descriptor `reason` kept open under its own number (the one descriptor not
/// closed on exec), and the signals a command gets (core/signal_policy.h): its process, or the
/// failure of posix_spawn.
SystemResult<pid_t> startChild(const std::string& path, const std::vector<char*>& argv,
                               const std::vector<char*>& envp, int output, int reason) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int error = posix_spawn_file_actions_init(&actions))
        return SystemError{error};
    if (int error = posix_spawnattr_init(&attributes)) {
        posix_spawn_file_actions_destroy(&actions);
        return SystemError{error};
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    // Onto itself: the spawn then clears its close-on-exec flag in the child alone.
    posix_spawn_file_actions_adddup2(&actions, reason, reason);
    const SystemResult<> signals = giveCommandSignals(attributes);
    pid_t pid = 0;
    const int error = signals.ok() ? posix_spawn(&pid, path.c_str(), &actions, &attributes,
                                                 argv.data(), envp.data())
                                   : signals.error();
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return SystemError{error};
    return pid;
}

/// How long output still arriving after the interpreter has ended is shown.
constexpr std::chrono::milliseconds drainGrace{250};

/// How long the wait goes on without news before the display is brought up to date all the same
/// (so that it can show the time a long command takes), and before the end of the interpreter is
/// looked for where the system cannot announce it.
constexpr std::chrono::milliseconds quietWait{100};

/// How much of the interpreter's output is taken at a time.
constexpr std::size_t relayBlock = 65536;

timespec timeSpan(std::chrono::milliseconds span) {
    return {static_cast<time_t>(span.count() / 1000),
            static_cast<long>(span.count() % 1000) * 1000000};
}

/// Shows what the child writes until it has ended, then what is left in the pipe: all of it,
/// unless a process the child left behind keeps writing, which is shown for drainGrace at most.
/// A process holding the pipe open, silent or writing, cannot keep the run waiting. The wait
/// takes the child's end, its output and the redraw signals together (`waitMask` lets them
/// through): a resize brings the display up to date at once, output as the display's pace allows.
/// `buffer` holds what is read at a time. What comes on the reason pipe goes to `reason`.
void relayUntilEnd(pid_t pid, int readEnd, ReasonReader& reason, ChildOutput& output,
                   Console& console, std::vector<char>& buffer, const sigset_t& waitMask) {
    using Clock = std::chrono::steady_clock;
    // Readable once the child has ended; where the system has no such handle, the end is looked
    // for at every wake-up, as it is anyway. (The system call itself: not every C library has a
    // function for it.)
    const FileHandle ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    std::optional<Clock::time_point> drainEnd;
    for (;;) {
        if (!drainEnd) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                drainEnd = Clock::now() + drainGrace;
        } else if (Clock::now() >= *drainEnd) {
            break;
        }
        pollfd ready[3] = {
            {readEnd, POLLIN, 0}, {reason.waitable(), POLLIN, 0}, {ended.get(), POLLIN, 0}};
        const nfds_t watched = !drainEnd && ended.valid() ? 3 : 2;
        const timespec timeout = timeSpan(drainEnd ? std::chrono::milliseconds(0) : quietWait);
        const int events = ::ppoll(ready, watched, &timeout, &waitMask);
        if (events < 0 && errno != EINTR)
            break;
        if (events == 0 && drainEnd)
            break;
        if (events <= 0) {
            // A signal (a resize) or a quiet while: the display shows what it has to now.
            console.flush();
            continue;
        }
        if (ready[1].revents != 0)
            reason.take();
        if (ready[0].revents == 0)
            continue;
        const ssize_t count =
            retryOnInterrupt([&] { return ::read(readEnd, buffer.data(), buffer.size()); });
        if (count <= 0)
            break;
        output.write(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
        console.refresh();
    }
    if (!drainEnd) {
        int status = 0;
        retryOnInterrupt([&] { return ::waitpid(pid, &status, 0); });
    }
    reason.take();
}

/// The environment of a command: the program's, with the entry that names `reason` as the
/// descriptor of the reason pipe in place of any entry of that name it had.
std::vector<std::string> commandEnvironment(const std::vector<std::string>& environment,
                                            int reason) {
    const std::string name = std::string(reasonDescriptorVariable) + "=";
    std::vector<std::string> entries;
    for (const std::string& entry : environment)
        if (!entry.starts_with(name))
            entries.push_back(entry);
    entries.push_back(name + std::to_string(reason));
    return entries;
}

/// The cursor visible at the print position while a command runs, hidden again afterwards
/// however the command ends: outside an answer the program shows none.
class CursorShownWhileCommandRuns {
  public:
    explicit CursorShownWhileCommandRuns(Screen& screen) : screen_(screen) {
        screen_.setCursorShape(CursorShape::Underline);
    }
    ~CursorShownWhileCommandRuns() { screen_.setCursorShape(CursorShape::Hidden); }
    CursorShownWhileCommandRuns(const CursorShownWhileCommandRuns&) = delete;
    CursorShownWhileCommandRuns& operator=(const CursorShownWhileCommandRuns&) = delete;

  private:
    Screen& screen_;
};

}  // namespace

CommandShell::CommandShell(Console& console, ChannelTable& channels,
                           std::vector<std::string> environment)
    : console_(console), channels_(channels), environment_(std::move(environment)) {}

std::optional<CommandReason> CommandShell::copy(const ResolvedName& from, const ResolvedName& to,
                                                ToNul quiet) {
    // The copy puts a new file in the destination's place by rename.
    checkCommandFiles(from, to, channels_.protection().protectedFiles(), Overwrite::ByRename);
    const std::string_view toNul = quiet == ToNul::spaced ? " > nul" : " >nul";
    return runCommand("copy " + from.given() + " " + to.given() + std::string(toNul));
}

std::optional<CommandReason> CommandShell::sort(const ResolvedName& from, const ResolvedName& to) {
    // The sort's output redirection cuts the file and writes it in place.
    checkCommandFiles(from, to, channels_.protection().protectedFiles(), Overwrite::InPlace);
    return runCommand("sort < " + from.given() + " >" + to.given());
}

std::optional<CommandReason> CommandShell::runCommand(std::string_view text) {
    if (text.size() > longestCommand)
        refuseWithReason(ErrorCode::IllegalFunctionCall, "",
                         "the command line is " + std::to_string(text.size()) +
                             " characters long, more than " + std::to_string(longestCommand));

    std::string path = interpreterPath(environment_);
    std::string flag = "/C";
    std::string command(text);
    const std::vector<char*> argv = {path.data(), flag.data(), command.data(), nullptr};

    channels_.flushAll();
    // The terminal stays in the program's modes: the command reads nothing from it, and keys typed
    // meanwhile wait for the next answer. The cursor shows where the command's output will go.
    CursorShownWhileCommandRuns shown(console_.screen());
    console_.flush();
    int error = 0;
    std::optional<CommandReason> reason;
    {
        // Taken before the interpreter starts: lacking the memory starts nothing.
        std::vector<char> buffer(relayBlock);
        Pipe pipe;
        Pipe reasons;
        std::vector<std::string> environment = commandEnvironment(environment_, reasons.writeEnd());
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        ReasonReader reasonReader(reasons.readEnd());
        BreakSignalsIgnored ignored;
        RedrawSignalsHeld held;
        const SystemResult<pid_t> child =
            startChild(path, argv, envp, pipe.writeEnd(), reasons.writeEnd());
        pipe.closeWriteEnd();
        reasons.closeWriteEnd();
        error = child.error();
        if (child.ok()) {
            ChildOutput output(console_.screen());
            relayUntilEnd(child.value(), pipe.readEnd(), reasonReader, output, console_, buffer,
                          held.waitMask());
            reason = reasonReader.reason();
        }
    }
    if (error == ENOMEM || error == EAGAIN)
        throwFailure(ErrorCode::OutOfMemory, error, path);
    if (error != 0)
        throwFailure(ErrorCode::IllegalFunctionCall, error, path);
    Screen& screen = console_.screen();
    if (screen.cursorRow() > screen.windowBottom())
        console_.writeLineEnd();
    console_.flush();
    return reason;
}

}  // namespace kelvora
