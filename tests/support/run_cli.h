#pragma once

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/temp_files.h"

#ifndef TABRINO_CLI_PATH
#error "TABRINO_CLI_PATH must name the tabrino-cli executable"
#endif

namespace tabrino::testing {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// In a child process: becomes tabrino-cli with the arguments.
[[noreturn]] inline void exec_cli(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string exe = TABRINO_CLI_PATH;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
}

// The exit status of a child process, 128 + the signal when one ended it.
inline int exit_status_of(pid_t pid) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Runs tabrino-cli with the arguments, feeding `input` on standard input (no
// terminal, so questions get their refusing answer unless --yes is given). A
// `file_size_limit` makes every write past that many bytes of a file fail, as a
// full disk does.
inline CliRun run_cli(const std::vector<std::string>& args, const std::string& input = {},
                      rlim_t file_size_limit = 0) {
    TempDir io;
    std::string in = io.write("stdin", input);
    std::string out = io.path("stdout");
    std::string err = io.path("stderr");
    pid_t pid = ::fork();
    if (pid == 0) {
        int fi = ::open(in.c_str(), O_RDONLY);
        int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fi, 0);
        ::dup2(fo, 1);
        ::dup2(fe, 2);
        if (file_size_limit > 0) {
            struct rlimit limit {file_size_limit, file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        }
        exec_cli(args);
    }
    CliRun r;
    r.status = exit_status_of(pid);
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

// Waits until the process has read everything in the pipe `fd` and sits blocked
// in a read() for more (Linux: its /proc entry names the system call it waits in).
// False when that does not happen within a few seconds.
inline bool wait_until_blocked_reading(pid_t pid, int fd) {
    const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
    for (int i = 0; i < 5000; ++i) {
        int unread = 0;
        ::ioctl(fd, FIONREAD, &unread);
        // System call 0 is read on x86-64 and the other 64-bit ABIs of Linux
        // that number it first; "running" means it is still converting.
        if (unread == 0 && read_file(syscall).rfind("0 ", 0) == 0)
            return true;
        ::usleep(1000);
    }
    return false;
}

// Waits until `ready` holds and the process sits in an open for reading that
// waits (Linux names the system call and its arguments in /proc): a named pipe
// with no writer.
template <typename Ready>
bool wait_until_blocked_opening(pid_t pid, Ready ready) {
    const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
    for (int i = 0; i < 5000; ++i) {
        std::istringstream call(read_file(syscall));
        std::string nr, dir, path, flags;
        call >> nr >> dir >> path >> flags;
        if (ready() && nr == std::to_string(SYS_openat) && !flags.empty() &&
            std::stol(flags, nullptr, 16) == (O_RDONLY | O_CLOEXEC))
            return true;
        ::usleep(1000);
    }
    return false;
}

// Starts tabrino-cli with the arguments, its standard error in `err_file`.
inline pid_t start_cli(const std::vector<std::string>& args, const std::string& err_file) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int fe = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fe, 2);
        exec_cli(args);
    }
    return pid;
}

} // namespace tabrino::testing
