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

// Each chunk is read straight into the writer's buffer and written from there.
// Small enough to stay in the cache between the read and the write: chunks of a
// megabyte made the kernel's copies several times dearer.
constexpr std::size_t kChunk = 128 * 1024;

struct AppendFailure {
    std::string description;
    bool at_open = false;
};

AppendFailure append(const std::string& chosen, const std::string& workfile) {
    std::string err;
    auto work = open_for_appending(workfile, err);
    if (!work)
        return {"Cannot open the work file \"" + workfile + "\": " + err + ".", true};
    auto in = open_for_reading(chosen, err);
    if (!in)
        return {"Cannot open the file \"" + chosen + "\": " + err + ".", true};
    struct stat st {};
    if (::fstat(in->fd(), &st) != 0)
        return {"Cannot read the file \"" + chosen + "\": " + system_error_text(errno) + ".", true};
    // The length when the copy starts: a file that grows meanwhile (the work
    // file itself) is copied as it was.
    auto left = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t length = left;

    RecordWriter out(std::move(*work), kChunk);
    std::string failure;
    while (left > 0) {
        auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
        char* buf = out.reserve(want);
        ssize_t n = ::read(in->fd(), buf, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = "Error reading the file \"" + chosen + "\": " + system_error_text(errno) + ".";
            break;
        }
        if (n == 0) {
            failure = "The file \"" + chosen + "\" ended after " + std::to_string(length - left) +
                      " of its " + std::to_string(length) + " bytes while it was being read.";
            break;
        }
        out.commit(static_cast<std::size_t>(n));
        left -= static_cast<std::uint64_t>(n);
        if (out.failures() > 0)
            break;
    }
    if (failure.empty())
        out.end_record();
    out.close();
    in->close();
    if (out.failures() > 0)
        failure = out.last_error();
    return {failure, false};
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
    AppendFailure failure = append(files.chosen, files.workfile);
    host.set_busy(false);
    if (!failure.description.empty()) {
        result.outcome = failure.at_open ? JobResult::Outcome::Refused : JobResult::Outcome::Failed;
        result.failure = failure.description;
        host.ask(notice(failure.description));
        return result;
    }
    result.outcome = JobResult::Outcome::Completed;
    host.ask(notice(combine_done_text(files)));
    return result;
}

} // namespace tabrino
