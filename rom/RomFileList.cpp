/*
 * Finds the ROM data files under a data folder and picks among them by position or by version
 * identifier. listRomFiles stats the folder, following links, then a RomFileWalker walks it
 * recursively in sorted name order. The walker keeps the device and inode of each folder it has
 * entered, so a link cycle or two links to one folder are walked only once. The collected relative
 * paths are sorted again and joined to the folder. Every lookup lists the folder afresh, and
 * identifiers come from the last character of a file's base name.
 */
#include "RomFileList.h"

#include "IdentifierMatch.h"
#include "text/Log.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace tov {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// Stat that follows symbolic links; none for a broken link or a missing entry.
std::optional<struct stat> statFollowingLinks(const std::string& path, int* error) {
    // ::stat follows symbolic links, so a link to a folder counts as a folder and a broken link
    // yields none.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (error != nullptr) {
            *error = errno;
        }
        return std::nullopt;
    }
    return status;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // Adds a slash only when the folder lacks one, so "data/" and "data" both join to
    // "data/x.dat".
    return (!folder.empty() && folder.back() == '/') ? folder + name : folder + "/" + name;
}

// The folder without trailing slashes, "/" staying "/".
std::string withoutTrailingSlashes(std::string folder) {
    // The size check keeps "/" intact; "data//" becomes "data".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// The names in a folder in byte order; false when the folder can't be read.
bool sortedNames(const std::string& folder, std::vector<std::string>& names, std::error_code& error) {
    namespace fs = std::filesystem;
    // The iterator skips "." and "..". An error partway through stops the loop and makes the whole
    // folder count as unreadable.
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    // std::string compares as unsigned bytes, so the order doesn't depend on locale.
    std::ranges::sort(names);
    return !error;
}

class RomFileWalker {
public:
    // The root is marked as visited in advance, so a link that leads back to it isn't walked
    // again.
    explicit RomFileWalker(FolderId root) { visited_.insert(root); }

    // Walks one folder; false with the error when it can't be read.
    bool walk(const std::string& folder, const std::string& relative, std::error_code& error) {
        std::vector<std::string> names;
        if (!sortedNames(folder, names, error)) {
            return false;
        }
        for (const std::string& name : names) {
            const std::string path = joinPath(folder, name);
            const std::string entry = relative.empty() ? name : relative + "/" + name;
            const std::optional<struct stat> status = statFollowingLinks(path, nullptr);
            // Anything that isn't a folder, including a broken link, is listed when its name ends
            // in ".dat".
            if (status && S_ISDIR(status->st_mode)) {
                std::error_code ignored; // an unreadable sub-folder is passed over
                // insert reports true only for a device and inode not seen before; that is the
                // check that stops link cycles.
                if (visited_.insert({status->st_dev, status->st_ino}).second) {
                    // The sub-folder's result is ignored. A sub-folder that can't be listed adds
                    // nothing, because sortedNames fails before any of its entries are taken.
                    walk(path, entry, ignored);
                }
            } else if (fileExtension(name) == "dat") {
                entries_.push_back(entry);
            }
        }
        return true;
    }

    std::vector<std::string> takeEntries() { return std::move(entries_); }

private:
    std::set<FolderId> visited_;
    std::vector<std::string> entries_;
};

} // namespace

RomFileListing listRomFiles(const std::filesystem::path& dataFolder) {
    // Trailing slashes are dropped, so that joined paths and the stat below use one spelling of
    // the folder.
    const std::string folder = withoutTrailingSlashes(dataFolder.string());
    int statError = 0;
    const std::optional<struct stat> status = statFollowingLinks(folder, &statError);
    if (!status) {
        // A missing folder or a broken link reports the errno from stat.
        return {std::nullopt, std::error_code(statError, std::generic_category())};
    }
    if (!S_ISDIR(status->st_mode)) {
        return {std::nullopt, std::make_error_code(std::errc::not_a_directory)};
    }
    // The walker is seeded with the root's own identity, which comes from the stat that followed
    // any link.
    RomFileWalker walker({status->st_dev, status->st_ino});
    std::error_code error;
    if (!walker.walk(folder, "", error)) {
        return {std::nullopt, error};
    }
    std::vector<std::string> entries = walker.takeEntries();
    // The walk yields "a/x.dat" before "a.dat", because the folder "a" sorts first. Sorting the
    // relative paths puts "a.dat" first, since '.' is 0x2E and '/' is 0x2F.
    std::ranges::sort(entries);
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (const std::string& entry : entries) {
        paths.push_back(joinPath(folder, entry));
    }
    return {std::move(paths), {}};
}

std::string_view fileExtension(std::string_view path) {
    // When there is no slash, npos + 1 wraps to 0 and the whole path is the name.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    // "archive.tar.dat" gives "dat"; "README" gives an empty extension.
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string_view fileBaseName(std::string_view path) {
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    // No dot keeps the whole name, while ".dat" gives an empty base name.
    return name.substr(0, name.find_last_of('.'));
}

std::optional<std::string> versionIdentifierOfPath(std::string_view path) {
    const std::string_view base = fileBaseName(path);
    // An empty base name, such as that of ".dat", has no identifier.
    if (base.empty()) {
        return std::nullopt;
    }
    return std::string(lastCharacter(base));
}

std::optional<std::string> firstPathWithIdentifier(const std::vector<std::string>& paths,
                                                   std::string_view identifier) {
    // With fewer than two paths there is nothing to choose between, so even a single matching file
    // gives none.
    if (paths.size() < 2) {
        return std::nullopt;
    }
    // The first match in list order wins, so with "romB.dat" and "sub/x_b.dat" both matching "b",
    // the first listed is taken.
    for (const std::string& path : paths) {
        const std::optional<std::string> key = versionIdentifierOfPath(path);
        if (key && sameIdentifierIgnoringCase(*key, identifier)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> romFilePaths(const std::filesystem::path& dataFolder) {
    RomFileListing listing = listRomFiles(dataFolder);
    if (!listing.paths) {
        logDebug(LogArea::Rom, "data folder ", dataFolder.string(),
                 " can't be listed: ", listing.error.message());
    } else {
        logDebug(LogArea::Rom, "data folder ", dataFolder.string(), ": ", listing.paths->size(),
                 " ROM data files");
    }
    // The listing is moved out, because it is used only once.
    return std::move(listing.paths);
}

std::optional<std::string> startupRomPath(const std::filesystem::path& dataFolder) {
    const std::optional<std::vector<std::string>> paths = romFilePaths(dataFolder);
    if (!paths || paths->empty()) {
        return std::nullopt;
    }
    // The start-up file is the first in byte order of the relative path.
    return paths->front();
}

std::optional<std::string> romPathForIdentifier(const std::filesystem::path& dataFolder,
                                                const std::string& identifier) {
    const std::optional<std::vector<std::string>> paths = romFilePaths(dataFolder);
    if (!paths) {
        return std::nullopt;
    }
    // The comparison ignores case: identifier "b" matches a file whose base name ends in "B".
    return firstPathWithIdentifier(*paths, identifier);
}

} // namespace tov
