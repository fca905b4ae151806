#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace tabrino::testing {

// A folder of its own per test, removed afterwards; files are written and read
// as raw bytes.
class TempDir {
public:
    // A folder that cannot be made fails the test: falling back on a shared
    // folder would let the destructor empty it.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tabrino-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        if (made == nullptr)
            throw std::runtime_error("Cannot make a temporary folder from " + pattern + ": " +
                                     std::strerror(errno));
        path_ = std::filesystem::path(made);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(std::string_view name) const { return (path_ / name).string(); }
    const std::filesystem::path& root() const { return path_; }

    std::string write(std::string_view name, std::string_view bytes) const {
        std::string p = path(name);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

private:
    std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tabrino::testing
