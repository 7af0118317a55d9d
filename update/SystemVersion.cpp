/*
 * Parses kernel release strings into major.minor.patch versions, reads the running kernel's
 * release through uname, and compares a version with the oldest supported one field by field.
 */
#include "update/SystemVersion.h"

#include <charconv>
#include <sys/utsname.h>

namespace tov {

namespace {

// Reads the decimal number at the start of text and moves text past it.
std::optional<int> takeNumber(std::string_view& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) {
        return std::nullopt;
    }
    // end points just past the digits, so what follows them, such as "-18-amd64", stays in text
    // for the caller.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool takeDot(std::string_view& text) {
    if (text.empty() || text.front() != '.') {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

} // namespace

std::optional<SystemVersion> parseKernelRelease(std::string_view release) {
    const auto major = takeNumber(release);
    if (!major || !takeDot(release)) {
        return std::nullopt;
    }
    const auto minor = takeNumber(release);
    if (!minor) {
        return std::nullopt;
    }
    // Starts at 0 so that a release with no second dot, such as "5.10", still parses; a dot with
    // no number after it, as in "5.10.", makes the whole parse fail.
    std::optional<int> patch = 0;
    if (takeDot(release)) {
        patch = takeNumber(release);
    }
    if (!patch) {
        return std::nullopt;
    }
    // Anything after the last number is ignored: "6.1.0-18-amd64" gives 6, 1, 0.
    return SystemVersion{*major, *minor, *patch};
}

std::optional<SystemVersion> runningKernelVersion() {
    utsname names{};
    if (uname(&names) != 0) {
        return std::nullopt;
    }
    return parseKernelRelease(names.release);
}

bool isSupportedSystemVersion(const std::optional<SystemVersion>& version, const SystemVersion& oldest) {
    if (!version) {
        return false;
    }
    // The first field that differs decides: 3.0.0 is supported against 2.6.32 by its major alone,
    // while 2.6.31 is refused only at the patch.
    if (version->major != oldest.major) {
        return version->major > oldest.major;
    }
    if (version->minor != oldest.minor) {
        return version->minor > oldest.minor;
    }
    return version->patch >= oldest.patch;
}

} // namespace tov
