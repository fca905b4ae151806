/*
 * Runs a conversion job for a subcommand on the terminal and turns its result into an exit status.
 * run_command takes the parsed options, builds a CliHost, which takes over SIGINT, and hands it to
 * run_job as the job's way to ask questions and report progress; finish then clears the progress
 * line before the status is worked out. Standard output may carry converted data, so messages,
 * prompts and progress go to standard error. The signal handler and the host share only the count
 * of interrupt requests.
 */
#include "cli/cli_host.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "core/case_table.h"
#include "core/interrupt.h"

namespace tabrino::cli {

namespace {

// Ctrl-C: the first stops the run after the record in hand and ends a read or
// an open that waits for input; a second also gives up a write that waits (for a
// pipe nobody reads); a third ends the program the ordinary way. No restart of
// the interrupted call, so that a waiting read sees the request.
extern "C" void on_interrupt(int) {
    // The request is counted before the test, so the third Ctrl-C already sees 3. SIGINT is
    // blocked while its own handler runs, so the raised signal takes effect once the handler
    // returns.
    request_interrupt();
    if (interrupt_requests() >= 3) {
        ::signal(SIGINT, SIG_DFL);
        ::raise(SIGINT);
    }
}

std::uint64_t now_ms() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so the difference between two
    // readings can be relied on.
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

void add_common_options(CLI::App& command, CommonOptions& options) {
    command.add_flag("--yes,-y", options.yes,
                     "Answer every question with its accepting button (Yes or OK)");
    command.add_flag("--quiet,-q", options.quiet, "No progress display");
    command
        .add_option("--encoding", options.encoding,
                    "The source's encoding: auto (a byte-order mark, else UTF-8 when its first 64 KiB are "
                    "UTF-8 with a multi-byte character, else western), utf-8, or western (the 8-bit "
                    "Windows-1252 code page)")
        ->check(CLI::IsMember({"auto", "utf-8", "western"}, CLI::ignore_case))
        ->option_text("auto|utf-8|western (default auto)");
    command
        .add_option("--line-ends", options.line_ends,
                    "Where the source's lines end: auto (lf when its first 64 KiB hold a line feed and no "
                    "carriage return, else cr), cr (a CR, with an LF after it skipped) or lf")
        ->check(CLI::IsMember({"auto", "cr", "lf"}, CLI::ignore_case))
        ->option_text("auto|cr|lf (default auto)");
}

TextChoice CommonOptions::text() const {
    TextChoice c;
    // The option check accepts any letter case but leaves the value as typed, so "UTF-8" has to be
    // lowered before it is compared. A value that matches neither name, "auto" included, means
    // automatic.
    const std::string e = to_lower(encoding);
    c.encoding = e == "utf-8" ? EncodingChoice::Utf8 : e == "western" ? EncodingChoice::Western : EncodingChoice::Automatic;
    const std::string l = to_lower(line_ends);
    c.line_ends = l == "cr" ? LineEndsChoice::CR : l == "lf" ? LineEndsChoice::LF : LineEndsChoice::Automatic;
    return c;
}

void CliHost::text_decided(const TextFormat& text) {
    if (text.utf16())
        print_message(std::string("The source is ") + (text.encoding == Encoding::Utf16LE ? "UTF-16LE" : "UTF-16BE") +
                      " text; it is written as UTF-8 with a byte-order mark.");
}

void add_method_arguments(CLI::App& command, MethodArgs& args) {
    add_common_options(command, args.common);
    command.add_option("SOURCE", args.source, "Source file, - for standard input")->required();
    command.add_option("DESTINATION", args.destination, "Destination file (appended to), - for standard output")
        ->required();
}

const CLI::Validator& file_name() {
    static const CLI::Validator v(
        [](const std::string& name) {
            // A CLI11 validator reports an error by returning its text, so the empty string means
            // that the name is accepted.
            return name.empty() ? std::string("an empty text names no file; give a file name") : std::string();
        },
        "");
    return v;
}

void print_message(const std::string& text) {
    // Flushed first so that data already written appears before the message when both streams go
    // to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "tabrino-cli: %s\n", text.c_str());
}

CliHost::CliHost(const CommonOptions& options) : options_(options) {
    // The progress line is redrawn in place with control characters, which would only litter a
    // file or a pipe.
    progressAllowed_ = !options_.quiet && ::isatty(STDERR_FILENO) != 0;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sa.sa_flags = 0;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
}

// Once the host is gone, Ctrl-C ends the program at once; a handler set before the constructor is
// not brought back.
CliHost::~CliHost() { std::signal(SIGINT, SIG_DFL); }

StopState CliHost::stop_state() const {
    return interrupt_requests() > 0 ? StopState::Requested : StopState::None;
}

Button CliHost::ask(const Message& m) {
    // Erases the progress line, so that the message does not start behind a percentage.
    if (progressShown_) {
        std::fputs("\r\033[K", stderr);
        progressShown_ = false;
    }
    switch (m.kind) {
    case MessageKind::Notice:
        print_message(m.text);
        return Button::Ok;
    case MessageKind::StopQuestion:
        // Ctrl-C is the user's confirmed stop.
        print_message(m.text);
        return Button::Yes;
    case MessageKind::Question:
        break;
    }
    // Tested before the terminal check, so --yes also answers in scripts and pipes.
    if (options_.yes)
        return accepting_button(m.buttons);
    // The prompt goes to standard error and the reply comes from standard input, so both must be
    // terminals. With data piped in as the source, reading a reply would take a line of that data.
    if (::isatty(STDIN_FILENO) != 0 && ::isatty(STDERR_FILENO) != 0) {
        std::fprintf(stderr, "tabrino-cli: %s [y/N] ", m.text.c_str());
        std::fflush(stderr);
        std::string answer;
        std::getline(std::cin, answer);
        // Only the first character counts. An empty line or the end of input leaves the answer
        // empty and so refuses.
        if (!answer.empty() && (answer[0] == 'y' || answer[0] == 'Y'))
            return accepting_button(m.buttons);
        return refusing_button(m.buttons);
    }
    print_message(m.text);
    return refusing_button(m.buttons);
}

void CliHost::progress(std::uint64_t read, std::uint64_t total) {
    if (!progressAllowed_ || total == 0)
        return;
    std::uint64_t t = now_ms();
    // Redraws at most once in 200 ms: after a draw at 1000, a call at 1150 is skipped and one at
    // 1200 draws.
    if (t - lastDraw_ < 200)
        return;
    lastDraw_ = t;
    // The shift by 20 divides by 1048576 and rounds down: 5000000 of 20000000 bytes shows as 25%
    // (4 of 19 MB).
    std::fprintf(stderr, "\r%3u%% (%llu of %llu MB)", static_cast<unsigned>(read * 100 / total),
                 static_cast<unsigned long long>(read >> 20),
                 static_cast<unsigned long long>(total >> 20));
    progressShown_ = true;
}

void CliHost::finish(bool hasCounter) {
    if (progressShown_)
        std::fputs("\r\033[K", stderr);
    progressShown_ = false;
    // Needs both a method that has a counter and a count that was shown and not cleared since.
    if (hasCounter && counted_) {
        std::fflush(stdout);
        std::fprintf(stderr, "Counter: %llu\n", static_cast<unsigned long long>(count_));
    }
}

int exit_status(const JobResult& r) {
    switch (r.outcome) {
    case JobResult::Outcome::Refused: return 1;
    // A completed job that still carries a failure text exits with 3, like a failed one.
    case JobResult::Outcome::Completed: return r.failure.empty() ? 0 : 3;
    case JobResult::Outcome::Failed: return 3;
    // 130 is 128 + 2, the shell convention for a program ended by SIGINT.
    case JobResult::Outcome::Stopped: return 130;
    }
    return 3;
}

int run_command(const CommonOptions& options, JobFiles files, const JobPolicy& policy,
                JobMethod& method, bool hasCounter) {
    files.dash_is_standard_stream = true;
    files.text = options.text();
    // The host keeps a reference to the options, so they must outlive it.
    CliHost host(options);
    JobResult r = run_job(host, files, policy, method);
    host.finish(hasCounter);
    return exit_status(r);
}

} // namespace tabrino::cli
