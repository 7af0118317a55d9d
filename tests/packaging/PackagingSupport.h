#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include <string>

namespace tov::packaging {

// What a command did.
struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a command to its end (no time limit: a slow machine is no failure).
CommandResult run(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The kind of an entry of an installed tree; folders are implied by their contents.
enum class EntryKind { File, Executable, Link };

struct Entry {
    EntryKind kind = EntryKind::File;
    // For a link, where it points.
    std::string linkTarget;

    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry);

// Absolute path (as installed) -> entry.
using Tree = std::map<std::string, Entry>;

// What an installation under the prefix must hold, no more and no less.
[[nodiscard]] Tree expectedTree(const std::string& prefix);

// The files and links below root, named by their path inside it (starting with "/").
[[nodiscard]] Tree treeBelow(const std::string& root);

// Installs the build into a staging folder (DESTDIR) under the prefix; returns the result.
CommandResult installInto(const std::string& stagingFolder, const std::string& prefix);

// The text of a file.
[[nodiscard]] std::string fileText(const std::string& path);

} // namespace tov::packaging
