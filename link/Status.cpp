/*
 * Formats a status as its four-digit hex code followed by its name.
 */
#include "link/Status.h"

#include "text/Hex.h"

namespace tov {

std::string statusText(Status status) {
    return hexNumber(toUInt(status), 4) + " " + std::string(statusName(status));
}

} // namespace tov
