/*
 * Builds the digits back to front by repeated division; the do-loop makes zero give "0x0".
 */
#include "text/HexNumber.h"

namespace tov {

std::string hexNumber(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + digits;
}

} // namespace tov
