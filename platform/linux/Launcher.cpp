/*
 * Finds the first calculator or terminal program from a fixed list that PATH holds as an
 * executable file, and spawns it in a process group of its own with default signal handling and an
 * empty signal mask. ProgramLauncher caps how many such children may exist at once. Start reserves
 * a slot in the Reaper, spawns the program, then reports the pid so that the slot passes to a
 * tracked child. The Reaper's one thread polls an eventfd plus one pidfd per child and reaps each
 * child that ends, so none stays a zombie; without pidfds, a detached thread per child waits
 * instead, counted in waitedAlone. The free Launch function shares one launcher across the whole
 * process.
 */
#include "platform/Launcher.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/linux/UniqueFd.h"

extern char** environ;

namespace trq::platform {

// Only the Calculator target gets calculator names; any other target gets terminal names, each
// list in order of preference.
std::vector<std::string> LaunchCandidates(LaunchTarget target) {
    if (target == LaunchTarget::Calculator) {
        return {"gnome-calculator", "kcalc", "galculator", "xcalc"};
    }
    return {"x-terminal-emulator", "gnome-terminal", "konsole", "xterm"};
}

std::optional<std::filesystem::path> FindProgram(const std::vector<std::string>& candidates,
                                                 const std::string& pathVariable) {
    for (const std::string& name : candidates) {
        std::size_t start = 0;
        // The `<=` lets the loop reach the entry after the last colon, and find's npos is clamped
        // to the size. For "/bin:", start goes 0, 5, 6: "/bin" is tried, the empty trailing entry
        // is skipped, and the loop stops.
        while (start <= pathVariable.size()) {
            const std::size_t end = std::min(pathVariable.find(':', start), pathVariable.size());
            const std::string folder = pathVariable.substr(start, end - start);
            start = end + 1;
            if (folder.empty()) continue;  // an empty entry would mean the current folder
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            // A directory can pass the X_OK test through its search bit, hence the second check.
            // Names are the outer loop, so a preferred name anywhere in PATH beats a later name
            // found in an earlier folder.
            if (::access(candidate.c_str(), X_OK) == 0 &&
                !std::filesystem::is_directory(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

namespace {

struct Child {
    pid_t pid;
    UniqueFd pidfd;  // readable once the child has ended
};

// Spawns `program` detached and clean; 0 on failure.
pid_t Spawn(const std::filesystem::path& program) {
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return 0;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // SIGKILL and SIGSTOP cannot have their disposition changed, so they are left out of the set
    // reset to default.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    // A new process group keeps signals sent to this program's group away from the child. The
    // empty mask and default handlers undo anything blocked or ignored in this process, which the
    // child would otherwise inherit.
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    std::string arg0 = program.filename().string();
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // A nonzero pid only on success; 0 tells Started just to free the slot.
    return rc == 0 ? pid : 0;
}

}  // namespace

struct ProgramLauncher::Reaper {
    // Children waited for by a thread of their own (no pidfds); shared with those threads,
    // which may outlive the launcher.
    const std::shared_ptr<std::atomic<std::size_t>> waitedAlone =
        std::make_shared<std::atomic<std::size_t>>(0);

    mutable std::mutex mutex;  // guards everything below
    std::vector<Child> children;
    std::size_t starting = 0;  // slots taken by starts in progress
    UniqueFd wake;             // eventfd: the child list changed, or stop
    bool stopping = false;
    std::thread thread;

    // Sets the flag under the lock, then writes the eventfd so that a Run blocked in poll wakes,
    // sees it and returns before the join. Detached waitpid threads are not joined and keep only
    // the shared counter alive.
    ~Reaper() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        Wake();
        if (thread.joinable()) thread.join();
    }

    void Wake() const {
        if (!wake) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake.get(), &one, sizeof one);
    }

    // With `mutex` held.
    bool EnsureThread() {
        if (thread.joinable()) return true;
        // The eventfd and the thread are made together, lazily, on the first child that has a
        // pidfd.
        wake.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake) return false;
        thread = std::thread([this] { Run(); });
        return true;
    }

    // With `mutex` held.
    std::size_t Running() const { return children.size() + starting + waitedAlone->load(); }

    // Takes a slot for a start; false when all are taken.
    bool Reserve() {
        std::lock_guard lock(mutex);
        // Tracked children, pending starts and alone-waited children all count against
        // kMaxRunning, so concurrent Start calls cannot overshoot the cap.
        if (Running() >= kMaxRunning) return false;
        ++starting;
        return true;
    }

    // The start that took a slot failed (pid 0) or made `pid`.
    void Started(pid_t pid) {
        // The pidfd is opened before taking the lock; a failed syscall returns -1, which UniqueFd
        // holds as empty.
        UniqueFd pidfd(pid != 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1);
        std::lock_guard lock(mutex);
        // Gives back the reserved slot; on success, the child list or the counter takes it over
        // within the same locked step, so Running never dips in between.
        --starting;
        if (pid == 0) return;
        if (pidfd && EnsureThread()) {
            children.push_back({pid, std::move(pidfd)});
            // Makes Run rebuild its poll set so that it includes the new pidfd.
            Wake();
            return;
        }
        // A kernel without pidfds (before 5.3): this child gets a waiting thread of its own.
        ++*waitedAlone;
        std::thread([count = waitedAlone, pid] {
            ::waitpid(pid, nullptr, 0);
            --*count;
        }).detach();
    }

    void Run() {
        std::vector<pollfd> fds;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                fds.assign(1, pollfd{wake.get(), POLLIN, 0});
                for (const Child& child : children)
                    fds.push_back({child.pidfd.get(), POLLIN, 0});
            }
            // Polls without a timeout and with the lock released, so Started and the destructor
            // can proceed; both wake it through the eventfd.
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[0].revents != 0) {
                std::uint64_t count = 0;
                // Reading resets the eventfd's counter, so the next poll does not return at once.
                [[maybe_unused]] const ssize_t n = ::read(wake.get(), &count, sizeof count);
            }
            std::lock_guard lock(mutex);
            // Children are matched by descriptor rather than by index, because each erase shifts
            // the positions of later entries.
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents == 0) continue;
                const auto child =
                    std::find_if(children.begin(), children.end(),
                                 [&](const Child& c) { return c.pidfd.get() == fds[i].fd; });
                if (child == children.end()) continue;
                // A readable pidfd means the child ended; WNOHANG reaps it, while a 0 result keeps
                // the entry for another round. Erasing it closes its pidfd.
                if (::waitpid(child->pid, nullptr, WNOHANG) == 0) continue;
                children.erase(child);
            }
        }
    }
};

ProgramLauncher::ProgramLauncher() : reaper_(std::make_unique<Reaper>()) {}

ProgramLauncher::~ProgramLauncher() = default;

bool ProgramLauncher::Launch(LaunchTarget target) {
    const char* path = std::getenv("PATH");
    const auto program = FindProgram(LaunchCandidates(target), path != nullptr ? path : "");
    // An unset PATH counts as empty, so nothing is found and Launch returns false.
    return program && Start(*program);
}

bool ProgramLauncher::Start(const std::filesystem::path& program) {
    // The slot is held while posix_spawn runs, and every successful Reserve must be followed by
    // Started, which releases it.
    if (!reaper_->Reserve()) return false;
    const pid_t pid = Spawn(program);
    reaper_->Started(pid);
    return pid != 0;
}

std::size_t ProgramLauncher::Running() const {
    std::lock_guard lock(reaper_->mutex);
    return reaper_->Running();
}

bool Launch(LaunchTarget target) {
    // One launcher for the process, built on first use.
    static ProgramLauncher launcher;
    return launcher.Launch(target);
}

}  // namespace trq::platform
