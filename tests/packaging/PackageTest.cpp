/*
 * Builds this build's Debian package with CPack into a temporary folder, then inspects it with
 * dpkg-deb. The checks cover its file list against expectedTree("/usr"), its control fields, its
 * Depends against the libraries its binaries need, and its maintainer scripts run with a recording
 * udevadm. PackageInstallTest goes further and installs, removes and purges the package with dpkg.
 * It runs only as root and only when the package is not already installed. The fixture's SetUp
 * must succeed first, since every test reads the single .deb it finds.
 */
#include "BuildConfig.h"
#include "DesktopIdentity.h"
#include "PackagingSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tov::packaging {
namespace {

// The Debian package of this build, made by CPack into a folder of the test's own.
class PackageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const CommandResult cpack =
            run(QStringLiteral(TOV_CPACK_COMMAND),
                {QStringLiteral("--config"), QStringLiteral(TOV_BUILD_DIR "/CPackConfig.cmake"),
                 QStringLiteral("-B"), folder.path()});
        ASSERT_EQ(cpack.exitCode, 0) << cpack.out << cpack.err;
        // Exactly one .deb must result; otherwise which package is under test would be ambiguous.
        const QStringList debs = QDir(folder.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        ASSERT_EQ(debs.size(), 1) << debs.join(QLatin1Char(' ')).toStdString();
        deb = folder.filePath(debs.first());
    }

    [[nodiscard]] std::string field(const char* name) const {
        const CommandResult result =
            run(QStringLiteral(TOV_DPKG_DEB), {QStringLiteral("--field"), deb, QLatin1String(name)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::string value = result.out;
        // dpkg-deb ends the value with a newline; every trailing newline is stripped so values
        // compare with plain strings.
        while (!value.empty() && value.back() == '\n') {
            value.pop_back();
        }
        return value;
    }

    // The package's files and links, as dpkg-deb lists them.
    [[nodiscard]] Tree contents() const {
        const CommandResult listing = run(QStringLiteral(TOV_DPKG_DEB), {QStringLiteral("--contents"), deb});
        EXPECT_EQ(listing.exitCode, 0) << listing.err;
        // -rwxr-xr-x root/root 305232 2026-12-12 18:23 ./usr/lib/x/x  (links end in " -> target")
        static const std::regex line(R"(^(\S)(\S{9})\s+\S+\s+\d+\s+\S+\s+\S+\s+\.(/\S*?)(?: -> (\S+))?$)");
        Tree tree;
        std::istringstream lines(listing.out);
        for (std::string text; std::getline(lines, text);) {
            std::smatch match;
            if (!std::regex_match(text, match, line)) {
                ADD_FAILURE() << "unreadable line: " << text;
                continue;
            }
            const char type = match[1].str().front();
            // Directories and other types are left out, so the tree holds only files and links.
            if (type == 'l') {
                tree[match[3]] = {EntryKind::Link, match[4]};
            } else if (type == '-') {
                // Index 2 of the permission letters is the owner's execute bit, which decides
                // between Executable and File.
                tree[match[3]] = {match[2].str()[2] == 'x' ? EntryKind::Executable : EntryKind::File, {}};
            }
        }
        return tree;
    }

    // dpkg's state of a package on this machine ("installed", "config-files" ...); empty when
    // dpkg knows nothing of it.
    static std::string state(const std::string& package) {
        const CommandResult status =
            run(QStringLiteral("dpkg-query"),
                {QStringLiteral("--show"), QStringLiteral("--showformat=${db:Status-Status}"),
                 QString::fromStdString(package)});
        // dpkg-query exits non-zero for a package it does not know, so that case returns an empty
        // string. The format string has no newline, so the state is returned bare.
        return status.exitCode == 0 ? status.out : std::string();
    }

    QTemporaryDir folder;
    QString deb;
};

TEST_F(PackageTest, HoldsExactlyTheTreeInstalledUnderUsr) {
    EXPECT_EQ(contents(), expectedTree("/usr"));
}

TEST_F(PackageTest, ControlFieldsNameTheProgramAndItsVersion) {
    const CommandResult architecture = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    ASSERT_EQ(architecture.exitCode, 0);
    const std::pair<const char*, std::string> rows[] = {
        {"Package", kProgramName},
        {"Version", kProgramVersion},
        {"Architecture", architecture.out.substr(0, architecture.out.find('\n'))},
        {"Section", "utils"},
        {"Priority", "optional"},
    };
    for (const auto& [name, value] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(field(name), value);
    }
    for (const char* name : {"Maintainer", "Description"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(field(name).empty());
    }
}

TEST_F(PackageTest, DependsOnThePackageOfEveryLibraryThePackagedProgramsLink) {
    std::set<std::string> depends;
    std::istringstream clauses(field("Depends"));
    // Each comma-separated clause keeps only its first word. "libc6 (>= 2.34)" gives "libc6", and
    // an alternative "a | b" gives only "a".
    for (std::string clause; std::getline(clauses, clause, ',');) {
        std::istringstream words(clause);
        std::string name;
        words >> name;
        depends.insert(name);
    }
    const QTemporaryDir unpacked;
    ASSERT_TRUE(unpacked.isValid());
    ASSERT_EQ(run(QStringLiteral(TOV_DPKG_DEB), {QStringLiteral("--extract"), deb, unpacked.path()}).exitCode,
              0);
    const std::string programFolder = unpacked.path().toStdString() + "/usr/lib/" + kProgramName;
    for (const std::string& binary :
         {std::string(kProgramName), std::string(kProgramName) + "-cli", std::string("romtool")}) {
        const QString path = QString::fromStdString(programFolder + "/" + binary);
        const CommandResult dynamic = run(QStringLiteral(TOV_READELF), {QStringLiteral("--dynamic"), path});
        ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err;
        // " 0x0000000000000001 (NEEDED)             Shared library: [libusb-1.0.so.0]"
        static const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[(\S+)\])");
        std::istringstream lines(dynamic.out);
        int libraries = 0;
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (!std::regex_search(line, match, needed)) {
                continue;
            }
            ++libraries;
            SCOPED_TRACE(binary + " links " + match[1].str());
            const CommandResult owner =
                run(QStringLiteral("dpkg-query"),
                    {QStringLiteral("--search"), QStringLiteral("*/") + QString::fromStdString(match[1])});
            ASSERT_EQ(owner.exitCode, 0) << "no package holds it";
            // "libusb-1.0-0:amd64: /lib/x86_64-linux-gnu/libusb-1.0.so.0"
            bool listed = false;
            std::istringstream owners(owner.out);
            for (std::string holder; std::getline(owners, holder);) {
                // Each output line names one or more packages, separated by ", ", before the ": "
                // that starts the path. The text up to the first ':' or ',' is taken, so one owner
                // that is in Depends is enough.
                listed = listed || depends.contains(holder.substr(0, holder.find_first_of(":,")));
            }
            EXPECT_TRUE(listed) << "owned by " << owner.out << "not in Depends: " << field("Depends");
        }
        // A binary with no NEEDED entries read would mean the output went unparsed, not that
        // nothing is needed.
        EXPECT_GT(libraries, 0) << "no libraries read from " << dynamic.out;
    }
}

TEST_F(PackageTest, MaintainerScriptsApplyTheRuleOnlyWhereUdevRuns) {
    const QTemporaryDir control;
    ASSERT_TRUE(control.isValid());
    const QString scripts = control.filePath(QStringLiteral("DEBIAN"));
    ASSERT_EQ(run(QStringLiteral(TOV_DPKG_DEB), {QStringLiteral("--control"), deb, scripts}).exitCode, 0);
    // A udevadm that writes down how it was called.
    const QString fakeBin = control.filePath(QStringLiteral("bin"));
    const QString calls = control.filePath(QStringLiteral("udevadm-calls"));
    ASSERT_TRUE(QDir().mkpath(fakeBin));
    {
        std::ofstream fake((fakeBin + QStringLiteral("/udevadm")).toStdString());
        // Every call appends its arguments as one line to the calls file, so one script run can be
        // checked for several calls.
        fake << "#!/bin/sh\necho \"$*\" >> '" << calls.toStdString() << "'\n";
    }
    // Replaces the permissions with owner read, write and execute, so the script can run it.
    std::filesystem::permissions((fakeBin + QStringLiteral("/udevadm")).toStdString(),
                                 std::filesystem::perms::owner_all);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The fake bin folder comes first on PATH, so the scripts find this udevadm before any real
    // one.
    environment.insert(QStringLiteral("PATH"), fakeBin + QStringLiteral(":/usr/bin:/bin"));

    // The test expects udevadm to be called only when this control socket exists, and not at all
    // otherwise.
    const bool udevRuns = std::filesystem::exists("/run/udev/control");
    char vendor[5];
    // Four lower-case hex digits, the form the trigger's idVendor match is expected to carry.
    std::snprintf(vendor, sizeof vendor, "%04x", static_cast<unsigned>(kUsbVendorID));
    const struct {
        const char* script;
        const char* argument;
    } rows[] = {{"postinst", "configure"}, {"postrm", "remove"}, {"postrm", "purge"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.script) + " " + row.argument);
        // Clearing the calls file per row makes each row see only its own script's calls.
        std::filesystem::remove(calls.toStdString());
        const std::string script = (scripts + QLatin1Char('/') + QLatin1String(row.script)).toStdString();
        ASSERT_TRUE(std::filesystem::exists(script));
        // The script must be executable by its owner to be run directly below.
        EXPECT_NE(std::filesystem::status(script).permissions() & std::filesystem::perms::owner_exec,
                  std::filesystem::perms::none);
        const CommandResult result =
            run(QString::fromStdString(script), {QLatin1String(row.argument)}, environment);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string called = fileText(calls.toStdString());
        if (udevRuns) {
            EXPECT_NE(called.find("control --reload-rules"), std::string::npos) << called;
            EXPECT_NE(
                called.find(std::string("trigger --subsystem-match=usb --attr-match=idVendor=") + vendor),
                std::string::npos)
                << called;
        } else {
            EXPECT_EQ(called, "") << "udev is not running here, yet the script called udevadm";
        }
    }
}

// dpkg on this machine: only as root, and never over an installation of the user's.
class PackageInstallTest : public PackageTest {
protected:
    void SetUp() override {
        // Skipping here ends the test before PackageTest::SetUp, so no package is built for a test
        // that will not run.
        if (geteuid() != 0) {
            GTEST_SKIP() << "installing a package needs root; the tests run as root in CI";
        }
        if (state(kProgramName) == "installed") {
            GTEST_SKIP() << kProgramName << " is installed on this machine already; the test leaves it alone";
        }
        PackageTest::SetUp();
    }
};

TEST_F(PackageInstallTest, InstallsAndRemovesCleanly) {
    const CommandResult install = run(QStringLiteral("dpkg"), {QStringLiteral("--install"), deb});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    EXPECT_EQ(state(kProgramName), "installed");
    for (const auto& [path, entry] : expectedTree("/usr")) {
        SCOPED_TRACE(path);
        // symlink_status checks the entry itself, so an installed link counts even if its target
        // is missing.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    }
    // The desktop entry's command, found on PATH as a desktop starts it, is the installed program.
    const QString command =
        QStandardPaths::findExecutable(QLatin1String(kProgramName), {QStringLiteral("/usr/bin")});
    EXPECT_EQ(std::filesystem::canonical(command.toStdString()),
              std::filesystem::path("/usr/lib") / kProgramName / kProgramName);

    const CommandResult remove =
        run(QStringLiteral("dpkg"), {QStringLiteral("--remove"), QLatin1String(kProgramName)});
    ASSERT_EQ(remove.exitCode, 0) << remove.out << remove.err;
    for (const auto& [path, entry] : expectedTree("/usr")) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    }
    EXPECT_FALSE(std::filesystem::exists(std::string("/usr/lib/") + kProgramName));
    // dpkg keeps a package with a removal script until it is purged; purging leaves nothing.
    EXPECT_EQ(state(kProgramName), "config-files");
    const CommandResult purge =
        run(QStringLiteral("dpkg"), {QStringLiteral("--purge"), QLatin1String(kProgramName)});
    ASSERT_EQ(purge.exitCode, 0) << purge.out << purge.err;
    // dpkg may forget a purged package entirely, giving an empty state, or still list it as
    // not-installed; either is accepted.
    EXPECT_TRUE(state(kProgramName).empty() || state(kProgramName) == "not-installed") << state(kProgramName);
}

} // namespace
} // namespace tov::packaging
