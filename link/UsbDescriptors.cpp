/*
 * Finds one alternate setting of a configuration by its numbers.
 */
#include "link/UsbDescriptors.h"

#include <algorithm>

namespace tov {

const UsbInterfaceSetting* UsbConfiguration::findSetting(std::uint8_t interfaceNumber,
                                                         std::uint8_t alternateSetting) const {
    // Linear search in descriptor order; if pairs repeat, the first match wins.
    const auto found = std::ranges::find_if(settings, [&](const UsbInterfaceSetting& setting) {
        return setting.interfaceNumber == interfaceNumber && setting.alternateSetting == alternateSetting;
    });
    // The pointer points into settings and stays valid only while that vector is unchanged.
    return found == settings.end() ? nullptr : &*found;
}

} // namespace tov
