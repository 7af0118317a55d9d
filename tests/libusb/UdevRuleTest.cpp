/*
 * Checks the project's udev rule file by evaluating it inside the test against devices of the
 * umockdev testbed, without running udev. ruleLines splits each rule line into keys. UdevView
 * reads a device's uevent properties and subsystem link, and apply evaluates one line's match keys
 * and collects its TAG+= values. tagsFor runs every line against one sysfs path and gathers the
 * tags. The tests attach printers with chosen vendor IDs and interface triples and expect the
 * uaccess tag only where it belongs. They also check that the file sorts before the seat rules and
 * sets no mode, owner or group.
 */
#include "BuildConfig.h"
#include "UmockdevFixture.h"

#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tov::testing {
namespace {

// One key of a rule line: KEY or KEY{argument}, an operator and a quoted value.
struct RuleKey {
    std::string name;
    std::string argument;
    std::string op;
    std::string value;
};

std::vector<std::vector<RuleKey>> ruleLines(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    // Groups: 1 the key name, 2 the optional argument in braces, 3 the operator, 4 the value
    // without its quotes. "==" is listed before "=" so it is not read as an assignment. A value
    // cannot contain a double quote, and text that fits no key is skipped.
    static const std::regex key(R"re(\s*([A-Z_]+)(?:\{([^}]*)\})?\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*,?)re");
    std::vector<std::vector<RuleKey>> lines;
    for (std::string line; std::getline(file, line);) {
        // Only blank lines and lines with '#' in the first column are skipped; every other line
        // yields a key list, which may be empty.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<RuleKey> keys;
        for (std::sregex_iterator it(line.begin(), line.end(), key), end; it != end; ++it) {
            keys.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
        }
        // An empty list is still kept; apply treats it as a match that adds no tags, so it changes
        // nothing.
        lines.push_back(keys);
    }
    return lines;
}

// udev's pattern match: shell globs, alternatives separated by "|".
bool udevMatches(const std::string& pattern, const std::string& value) {
    // Each '|'-separated alternative is tried as a shell glob with fnmatch and no flags. For
    // example, "usb|usb_device" matches "usb" through its first alternative.
    std::istringstream alternatives(pattern);
    for (std::string alternative; std::getline(alternatives, alternative, '|');) {
        if (fnmatch(alternative.c_str(), value.c_str(), 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string trimmed(std::string text) {
    // Sysfs attribute files end with a newline, so "07\n" has to become "07" before it can match a
    // rule's "07".
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.pop_back();
    }
    return text;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A device of the testbed as udev's rule processing sees it on "add".
class UdevView {
public:
    UdevView(const UmockdevUsbBus& testbed, const std::string& sysfsPath)
        : directory_(testbed.testbedPath(sysfsPath)) {
        // Uevent lines are KEY=VALUE split at the first '='; lines without '=' are ignored.
        std::istringstream uevent(fileText(directory_ + "/uevent"));
        for (std::string line; std::getline(uevent, line);) {
            const auto equals = line.find('=');
            if (equals != std::string::npos) {
                properties_[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        // The subsystem is the last part of the link target, e.g. "usb" for a link into
        // .../bus/usb.
        subsystem_ = std::filesystem::read_symlink(directory_ + "/subsystem").filename();
    }

    // Whether the line's matches hold; the tags it adds when they do.
    bool apply(const std::vector<RuleKey>& keys, std::set<std::string>& tags) const {
        for (const RuleKey& key : keys) {
            // Only == and != are matches; assignment keys play no part in deciding whether the
            // line applies.
            if (key.op != "==" && key.op != "!=") {
                continue;
            }
            // A line is rejected when the glob result differs from what the operator asks for:
            // "!=" needs no match, "==" needs one.
            if (udevMatches(key.value, valueOf(key)) != (key.op == "==")) {
                return false;
            }
        }
        // Tags are added only after every match has held, so a rejected line leaves the set
        // untouched.
        for (const RuleKey& key : keys) {
            if (key.name == "TAG" && key.op == "+=") {
                tags.insert(key.value);
            }
        }
        return true;
    }

private:
    std::string valueOf(const RuleKey& key) const {
        if (key.name == "ACTION") {
            // The view models only the "add" event.
            return "add";
        }
        if (key.name == "SUBSYSTEM") {
            return subsystem_;
        }
        if (key.name == "ENV") {
            const auto found = properties_.find(key.argument);
            return found == properties_.end() ? std::string() : found->second;
        }
        if (key.name == "ATTR") {
            // A missing attribute file reads as empty text.
            return trimmed(fileText(directory_ + "/" + key.argument));
        }
        // A key this view cannot evaluate fails the test, so the rule cannot pass by relying on an
        // unmodelled match.
        ADD_FAILURE() << "the rule matches on " << key.name << ", which this check does not know";
        return {};
    }

    std::string directory_;
    std::string subsystem_;
    std::map<std::string, std::string> properties_;
};

class UdevRuleTest : public UmockdevFixture {
protected:
    // The rule file is parsed again on each call. apply's result is ignored because every line
    // runs on its own and tags build up across lines.
    std::set<std::string> tagsFor(const std::string& sysfsPath) {
        const UdevView device(testbed_, sysfsPath);
        std::set<std::string> tags;
        for (const auto& keys : ruleLines(TOV_UDEV_RULE)) {
            device.apply(keys, tags);
        }
        return tags;
    }
};

// Interfaces are numbered from 0 in the order given, each with one alternate setting and no kernel
// driver bound.
PrinterDescription printerWith(std::uint16_t vendorID, std::vector<AlternateSettingDescription> interfaces) {
    PrinterDescription description = PrinterDescription::standard(kProductID);
    description.device.vendorID = vendorID;
    description.configuration.interfaces.clear();
    std::uint8_t number = 0;
    for (AlternateSettingDescription& setting : interfaces) {
        description.configuration.interfaces.push_back(
            {.number = number++, .alternateSettings = {setting}, .kernelDriverBound = false});
    }
    return description;
}

// Only class, subclass and protocol vary; every setting has the same single bulk OUT endpoint
// 0x01.
AlternateSettingDescription setting(std::uint8_t interfaceClass, std::uint8_t subClass,
                                    std::uint8_t protocol) {
    return {.alternateSetting = 0,
            .interfaceClass = interfaceClass,
            .interfaceSubClass = subClass,
            .interfaceProtocol = protocol,
            .endpoints = {{.address = 0x01, .type = EndpointType::Bulk, .maxPacketSize = 512, .interval = 0}},
            .statedEndpointCount = std::nullopt};
}

// In the USB printer class, class 7 with subclass 1 is a printer, and protocol 2 is bidirectional
// while 1 is unidirectional; 0xFF is vendor specific. The second case puts the printer interface
// at number 1, so the rule must not look only at the first interface. XOR with 0x8000 flips the
// top bit, so that vendor ID always differs from ours.
TEST_F(UdevRuleTest, GivesTheSeatUserOurBidirectionalPrintersOnly) {
    const std::set<std::string> uaccess{"uaccess"};
    const struct {
        const char* name;
        PrinterDescription printer;
        std::set<std::string> tags;
    } cases[] = {
        {"our printer", printerWith(kUsbVendorID, {setting(7, 1, 2)}), uaccess},
        {"printer interface after a vendor one",
         printerWith(kUsbVendorID, {setting(0xFF, 0, 0), setting(7, 1, 2)}), uaccess},
        {"unidirectional only", printerWith(kUsbVendorID, {setting(7, 1, 1)}), {}},
        {"no printer interface", printerWith(kUsbVendorID, {setting(0xFF, 0, 0)}), {}},
        {"another maker's printer",
         printerWith(static_cast<std::uint16_t>(kUsbVendorID ^ 0x8000), {setting(7, 1, 2)}),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto printer = attach(c.printer);
        const std::optional<UsbDevicePlace> place = testbed_.placeOf(printer);
        ASSERT_TRUE(place);
        EXPECT_EQ(tagsFor(place->sysfsPath()), c.tags);
        // The interface's own sysfs entry must get no tags, even when its device does.
        EXPECT_EQ(tagsFor(place->interfaceSysfsPath(1, 0)), std::set<std::string>{})
            << "interfaces have no node";
        // Detach and sync so the next case starts with only its own printer in the testbed.
        bus_.detach(printer);
        testbed_.sync();
    }
}

TEST_F(UdevRuleTest, SortsBeforeTheSeatRulesAndSetsNoMode) {
    // udev reads rule files in the lexical order of their names, so a smaller name means this
    // rule's tag is set before that file's rules run.
    EXPECT_LT(std::filesystem::path(TOV_UDEV_RULE).filename().string(), std::string("73-seat-late.rules"));
    for (const auto& keys : ruleLines(TOV_UDEV_RULE)) {
        for (const RuleKey& key : keys) {
            EXPECT_TRUE(key.name != "MODE" && key.name != "OWNER" && key.name != "GROUP")
                << key.name << " would open the printer to more than the seat's user";
        }
    }
}

} // namespace
} // namespace tov::testing
