#include "methods/utilities/combine_files.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "core/case_table.h"
#include "core/files.h"
#include "core/program.h"
#include "core/record_writer.h"

namespace tabrino {

namespace {

// Each chunk is read straight into the writer's buffer and written from there,
// by the writer's second thread while the next chunk is read. Small enough to
// stay in the cache between the read and the write (chunks of a megabyte made
// the kernel's copies several times dearer), large enough that handing chunks
// between the threads costs little.
constexpr std::size_t kChunk = 256 * 1024;

struct AppendResult {
    std::string description;
    bool at_open = false;
    bool stopped = false;
};

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Appends the chosen file's bytes and CR LF to the work file, in chunks. A
// regular file is copied with the length it had when the copy started, so the
// work file itself can be chosen (it doubles). A file that reports no length
// (a pipe, a device, a system file that says it is empty) is copied to its end,
// and what arrives is written before the next read waits. Between chunks the
// host gets a yield and its stop request is polled; a stop leaves what was
// copied in the work file, without the line end a whole file gets.
AppendResult append(JobHost& host, const CombineFiles& files) {
    const std::string& chosen = files.chosen;
    std::string err;
    auto work = open_for_appending(files.workfile, err);
    if (!work)
        return {"Cannot open the work file " + quoted(files.workfile) + ": " + err + ".", true};
    auto in = open_for_reading(chosen, err);
    if (!in)
        return {"Cannot open the file " + quoted(chosen) + ": " + err + ".", true};
    struct stat st {};
    if (::fstat(in->fd(), &st) != 0)
        return {"Cannot read the file " + quoted(chosen) + ": " + system_error_text(errno) + ".", true};
    // The length when the copy starts: a file that grows meanwhile (the work
    // file itself) is copied as it was. A work file that reports no length is
    // empty, so choosing it ends at the first read, before anything is written.
    const bool bounded = S_ISREG(st.st_mode) && st.st_size > 0;
    const auto length = static_cast<std::uint64_t>(bounded ? st.st_size : 0);

    RecordWriter out(std::move(*work), kChunk);
    AppendResult result;
    std::uint64_t copied = 0;
    while (!bounded || copied < length) {
        if (copied > 0) {
            host.yield();
            if (host.stop_state() != StopState::None) {
                result.stopped = true;
                break;
            }
        }
        const std::uint64_t want = bounded ? std::min<std::uint64_t>(length - copied, kChunk) : kChunk;
        char* buf = out.reserve(static_cast<std::size_t>(want));
        ssize_t n = ::read(in->fd(), buf, static_cast<std::size_t>(want));
        if (n < 0 && errno == EINTR) {
            // A signal (the command line's Ctrl-C) ends a read that waits for a pipe.
            if (host.stop_state() != StopState::None) {
                result.stopped = true;
                break;
            }
            continue;
        }
        if (n < 0) {
            result.description = "Error reading the file " + quoted(chosen) + ": " + system_error_text(errno) + ".";
            break;
        }
        if (n == 0) {
            if (bounded)
                result.description = "The file " + quoted(chosen) + " ended after " + std::to_string(copied) +
                                     " of its " + std::to_string(length) + " bytes while it was being read.";
            break;
        }
        out.commit(static_cast<std::size_t>(n));
        copied += static_cast<std::uint64_t>(n);
        if (!bounded)
            out.flush();
        if (out.failures() > 0)
            break;
    }
    if (result.description.empty() && !result.stopped)
        out.end_record();
    out.close();
    in->close();
    if (out.failures() > 0) {
        result.description = out.last_error();
        result.stopped = false;
    } else if (result.stopped) {
        result.description = "Stopped: only the first " + std::to_string(copied) + " bytes of " + quoted(chosen) +
                             " were appended to " + quoted(files.workfile) +
                             ", without the line end that follows a whole file.";
    }
    return result;
}

} // namespace

// WORKFILE.TXT lives where the program writes its own files (see output_folder).
std::string workfile_path() { return output_folder() + std::string(text::kWorkfileName); }

std::string combine_instructions(std::string_view folder_upper) {
    return std::string("Press the 'Proceed' button and select the file that you ") +
           "wish to append.  The file will " + "be appended to the " + std::string(folder_upper) +
           "WORKFILE.TXT file. Repeat the process " + "for each file that you want to append.";
}

CombineFiles combine_files_for(std::string chosen, std::string workfile) {
    CombineFiles f;
    f.chosen_shown = to_upper(chosen);
    f.workfile_shown = to_upper(workfile);
    f.chosen = std::move(chosen);
    f.workfile = std::move(workfile);
    return f;
}

std::string combine_done_text(const CombineFiles& f) {
    return "Done.  " + f.chosen_shown + " has been appended  to " + f.workfile_shown;
}

JobResult combine_file(JobHost& host, const CombineFiles& files) {
    JobResult result;
    auto length = file_length(files.workfile);
    if (length && *length > 0) {
        Message q = question(text::kAppendWorkfileQuestion, Buttons::OkCancel, Icon::Question,
                             text::kAppendWorkfileTitle);
        if (host.ask(q) != Button::Ok)
            return result;
    }
    host.set_busy(true);
    AppendResult append_result = append(host, files);
    host.set_busy(false);
    if (!append_result.description.empty()) {
        // An open that Ctrl-C ended (a pipe with no writer yet) is a stop too.
        if (append_result.at_open && host.stop_state() != StopState::None) {
            append_result.stopped = true;
            append_result.description = "Stopped: " + quoted(files.chosen) + " was not appended.";
        }
        result.outcome = append_result.stopped ? JobResult::Outcome::Stopped
                         : append_result.at_open ? JobResult::Outcome::Refused
                                                 : JobResult::Outcome::Failed;
        result.failure = append_result.description;
        host.ask(notice(append_result.description));
        return result;
    }
    result.outcome = JobResult::Outcome::Completed;
    host.ask(notice(combine_done_text(files)));
    return result;
}

} // namespace tabrino
