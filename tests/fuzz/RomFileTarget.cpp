// A ROM data file, read as the program reads it: every field of the reader, the file check with
// the promises of a file that passes, the sending stage's reads of its ROM data region, the
// packaging of a folder that holds it alone, and romtool's report of its header.
#include "FuzzTarget.h"
#include "InputFile.h"
#include "RomFileReport.h"
#include "rom/RomFileCheck.h"
#include "rom/RomFormat.h"
#include "rom/RomReader.h"
#include "rom/RomSelection.h"
#include "support/TempFolder.h"
#include "text/Utf8.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>

namespace {

using tov::RomFile;

constexpr std::uint64_t kSendingBlockSize = 4096;

// The file of the run, in a folder of its own that goes at the end.
struct Input {
    tov::testing::TempFolder folder;
    tov::fuzz::InputFile file{folder.path() / "P-1.00A.dat"};
};

bool isSlotText(const std::string& text, std::size_t slot) {
    return text.size() <= slot && text.find('\0') == std::string::npos && tov::isValidUtf8(text);
}

// What a file that passes the check promises everyone who uses its model.
void checkPromises(const RomFile& model, const std::string& path, std::uint64_t length) {
    FUZZ_CHECK(model.path() == path);
    FUZZ_CHECK(model.magicNumber() == tov::kRomMagicNumber);
    FUZZ_CHECK(model.dataSize() != 0);
    FUZZ_CHECK(model.printerCount() != 0);
    FUZZ_CHECK(std::uint64_t{model.informationSize()} + model.dataSize() == length);
    FUZZ_CHECK(length <= std::numeric_limits<std::uint32_t>::max());
    FUZZ_CHECK(model.informationSize() == tov::romInformationSizeFor(model.printerCount()));
    FUZZ_CHECK(model.printerNames() && model.printerNames()->size() == model.printerCount());
    for (const std::string& name : *model.printerNames()) {
        FUZZ_CHECK(isSlotText(name, tov::kRomNameSlotSize));
    }
    FUZZ_CHECK(!model.version() || isSlotText(*model.version(), tov::kRomVersionSlotSize));
    FUZZ_CHECK(model.flushTime() != 0);
}

// The ROM data region read block by block, as the sending stage reads it: exactly the data size.
void readRegionAsSending(tov::RomReader& reader, const RomFile& model) {
    const std::uint64_t end = std::uint64_t{model.informationSize()} + model.dataSize();
    std::uint64_t offset = model.informationSize();
    while (offset < end) {
        const std::uint64_t wanted = std::min(kSendingBlockSize, end - offset);
        const auto block = reader.readAt(offset, static_cast<long>(wanted));
        FUZZ_CHECK(block && block->size() == wanted);
        offset += wanted;
    }
}

// Every reader of an editor, none of them guarded by the check.
void readEveryField(tov::RomReader& reader, std::uint64_t length) {
    const auto whole = reader.romData();
    FUZZ_CHECK(whole && whole->size() == length);
    FUZZ_CHECK(reader.romSize() == static_cast<std::uint32_t>(length));
    (void)reader.productID();
    (void)reader.flushTime();
    (void)reader.isPD();
    const auto version = reader.romVersion();
    FUZZ_CHECK(!version || isSlotText(*version, tov::kRomVersionSlotSize));
    (void)reader.magicNumber();
    (void)reader.romDataSize();
    // The name slots are walked only where they lie in the file, as romtool does.
    const std::uint32_t count = reader.printerCount();
    if (tov::romInformationSizeFor(count) == reader.romInformationSize() && reader.romInformationSize() <= length) {
        const auto names = reader.printerNames();
        FUZZ_CHECK(count == 0 ? !names : names && names->size() <= count);
    }
    const auto past = reader.readAt(length, 1);
    FUZZ_CHECK(past && past->empty());
    FUZZ_CHECK(!reader.readFailure());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Input input;
    input.file.write({data, size});
    const std::string path = input.file.path().string();

    tov::RomReader reader(path);
    readEveryField(reader, size);
    const tov::RomCheckResult check = tov::checkRomFile(path);
    FUZZ_CHECK(check.passed() == (check.failure == tov::RomCheckFailure::None));
    if (check.passed()) {
        checkPromises(*check.model, path, size);
        readRegionAsSending(reader, *check.model);
    } else {
        FUZZ_CHECK(!check.unreadable() && !check.reason.empty());
    }

    const std::uint32_t productId = reader.productID();
    const bool multiProductId = productId == tov::kFirstMultiProductId || productId == tov::kSecondMultiProductId;
    FUZZ_CHECK((tov::packagingOfRomFiles({path}) == tov::RomPackaging::MultiProductID) == multiProductId);

    std::string error;
    const auto report = tov::romtool::reportRomFile(path, error);
    FUZZ_CHECK(report && report->check.passed() == check.passed());
    return 0;
}
