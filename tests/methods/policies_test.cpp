/*
 * Runs eleven window families through the same four refusals and checks that each one speaks its
 * own words. A table row joins a policy with a maker for its job; every scenario then calls
 * run_job with a new host and a new job and looks at the first box shown. After the four scenarios
 * the source and the filled destination must still hold their first contents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "methods/delimited/combine_records.h"
#include "methods/delimited/html_rows.h"
#include "methods/delimited/misc_to_comma.h"
#include "methods/delimited/tab_to_comma.h"
#include "methods/delimited/vertical_listing.h"
#include "methods/fixed/fixed_jobs.h"
#include "methods/utilities/split_file.h"
#include "methods/utilities/substitute.h"
#include "methods/utilities/wrap_text.h"
#include "support/scripted_host.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::read_file;
using testing::TempDir;

// What a window family says before anything is converted: one file under two
// names, a destination that holds data, a source or destination that does not
// open. Each row is a family's policy with a job of it; the texts are the first
// box the run shows, as a prefix.
struct Family {
    // Also picks the spec text in the loop below, so renaming a row that needs a special spec
    // changes what its job reads.
    const char* name;
    std::function<JobPolicy()> policy;
    // Shared: the base has no public destructor, the control block knows the type.
    std::function<std::shared_ptr<JobMethod>(const std::string& spec)> job;
    // These four are matched as prefixes. "Invalid Source File" would therefore also accept a
    // message with a full stop or a path after it.
    const char* same_file;
    const char* non_empty;
    const char* no_source;
    const char* no_destination;
};

TEST(WindowPolicies, EachFamilyRefusesWithItsOwnWords) {
    // The texts are compared letter by letter, spelling included, so a change of wording in a
    // policy has to be made here as well.
    const char* same = "Destination and Source files must have different names.";
    const char* append = "Destionation file is not empty.  OK to append to the file?";
    const char* utilitySame = "Please use different name for destination file.";
    const char* refuse = "Destination File is NOT empty.  Please delete destination file first.";
    // Jobs that need a setting get a fixed one, such as "10" or "|". The makers ignore the spec
    // path except in the three fixed-width rows, which pass it on to their job.
    const std::vector<Family> families = {
        {"Tabform", tab_to_comma_policy, [](auto&) { return std::make_shared<TabToCommaJob>(); }, same, append,
         "Invalid Source File.", "Invalid Destination File."},
        {"Misccon", misc_to_comma_policy, [](auto&) { return std::make_shared<MiscToCommaJob>("|"); }, same, append,
         "Invalid Source File.", "Invalid Destination File."},
        {"HTMLform", html_rows_policy, [](auto&) { return std::make_shared<HtmlRowsJob>(); }, same, append,
         "Invalid Source File.", "Invalid Destination File."},
        {"Verticalform", vertical_listing_policy, [](auto&) { return std::make_shared<VerticalListingJob>(true); },
         same, "DEST is not empty.  OK to append? ", "Cannot open the source file", "Invalid Destination File."},
        {"Combrecords", combine_records_policy,
         [](auto&) { return std::make_shared<CombineRecordsJob>([] { return 2.0; }); }, same, append,
         "Invalid Source File", "Cannot open the destination file"},
        {"Fixedwform", fixed_to_comma_policy, [](auto& s) { return std::make_shared<FixedToCommaJob>(s); }, same,
         append, "Invalid Source File.", "Invalid Destination File."},
        {"FW_restr", restructure_policy, [](auto& s) { return std::make_shared<RestructureJob>(s); }, same, append,
         "Invalid Source File.", "Invalid Destination File."},
        {"Conv2fix", comma_to_fixed_policy, [](auto& s) { return std::make_shared<CommaToFixedJob>(s); }, same,
         append, "Invalid Source File", "Invalid Destination File"},
        {"Splitform", split_file_policy, [](auto&) { return std::make_shared<SplitFileJob>("10"); }, utilitySame,
         refuse, "Cannot open the source file", "Cannot open the destination file"},
        {"Substitution", substitute_policy, [](auto&) { return std::make_shared<SubstituteJob>("a", "b"); },
         utilitySame, refuse, "Cannot open the source file", "Cannot open the destination file"},
        {"Wrapform", wrap_text_policy, [](auto&) { return std::make_shared<WrapTextJob>("10"); }, utilitySame,
         refuse, "Cannot open the source file", "Cannot open the destination file"},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::string src = dir.write("src.txt", "a,b\r\n");
        const std::string name = f.name;
        // The three fixed-width jobs read different layouts: width, fill, start and length for
        // FW_restr, start and length for Fixedwform, width and fill for Conv2fix. The other
        // families get the last form and do not use it.
        const std::string spec = dir.write("spec.txt", name == "FW_restr"     ? "3,L|1,3\r\n"
                                                       : name == "Fixedwform" ? "1,3\r\n"
                                                                              : "3,L\r\n");
        const std::string full = dir.write("full.txt", "old\r\n");
        struct Scenario {
            std::string source, destination;
            const char* first_box;
        };
        std::string dest_shown = f.non_empty;
        // DEST in an expected text stands for the destination's path, and 4 is the length of that
        // word. Texts without it stay as they are.
        if (auto at = dest_shown.find("DEST"); at != std::string::npos)
            dest_shown.replace(at, 4, full);
        // The order of the checks in a run matters here. The first scenario names the source
        // twice, and that file also holds data, so the same-name message has to win over the
        // non-empty one. The second row keeps a pointer into dest_shown, which must not change
        // from here on.
        const Scenario scenarios[] = {
            {src, src, f.same_file},
            {src, full, dest_shown.c_str()},
            {dir.path("none.txt"), dir.path("out.txt"), f.no_source},
            {src, dir.path("no/such/folder/out.txt"), f.no_destination},
        };
        for (const Scenario& s : scenarios) {
            // A new host for each scenario, so that asked[0] belongs to this run and not to an
            // earlier one.
            testing::ScriptedHost host; // every question gets Cancel or No
            auto job = f.job(spec);
            JobResult r = run_job(host, {s.source, s.destination}, f.policy(), *job);
            EXPECT_EQ(r.outcome, JobResult::Outcome::Refused) << s.first_box;
            // Has to stop the test here, as the next line reads the first entry.
            ASSERT_FALSE(host.asked.empty()) << s.first_box;
            // A search with rfind from position 0 can match just at the start, which makes it a
            // prefix test.
            EXPECT_EQ(host.asked[0].text.rfind(s.first_box, 0), 0u) << host.asked[0].text;
            EXPECT_EQ(f.policy().problem(), "");
        }
        // The first check shows that the unanswered append question added nothing, the second that
        // naming the source as its own destination did not empty it.
        EXPECT_EQ(read_file(full), "old\r\n");
        EXPECT_EQ(read_file(src), "a,b\r\n");
    }
}

} // namespace
} // namespace tabrino
