/*
 * Installs the program into a temporary staging root under /usr and checks the installed desktop
 * entry and AppStream metainfo. Both files must pass their validators, and each must carry the
 * program's ID, command, icon and translated names. The metainfo must also carry a single USB
 * module alias that matches only the printers' two-way printer interface. A small key=value reader
 * takes the [Desktop Entry] group, and a QXmlStreamReader pass collects the metainfo fields into a
 * Metainfo. The expected names come from the program's own translation tables, so both files must
 * agree with the program's text.
 */
#include "BuildConfig.h"
#include "DesktopIdentity.h"
#include "PackagingSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace tov::packaging {
namespace {

// The installed desktop entry and AppStream metadata, staged under /usr.
class DesktopFilesTest : public testing::Test {
protected:
    // Every test in this fixture reads files from a fresh install into its own temporary
    // directory.
    void SetUp() override {
        ASSERT_TRUE(staging.isValid());
        const CommandResult install = installInto(staging.path().toStdString(), "/usr");
        ASSERT_EQ(install.exitCode, 0) << install.err;
    }

    // Expects an absolute path under the staging root, such as "/usr/share/...", and prefixes the
    // staging directory to it.
    [[nodiscard]] std::string installed(const std::string& path) const {
        return staging.path().toStdString() + path;
    }
    [[nodiscard]] std::string desktopEntry() const {
        return installed("/usr/share/applications/" + std::string(kApplicationID) + ".desktop");
    }
    [[nodiscard]] std::string metainfo() const {
        return installed("/usr/share/metainfo/" + std::string(kApplicationID) + ".metainfo.xml");
    }

    // The program's text of "ApplicationName" in a language.
    static std::string applicationName(const char* language) {
        // Loads the compiled wizard table for the language and looks up "ApplicationName" with no
        // context. A table that fails to load fails the test and yields an empty name.
        QTranslator table;
        EXPECT_TRUE(
            table.load(QStringLiteral(TOV_STRING_TABLES_DIR "/wizard_%1.qm").arg(QLatin1String(language))));
        return table.translate(nullptr, "ApplicationName").toStdString();
    }

    QTemporaryDir staging;
};

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> desktopEntryKeys(const std::string& text) {
    // Only lines after a "[Desktop Entry]" header and before the next header are kept. Lines
    // without '=' are ignored, the key is split at the first '=', and a repeated key keeps its
    // last value. Localised keys such as "Name[de]" survive whole because their '[' is not at the
    // start of the line.
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
        } else if (inGroup && line.find('=') != std::string::npos) {
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return keys;
}

struct Metainfo {
    // A name without xml:lang has an empty attribute value, so it is stored under "".
    std::map<std::string, std::string> names; // language ("" for the default) -> name
    std::string id;
    std::string launchable;
    std::string icon;
    std::vector<std::string> modaliases;
    std::vector<std::string> binaries;
};

Metainfo readMetainfo(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    QXmlStreamReader xml(&file);
    Metainfo metainfo;
    // Each start element is visited once. Elements read as text are consumed with their end tag,
    // so the loop goes on after them.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString element = xml.name().toString();
        const std::string language =
            xml.attributes().value(QStringLiteral("xml:lang")).toString().toStdString();
        // Containers are read into; the children that matter here are all text.
        if (element == QLatin1String("component") || element == QLatin1String("provides")) {
            continue;
        }
        // These may hold child elements or are not checked here. readElementText would report an
        // error on child elements, so they are skipped whole.
        if (element == QLatin1String("description") || element == QLatin1String("categories") ||
            element == QLatin1String("keywords") || element == QLatin1String("content_rating")) {
            xml.skipCurrentElement();
            continue;
        }
        // Any other element is read as text; ones not named below, such as summary, are dropped.
        const std::string text = xml.readElementText().toStdString();
        if (element == QLatin1String("name")) {
            metainfo.names[language] = text;
        } else if (element == QLatin1String("id")) {
            metainfo.id = text;
        } else if (element == QLatin1String("launchable")) {
            metainfo.launchable = text;
        } else if (element == QLatin1String("icon")) {
            metainfo.icon = text;
        } else if (element == QLatin1String("modalias")) {
            metainfo.modaliases.push_back(text);
        } else if (element == QLatin1String("binary")) {
            metainfo.binaries.push_back(text);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return metainfo;
}

TEST_F(DesktopFilesTest, PassTheirValidators) {
    const CommandResult desktop =
        run(QStringLiteral(TOV_DESKTOP_FILE_VALIDATE), {QString::fromStdString(desktopEntry())});
    // desktop-file-validate can exit 0 while printing hints, so its output is checked separately.
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out << desktop.err;
    // Hints count too: the validator prints nothing for a clean file.
    EXPECT_EQ(desktop.out + desktop.err, "");

    const CommandResult appstream = run(QStringLiteral(TOV_APPSTREAMCLI),
                                        {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                         QStringLiteral("--no-color"), QString::fromStdString(metainfo())});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.out << appstream.err;
    // The output gets a leading newline so an error or warning on its very first line is found as
    // well: "E: x" becomes "\nE: x".
    for (const char* severity : {"\nE: ", "\nW: "}) {
        EXPECT_EQ(("\n" + appstream.out).find(severity), std::string::npos) << appstream.out;
    }
}

TEST_F(DesktopFilesTest, TheDesktopEntryStartsTheProgramUnderItsNamesAndIcon) {
    const auto keys = desktopEntryKeys(fileText(desktopEntry()));
    const std::map<std::string, std::string> expected{
        {"Exec", kProgramName},
        {"TryExec", kProgramName},
        {"Icon", kApplicationID},
        // Qt's window class is the application name, which the program sets to its file name.
        {"StartupWMClass", kProgramName},
        {"Name", applicationName("en")},
        {"Name[de]", applicationName("de")},
        {"Terminal", "false"},
    };
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        // ASSERT stops before keys.at, which would throw on a missing key.
        ASSERT_TRUE(keys.contains(key));
        EXPECT_EQ(keys.at(key), value);
    }
    // If the German table gave the English name, the Name[de] check above would prove nothing.
    EXPECT_NE(applicationName("de"), applicationName("en"));
}

TEST_F(DesktopFilesTest, TheMetadataNamesTheSameProgramAndOurPrinters) {
    const Metainfo metainfo = readMetainfo(this->metainfo());
    EXPECT_EQ(metainfo.id, kApplicationID);
    EXPECT_EQ(metainfo.launchable, std::string(kApplicationID) + ".desktop");
    EXPECT_EQ(metainfo.icon, kApplicationID);
    // The map must match exactly: one default name and one German one, no other languages.
    EXPECT_EQ(metainfo.names, (std::map<std::string, std::string>{{"", applicationName("en")},
                                                                  {"de", applicationName("de")}}));
    EXPECT_EQ(metainfo.binaries, std::vector<std::string>{kProgramName});
    ASSERT_EQ(metainfo.modaliases.size(), 1U);
}

TEST_F(DesktopFilesTest, TheModuleAliasMatchesOurPrintersPrinterInterfaceOnly) {
    const std::string pattern = readMetainfo(metainfo()).modaliases.at(0);
    // Four upper-case hex digits plus the terminator; upper case is how the aliases below write
    // the vendor.
    char ours[5];
    std::snprintf(ours, sizeof ours, "%04X", static_cast<unsigned>(kUsbVendorID));
    // Any vendor other than ours will do for the row that must not match.
    const std::string other = ours == std::string("1234") ? "5678" : "1234";
    // Module aliases as the kernel writes them for a USB interface.
    const struct {
        std::string alias;
        bool matches;
    } rows[] = {
        {"usb:v" + std::string(ours) + "p1101d0100dc00dsc00dp00ic07isc01ip02in00", true},
        {"usb:v" + std::string(ours) + "p10D6d0200dc00dsc00dp00ic07isc01ip02in01", true},
        {"usb:v" + other + "p1101d0100dc00dsc00dp00ic07isc01ip02in00", false},
        // Printer class, one-way interface: not the one the program talks to.
        {"usb:v" + std::string(ours) + "p1101d0100dc00dsc00dp00ic07isc01ip01in00", false},
        // The same printer's vendor-specific interface.
        {"usb:v" + std::string(ours) + "p1101d0100dc00dsc00dp00icFFiscFFipFFin01", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.alias);
        // fnmatch returns 0 on a match.
        EXPECT_EQ(fnmatch(pattern.c_str(), row.alias.c_str(), 0) == 0, row.matches);
    }
}

} // namespace
} // namespace tov::packaging
