// The layers of the code as its includes show them: each folder includes only its own files and
// those of the folders below it, the layers below the front ends include no Qt, and no files
// include each other in a loop.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every path the tests read or compare is relative to this folder, which the build passes in as
// TOV_SOURCE_DIR.
const fs::path kSourceDir = TOV_SOURCE_DIR;

// One include directive found in a file; line counts from 1 and is used only in failure messages.
struct Include {
    std::string target; // as written between the quotes or brackets
    bool quoted = false;
    int line = 0;
};

std::vector<Include> includesOf(const fs::path& file) {
    // Group 1 is the opening quote or bracket and group 2 the target up to the first closing one;
    // only lines that begin with the directive match.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (std::regex_search(text, match, kInclude)) {
            // An include counts as quoted only when it opened with a double quote, so angle
            // includes never resolve to project files.
            includes.push_back({match[2].str(), match[1].str() == "\"", line});
        }
    }
    return includes;
}

bool isSource(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".cpp" || extension == ".h";
}

// The layer of a file or include path: its first folder, with link/libusb and sim/umockdev apart.
std::string layerOf(const std::string& relative) {
    // Nested layers are tried before the first folder, so "sim/scenario/ScenarioReader.h" gives
    // "sim/scenario" rather than "sim"; a path with no slash gives the empty layer, which the
    // first test skips.
    for (const char* nested : {"link/libusb/", "sim/umockdev/", "sim/scenario/"}) {
        if (relative.starts_with(nested)) {
            return std::string(nested).substr(0, std::string(nested).size() - 1);
        }
    }
    const auto slash = relative.find('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// What each layer may include of the project besides itself.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"text", {}},
    {"rom", {"text"}},
    {"link", {"text"}},
    {"link/libusb", {"link", "text"}},
    {"update", {"link", "rom", "text"}},
    {"sim", {"link", "rom", "text"}},
    {"sim/umockdev", {"sim", "link", "rom", "text"}},
    {"sim/scenario", {"sim", "link", "rom", "text"}},
    {"qtcore", {"update", "link", "rom", "text"}},
    {"app", {"qtcore", "update", "link", "link/libusb", "rom", "text"}},
    {"cli", {"qtcore", "update", "link", "link/libusb", "rom", "text"}},
};
// Layers that run without Qt.
const std::set<std::string> kWithoutQt = {"text", "rom", "link", "link/libusb", "update", "sim", "sim/scenario"};

// Every source file of the layers above, relative to the source folder.
std::vector<std::string> layeredFiles() {
    std::vector<std::string> files;
    // directory_iterator does not recurse: "sim" lists only files directly in sim, and
    // sim/umockdev and sim/scenario are listed under their own keys, so every file's layer is a
    // key of kAllowed.
    for (const auto& [layer, allowed] : kAllowed) {
        const fs::path folder = kSourceDir / layer;
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && isSource(entry.path())) {
                files.push_back(fs::relative(entry.path(), kSourceDir).generic_string());
            }
        }
    }
    // Sorting keeps the order of checks and failure messages the same from run to run.
    std::ranges::sort(files);
    return files;
}

// A quoted include of the project, relative to the source folder, or none for a system or
// generated header.
std::optional<std::string> projectFile(const std::string& includer, const Include& include) {
    if (!include.quoted) {
        return std::nullopt;
    }
    // A target is resolved against the source root first, as in "rom/RomFormat.h", then against
    // the includer's own folder; lexically_normal folds any ".." so the result compares equal to
    // the listed names.
    if (fs::exists(kSourceDir / include.target)) {
        return fs::path(include.target).generic_string();
    }
    const fs::path beside = fs::path(includer).parent_path() / include.target;
    if (fs::exists(kSourceDir / beside)) {
        return beside.lexically_normal().generic_string();
    }
    return std::nullopt;
}

TEST(Layers, NoIncludeRunsUpwardOrSideways) {
    const std::vector<std::string> files = layeredFiles();
    // Guards against a wrong source folder, which would otherwise leave nothing to check and let
    // every test pass.
    ASSERT_GT(files.size(), 50U) << "the layers were not found below " << kSourceDir;
    for (const std::string& file : files) {
        const std::string layer = layerOf(file);
        for (const Include& include : includesOf(kSourceDir / file)) {
            const auto target = projectFile(file, include);
            if (!target) {
                continue;
            }
            const std::string targetLayer = layerOf(*target);
            // Includes within the layer and includes of files at the source root pass. kAllowed.at
            // cannot throw here because each listed file lies in a key's folder.
            if (targetLayer.empty() || targetLayer == layer) {
                continue;
            }
            EXPECT_TRUE(kAllowed.at(layer).contains(targetLayer))
                << file << ":" << include.line << " (" << layer << ") includes " << *target;
        }
    }
}

TEST(Layers, TheLayersBelowTheFrontEndsIncludeNoQt) {
    for (const std::string& file : layeredFiles()) {
        if (!kWithoutQt.contains(layerOf(file))) {
            continue;
        }
        for (const Include& include : includesOf(kSourceDir / file)) {
            // Every include is checked, angled or quoted, resolved or not, because Qt headers are
            // never project files.
            EXPECT_FALSE(include.target.starts_with("Q") || include.target.starts_with("qt") ||
                         include.target.starts_with("ui_"))
                << file << ":" << include.line << " includes " << include.target;
        }
    }
}

TEST(Layers, NoFilesIncludeEachOtherInALoop) {
    std::map<std::string, std::vector<std::string>> graph;
    for (const std::string& file : layeredFiles()) {
        for (const Include& include : includesOf(kSourceDir / file)) {
            // A file that includes itself is left out so that it is not reported as a loop.
            if (const auto target = projectFile(file, include); target && *target != file) {
                graph[file].push_back(*target);
            }
        }
    }
    // Depth-first search: Open marks files on the current path, Done those fully explored. Meeting
    // an Open file again closes a loop, and Done files are never walked twice.
    enum class Mark { Open, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    const std::function<void(const std::string&)> visit = [&](const std::string& file) {
        marks[file] = Mark::Open;
        path.push_back(file);
        for (const std::string& next : graph[file]) {
            const auto mark = marks.find(next);
            if (mark == marks.end()) {
                visit(next);
            } else if (mark->second == Mark::Open) {
                std::string loop;
                // The loop is printed from the first place next appears on the path: with path a,
                // b, c and c including b it reads "b -> c -> b".
                for (auto at = std::ranges::find(path, next); at != path.end(); ++at) {
                    loop += *at + " -> ";
                }
                ADD_FAILURE() << "include loop: " << loop << next;
            }
        }
        path.pop_back();
        marks[file] = Mark::Done;
    };
    // Starting from every unmarked includer also covers parts of the graph that no other file
    // reaches.
    for (const auto& [file, targets] : graph) {
        if (!marks.contains(file)) {
            visit(file);
        }
    }
}

} // namespace
