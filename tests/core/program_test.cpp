/*
 * Checks which folders are chosen for output, formats and help, with real temporary folders in
 * place of an installation. The choice depends on the values given to set_program() and on
 * XDG_DATA_HOME, both shared by the whole process, so the first test saves them and puts them back
 * at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/program.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

// The program's own files go to the program folder while it is writable, else to
// the user's data folder, which is made when missing.
TEST(OutputFolder, ProgramFolderWhileWritableElseTheUsersDataFolder) {
    testing::TempDir dir;
    const ProgramValues saved = program();
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, as the pointer from getenv() may no longer hold after the setenv() below.
    const std::string saved_xdg = old_xdg != nullptr ? old_xdg : "";
    ::setenv("XDG_DATA_HOME", dir.path("data").c_str(), 1);

    ProgramValues here = saved;
    here.program_folder = dir.root().string() + "/";
    set_program(here);
    EXPECT_EQ(output_folder(), here.program_folder);
    EXPECT_EQ(formats_folders(), std::vector<std::string>{here.program_folder});

    ProgramValues installed = saved;
    // A folder that does not exist cannot be written to, which forces the fallback.
    installed.program_folder = dir.path("no-such-folder") + "/";
    set_program(installed);
    const std::string data = dir.path("data") + "/tabrino/";
    EXPECT_EQ(user_data_folder(), data);
    EXPECT_EQ(output_folder(), data);
    // Asking for the output folder is what created it.
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_EQ(formats_folders(), (std::vector<std::string>{installed.program_folder, data}));

    // A relative XDG_DATA_HOME does not count.
    ::setenv("XDG_DATA_HOME", "relative", 1);
    // rfind() from position 0 tests for a prefix: the path must start with HOME.
    EXPECT_EQ(user_data_folder().rfind(std::string(std::getenv("HOME")), 0), 0u);

    set_program(saved);
    if (old_xdg != nullptr)
        ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(ProgramValues, HelpBesideTheProgramOrWithTheSharedData) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.path("usr/bin"));
    std::filesystem::create_directories(dir.path("usr/share/tabrino/tabrino.hlp"));
    EXPECT_EQ(program_values_for(dir.path("usr/bin/tabrino")).help_folder,
              dir.path("usr/bin/") + "../share/tabrino/tabrino.hlp");
    // Now both places exist, and the one beside the program wins.
    std::filesystem::create_directories(dir.path("usr/bin/tabrino.hlp"));
    EXPECT_EQ(program_values_for(dir.path("usr/bin/tabrino")).help_folder, dir.path("usr/bin/tabrino.hlp"));
}

} // namespace
} // namespace tabrino
