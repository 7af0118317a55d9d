#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace tov {

class VirtualPrinter;
class VirtualUsbBus;

// Plugs in the printer of the demo: one of ours in normal mode, with firmware older than the
// sample ROM data's, that takes an update with short but real waits. It expects as much ROM data
// as the first file of the data folder holds.
std::shared_ptr<VirtualPrinter> attachDemoPrinter(VirtualUsbBus& bus,
                                                  const std::optional<std::filesystem::path>& dataFolder);

} // namespace tov
