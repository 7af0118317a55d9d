#pragma once

// Stand-in until the narrow USB seam lands: the link's backend is still the old platform.
#include "link/UsbPlatform.h"

namespace tov {
using UsbBackend = UsbPlatform;
} // namespace tov
