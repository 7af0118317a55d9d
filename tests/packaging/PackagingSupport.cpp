/*
 * Helpers for packaging tests. They describe every file, executable and link that an installation
 * under a prefix must hold, as a Tree keyed by absolute path. They install the build into a
 * staging folder with cmake --install and DESTDIR, then read back what landed there as a Tree of
 * the same form, so the two can be compared whole. run executes a command through QProcess and
 * returns its exit code and both output streams, and installInto uses it for the install step.
 */
#include "PackagingSupport.h"

#include "DesktopIdentity.h"

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tov::packaging {

namespace {

// Gives "/lib/" followed by the program name; expectedTree places it after the prefix, and the
// links in bin point into it.
const std::string kProgramFolder = std::string("/lib/") + kProgramName;
// The application ID serves as the file stem of the desktop entry, the metainfo file and every
// icon.
const std::string kIconName = kApplicationID;
// One PNG icon per size, each in its own NxN hicolor folder.
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

} // namespace

CommandResult run(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    CommandResult result;
    // With -1 there is no time limit. A program that cannot start leaves exitCode at its default
    // -1 and puts the reason in err.
    if (!process.waitForStarted(-1)) {
        result.err = "cannot start " + program.toStdString();
        return result;
    }
    process.waitForFinished(-1);
    // A crash counts as -1, so it is never taken for a clean exit code such as 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    // Indexed by the enum's value, so this order must match EntryKind: File, Executable, Link.
    static const char* const kinds[] = {"file", "executable", "link"};
    out << kinds[static_cast<int>(entry.kind)];
    if (entry.kind == EntryKind::Link) {
        out << " to " << entry.linkTarget;
    }
    return out;
}

Tree expectedTree(const std::string& prefix) {
    const std::string program = std::string("/") + kProgramName;
    const std::string commandLine = program + "-cli";
    // The links in bin are relative, such as ../lib/<name>/<name>, so they resolve from prefix/bin
    // into prefix/lib whatever the prefix is. The udev rule ignores the prefix and always goes
    // under /usr/lib.
    Tree tree{
        {prefix + kProgramFolder + program, {EntryKind::Executable, {}}},
        {prefix + kProgramFolder + commandLine, {EntryKind::Executable, {}}},
        {prefix + kProgramFolder + "/romtool", {EntryKind::Executable, {}}},
        {prefix + "/bin" + program, {EntryKind::Link, ".." + kProgramFolder + program}},
        {prefix + "/bin" + commandLine, {EntryKind::Link, ".." + kProgramFolder + commandLine}},
        {prefix + "/share/man/man1" + commandLine + ".1.gz", {EntryKind::File, {}}},
        {prefix + "/share/bash-completion/completions" + commandLine, {EntryKind::File, {}}},
        {"/usr/lib/udev/rules.d/70-printer-firmware-updater.rules", {EntryKind::File, {}}},
        {prefix + "/share/applications/" + kIconName + ".desktop", {EntryKind::File, {}}},
        {prefix + "/share/metainfo/" + kIconName + ".metainfo.xml", {EntryKind::File, {}}},
        {prefix + "/share/icons/hicolor/scalable/apps/" + kIconName + ".svg", {EntryKind::File, {}}},
    };
    // Adds one PNG per size; for example, 48 gives .../hicolor/48x48/apps/<id>.png. With the 11
    // fixed entries above, the tree holds 18.
    for (const int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        tree[prefix + "/share/icons/hicolor/" + folder + "/apps/" + kIconName + ".png"] = {EntryKind::File,
                                                                                           {}};
    }
    return tree;
}

Tree treeBelow(const std::string& root) {
    namespace fs = std::filesystem;
    Tree tree;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        // Each path starts with "/" and is relative to root, so a staged file root/usr/bin/x reads
        // as /usr/bin/x and lines up with the absolute paths of expectedTree.
        const std::string path = "/" + item.path().lexically_relative(root).string();
        // The link test comes first because is_regular_file follows links. Folders match neither
        // case and are left out.
        if (item.is_symlink()) {
            tree[path] = {EntryKind::Link, fs::read_symlink(item.path()).string()};
        } else if (item.is_regular_file()) {
            // Only the owner's execute bit decides Executable.
            const bool executable = (item.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
            tree[path] = {executable ? EntryKind::Executable : EntryKind::File, {}};
        }
    }
    return tree;
}

CommandResult installInto(const std::string& stagingFolder, const std::string& prefix) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // cmake --install puts every file under DESTDIR, so prefix /usr lands in stagingFolder/usr,
    // the form that treeBelow reads back.
    environment.insert(QStringLiteral("DESTDIR"), QString::fromStdString(stagingFolder));
    return run(QStringLiteral(TOV_CMAKE_COMMAND),
               {QStringLiteral("--install"), QStringLiteral(TOV_BUILD_DIR), QStringLiteral("--prefix"),
                QString::fromStdString(prefix)},
               environment);
}

std::string fileText(const std::string& path) {
    // Binary mode keeps the bytes as stored, with no line-ending translation.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace tov::packaging
