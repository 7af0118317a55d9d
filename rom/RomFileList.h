#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tov {

// The ROM file list of a data folder, or none with the reason when the folder can't be listed.
struct RomFileListing {
    std::optional<std::vector<std::string>> paths;
    std::error_code error;
};

// Lists every entry below the data folder, at any depth, whose extension is exactly "dat"
// (case-sensitive), hidden entries included; folders are walked, not listed. Symbolic links are
// followed; a folder reached a second time (a link cycle, or two links to one folder) is walked
// only the first time. Sub-folders that can't be read are passed over. The list holds
// data folder + "/" + relative path, ordered byte by byte on the relative path, so that it is the
// same on every machine. Nothing is cached.
[[nodiscard]] RomFileListing listRomFiles(const std::filesystem::path& dataFolder);

// The same list without the reason; every call lists the folder afresh.
[[nodiscard]] std::optional<std::vector<std::string>> romFilePaths(const std::filesystem::path& dataFolder);
// The first listed path, the start-up file; none when nothing is listed.
[[nodiscard]] std::optional<std::string> startupRomPath(const std::filesystem::path& dataFolder);
// The first listed path whose version identifier matches, ignoring case; none when fewer than
// two files are listed.
[[nodiscard]] std::optional<std::string> romPathForIdentifier(const std::filesystem::path& dataFolder,
                                                              const std::string& identifier);

// The text after the last dot of the last path component; empty when it has no dot.
[[nodiscard]] std::string_view fileExtension(std::string_view path);

// The last path component without its extension (and without the dot before it).
[[nodiscard]] std::string_view fileBaseName(std::string_view path);

// The version identifier of a file name: the last character of its base name; none when the
// base name is empty.
[[nodiscard]] std::optional<std::string> versionIdentifierOfPath(std::string_view path);

// The first path of the list whose version identifier equals the identifier ignoring case;
// none when the list holds fewer than two paths or nothing matches.
[[nodiscard]] std::optional<std::string> firstPathWithIdentifier(const std::vector<std::string>& paths,
                                                                 std::string_view identifier);

} // namespace tov
