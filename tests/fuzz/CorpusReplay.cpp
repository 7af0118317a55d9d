// The main of a fuzz target in a build without libFuzzer: runs the target once on every file
// given, and on every file below each folder given, in name order. A finding aborts; an empty
// corpus is an error too, so that a moved corpus is noticed.
#include "FuzzTarget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const fs::path& argument) {
    if (!fs::is_directory(argument)) {
        return {argument};
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argument)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::ranges::sort(files);
    return files;
}

bool replay(const fs::path& file) {
    std::error_code error;
    std::vector<char> bytes(fs::file_size(file, error));
    std::ifstream in(file, std::ios::binary);
    if (error || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        std::cerr << "cannot read " << file << '\n';
        return false;
    }
    std::cout << file.string() << std::endl; // before the run, so that a finding shows its input
    (void)LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& file : inputsOf(argv[i])) {
            if (!replay(file)) {
                return 1;
            }
            ++count;
        }
    }
    std::cout << count << " inputs ran\n";
    return count == 0 ? 1 : 0;
}
