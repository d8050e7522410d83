/*
 * Gives a test a private directory that disappears with the object, plus reproducible file
 * contents to put in it and a way to read files back whole.
 */
#pragma once
// A fresh folder per test with helpers to fill it; removed with everything in it afterwards.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "distsrv-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string; on failure
        // dir stays empty.
        if (mkdtemp(tmpl.data()))
            dir = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(dir, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return dir; }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    void write(const std::string& name, const std::vector<uint8_t>& data) const {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }

private:
    std::filesystem::path dir;
};

// Bytes that include the SLIP control bytes and zeros, reproducibly.
inline std::vector<uint8_t> testImage(size_t size, uint32_t seed = 1) {
    // The standard fixes this generator's output, so a seed gives the same bytes on every
    // platform.
    std::mt19937 gen(seed);
    std::vector<uint8_t> data(size);
    for (auto& b : data)
        b = static_cast<uint8_t>(gen());
    if (size >= 4) {
        data[0] = 'u';
        data[1] = 's';
        data[2] = 'e';
        data[3] = 'c';
    }
    return data;
}

inline std::vector<uint8_t> readAll(const std::string& path) {
    // A file that cannot be opened gives an empty vector, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace testing_support
