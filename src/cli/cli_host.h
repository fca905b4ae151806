#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "core/job.h"

namespace tabrino::cli {

struct CommonOptions {
    bool yes = false;
    bool quiet = false;
    std::string encoding = "auto";
    std::string line_ends = "auto";
    // --encoding and --line-ends as the engine takes them.
    TextChoice text() const;
};

// Adds --yes, --quiet, --encoding and --line-ends to a subcommand.
void add_common_options(CLI::App& command, CommonOptions& options);

// The command line's job host: messages on standard error, questions answered
// by --yes, the terminal or Cancel, Ctrl-C as a confirmed stop.
class CliHost final : public JobHost {
public:
    explicit CliHost(const CommonOptions& options);
    ~CliHost();
    Button ask(const Message& m) override;
    void focus(Box) override {}
    void show_count(std::uint64_t n) override {
        count_ = n;
        counted_ = true;
    }
    void clear_count() override { counted_ = false; }
    void yield() override {}
    StopState stop_state() const override;
    void reset_stop() override {}
    void set_busy(bool) override {}
    void progress(std::uint64_t read, std::uint64_t total) override;
    void text_decided(const TextFormat& text) override;
    // Nothing is shown while a run goes but the progress line on a terminal;
    // the counter is printed at the end. A stop is only ever Ctrl-C.
    RecordCalls record_calls() const override { return {false, progressAllowed_, false, false}; }

    // Ends the run's output: clears the progress line, prints "Counter: N".
    void finish(bool hasCounter);

private:
    const CommonOptions& options_;
    std::uint64_t count_ = 0;
    bool counted_ = false;
    bool progressShown_ = false;
    bool progressAllowed_ = false;
    std::uint64_t lastDraw_ = 0;
};

// For a file option or argument that has no window box to check it: an empty
// name is a usage error, never the default file (TEMP.TXT or WORKFILE.TXT in
// the program folder) nor a file named by nothing.
const CLI::Validator& file_name();

// Prints a line on standard error with the program's prefix.
void print_message(const std::string& text);

// Exit status of a finished job.
int exit_status(const JobResult& r);

// Runs a job of the frame for a subcommand and returns the exit status.
int run_command(const CommonOptions& options, JobFiles files, const JobPolicy& policy,
                JobMethod& method, bool hasCounter = true);

// What every method's subcommand takes: the common options, SOURCE and DESTINATION.
struct MethodArgs {
    CommonOptions common;
    std::string source;
    std::string destination;
};

// Adds the common options, SOURCE and DESTINATION to a method's subcommand; the
// caller adds the method's own options.
void add_method_arguments(CLI::App& command, MethodArgs& args);

inline int run_command(const MethodArgs& args, const JobPolicy& policy, JobMethod& method,
                       bool hasCounter = true) {
    return run_command(args.common, {args.source, args.destination}, policy, method, hasCounter);
}

} // namespace tabrino::cli
