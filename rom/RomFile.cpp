/*
 * Turns a header version into its identifier, its last character; a missing or empty version gives
 * none.
 */
#include "RomFile.h"

#include "text/Utf8.h"

namespace tov {

std::optional<std::string>
versionIdentifier(const std::optional<std::string>& romVersion) {
    if (!romVersion || romVersion->empty()) {
        return std::nullopt;
    }
    return std::string(lastCharacter(*romVersion));
}

} // namespace tov
