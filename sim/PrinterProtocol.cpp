/*
 * AcceptingProtocol counts every bulk-out byte as taken and never answers on bulk-in.
 */
#include "sim/PrinterProtocol.h"

namespace tov {

SimTransferResult AcceptingProtocol::bulkOut(PrinterContext& /*printer*/, std::uint8_t /*endpointAddress*/,
                                             std::span<const std::uint8_t> data) {
    // The data is dropped, and its full length is reported as taken.
    return {SimStatus::Ok, static_cast<std::uint32_t>(data.size())};
}

SimTransferResult AcceptingProtocol::bulkIn(PrinterContext& /*printer*/, std::uint8_t /*endpointAddress*/,
                                            std::span<std::uint8_t> /*buffer*/) {
    // Times out with zero bytes filled, leaving the buffer untouched.
    return {SimStatus::Timeout, 0};
}

} // namespace tov
