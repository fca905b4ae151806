#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_cli.h"

namespace tabrino {
namespace {

using testing::CliRun;
using testing::read_file;
using testing::run_cli;
using testing::TempDir;

const std::string kHuge = "1" + std::string(400, '0');
const std::string p = "tabrino-cli: ";
const std::string kPastLimit = " is larger than 1073741824 (1 GiB), the most one line or record may hold.";

// Numbers past any count or past the record limit, empty file names, a folder as
// destination and an unknown method: each refused at once with its message and
// the command line's exit status, nothing written.
TEST(ArgumentsCli, RefusedBeforeTheRun) {
    TempDir dir;
    const std::string src = dir.write("src.txt", "a b\r\n");
    const std::string csv = dir.write("src.csv", "1,2\r\n");
    const std::string folder = dir.path("folder");
    std::filesystem::create_directory(folder);
    const std::string dst = dir.path("dst.txt");
    auto spec = [&](const std::string& text) { return dir.write("spec" + std::to_string(text.size()) + ".txt", text); };
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message; // a part of standard error
    };
    const std::vector<Case> cases = {
        {{"split", "--length", kHuge, src, dst}, 1, p + "The record length" + kPastLimit},
        {{"split", "--length", "1073741825", src, dst}, 1, p + "The record length" + kPastLimit},
        {{"wrap", "--width", kHuge, src, dst}, 1,
         p + "The number of characters per line is too large: at most 1000000000000000000."},
        {{"combine-records", "--count", kHuge, src, dst}, 1,
         p + "The Number of Records is too large: at most 1000000000000000000."},
        // Once a width of 10^29 wrote one record for ever.
        {{"csv2fixed", "--spec", spec("1" + std::string(29, '0') + ",Z\r\n"), csv, dst}, 1,
         p + "The record up to line 1 of the spec file" + kPastLimit},
        {{"fixed2csv", "--spec", spec("1,2\r\n" + kHuge + ",1\r\n"), src, dst}, 1,
         p + "The record up to line 2 of the spec file" + kPastLimit},
        {{"restructure", "--spec", spec("5,L|1,1\r\n1073741820,R|1,1\r\n"), src, dst}, 1,
         p + "The record up to line 2 of the spec file" + kPastLimit},
        // A folder is no destination: its size is not data to append to.
        {{"tab2csv", src, folder}, 1, p + "Invalid Destination File.\n"},
        {{"split", "--length", "2", src, folder}, 1, "Cannot open the destination file \"" + folder + "\": Is a directory."},
        {{"combine-files", "--workfile", folder, src}, 1, "Cannot open the work file \"" + folder + "\": Is a directory."},
        // An empty name would have meant the file in the program folder.
        {{"reformat", "--spec", spec("\t\t\r\n"), "--output", "", csv}, 2, "--output: an empty text names no file"},
        {{"combine-files", "--workfile", "", src}, 2, "--workfile: an empty text names no file"},
        {{"combine-files", "--workfile", dst, src, ""}, 2, "FILE: an empty text names no file"},
        {{"reformat", "--spec", spec("\t\t\r\n"), "--output", dst, ""}, 2, "SOURCE: an empty text names no file"},
        {{"nosuch", src, dst}, 2, p + "unknown method \"nosuch\"; the methods are reformat, fixed2csv, "},
    };
    for (const Case& c : cases) {
        CliRun r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[2] << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("not empty"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dst)) << c.args[0];
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

// Runs tabrino-cli with standard input read from `in` and standard output
// appended to `out`, as a shell's < and >> redirections do.
CliRun run_redirected(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
    TempDir io;
    const std::string err = io.path("stderr");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(in.c_str(), O_RDONLY), 0);
        ::dup2(::open(out.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600), 1);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        testing::exec_cli(args);
    }
    CliRun r;
    r.status = testing::exit_status_of(pid);
    r.err = read_file(err);
    return r;
}

// A named file that is standard input or output under another name would be
// read while it grows, until the disk is full: refused like two names of one file.
TEST(ArgumentsCli, StandardStreamThatIsTheNamedFile) {
    TempDir dir;
    const std::string data = "a\tb\r\nc\td\r\n";
    const std::string file = dir.write("data.txt", data);
    const std::string other = dir.write("other.txt", data);
    const std::string same = p + "Destination and Source files must have different names.\n";
    struct Case {
        std::vector<std::string> args;
        std::string in, out, message;
    };
    const std::vector<Case> cases = {
        {{"tab2csv", file, "-"}, other, file, same},
        {{"tab2csv", "--yes", "-", file}, file, other, same},
        {{"tab2csv", "-", "-"}, file, file, same},
        {{"combine-records", "--count", "2", dir.path("./data.txt"), "-"}, other, file, same},
        {{"split", "--length", "2", "-", file}, file, other, p + "Please use different name for destination file.\n"},
    };
    for (const Case& c : cases) {
        CliRun r = run_redirected(c.args, c.in, c.out);
        EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1] << r.err;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(read_file(file), data);
    }
    // Another file on the other side runs as ever.
    const std::string out = dir.path("out.txt");
    CliRun r = run_redirected({"tab2csv", file, "-"}, other, out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(out), "\"a\",\"b\"\r\n\"c\",\"d\"\r\n");
    r = run_redirected({"tab2csv", "-", out}, file, other);
    EXPECT_EQ(r.status, 1) << "not empty, not the same file: the append question" << r.err;
    EXPECT_NE(r.err.find("OK to append"), std::string::npos);
}

} // namespace
} // namespace tabrino
