// A ROM data file in the data folder, read as the program and romtool read it: every field of the
// reader, the file check with the promises of a file that passes, the sending stage's reads of the
// ROM data region, the packaging, the choice by version identifier, the folder scan and romtool's
// info, check and scan commands.
#include "FuzzTarget.h"
#include "Romtool.h"
#include "support/RomFixtures.h"
#include "support/TempFolder.h"
#include "rom/DataFolderScan.h"
#include "rom/RomFileCheck.h"
#include "rom/RomFormat.h"
#include "rom/RomReader.h"
#include "rom/RomSelection.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tov::RomFile;

constexpr std::uint64_t kSendingBlockSize = 4096;
const std::string kDeviceVersion = "1.00A";

// Two data folders of the run's own, removed at its end: "single" holds the input alone; "multi"
// holds it as the file of version identifier A beside a valid file of identifier B. Both names
// are links to one file, written once per input.
class DataFolders {
public:
    DataFolders() {
        fs::create_directories(single());
        fs::create_directories(multi());
        tov::testing::writeFile(input(), {});
        fs::create_hard_link(input(), single() / "P.dat");
        tov::RomHeader header = tov::testing::sampleHeader(16);
        header.version = "1.00B";
        tov::testing::writeFile(multi() / "P-1.00B.dat", tov::testing::romFileBytes(header));
    }

    [[nodiscard]] fs::path single() const { return root_.path() / "single" / "Data"; }
    [[nodiscard]] fs::path multi() const { return root_.path() / "multi" / "Data"; }
    [[nodiscard]] fs::path input() const { return multi() / "P-1.00A.dat"; }

    // Rewrites the file in place, so that both names keep showing it.
    void write(std::span<const std::uint8_t> bytes) const {
        std::ofstream out(input(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        FUZZ_CHECK(out.good());
    }

private:
    tov::testing::TempFolder root_;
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
        const auto block = reader.readAt(offset, static_cast<long>(std::min(kSendingBlockSize, end - offset)));
        FUZZ_CHECK(block && block->size() == std::min(kSendingBlockSize, end - offset));
        offset += block->size();
    }
    FUZZ_CHECK(offset == end);
}

// Every reader of an editor, in the order the file check does not use.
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

int romtool(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    return tov::romtool::runRomtool(arguments, out, err);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DataFolders folders;
    folders.write({data, size});
    const std::string path = folders.input().string();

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

    const tov::RomPackaging packaging = tov::packagingOfRomFiles({path});
    const std::uint32_t productId = reader.productID();
    const bool multiProductId = productId == tov::kFirstMultiProductId || productId == tov::kSecondMultiProductId;
    FUZZ_CHECK((packaging == tov::RomPackaging::MultiProductID) == multiProductId);
    FUZZ_CHECK(tov::isMultiProductIDPrinter(folders.single()) == multiProductId);

    const tov::DataFolderScanResult single = tov::scanDataFolder(folders.single(), kDeviceVersion);
    FUZZ_CHECK(single.scan && single.scan->files.size() == 1);
    FUZZ_CHECK(single.scan->startup.passed() == check.passed());
    FUZZ_CHECK(single.scan->selected.has_value() == check.passed());

    // In multi-ROM packaging the input is the start-up file and the one for version identifier A.
    const tov::DataFolderScanResult multi = tov::scanDataFolder(folders.multi(), kDeviceVersion);
    FUZZ_CHECK(multi.scan && multi.scan->packaging == tov::RomPackaging::MultiRom);
    FUZZ_CHECK(multi.scan->startupPath == path);
    FUZZ_CHECK(multi.scan->selected == (check.passed() ? std::optional(path) : std::nullopt));
    const tov::RomChoice other = tov::chooseRomFile(multi.scan->files, "2.00b");
    FUZZ_CHECK(other.model != nullptr);
    const bool chosen = tov::romModelWithDeviceVersion(folders.multi(), kDeviceVersion) != nullptr;
    FUZZ_CHECK(chosen == check.passed());

    const int expected = check.passed() ? 0 : 1;
    FUZZ_CHECK(romtool({"info", path}) == 0);
    FUZZ_CHECK(romtool({"info", "--json", path}) == 0);
    FUZZ_CHECK(romtool({"check", path}) == expected);
    const std::string folder = folders.multi().string();
    FUZZ_CHECK(romtool({"scan", "--json", "--device-version", kDeviceVersion, folder}) == expected);
    return 0;
}
