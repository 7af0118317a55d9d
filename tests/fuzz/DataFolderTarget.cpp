// A ROM data file in the data folder, as the program and romtool find it there: the listing, the
// packaging, the start-up file, the choice of a multi-ROM folder by version identifier and
// romtool's info, check and scan commands.
#include "FuzzTarget.h"
#include "InputFile.h"
#include "Romtool.h"
#include "rom/DataFolderScan.h"
#include "rom/RomFileCheck.h"
#include "rom/RomFormat.h"
#include "rom/RomReader.h"
#include "rom/RomSelection.h"
#include "support/RomFixtures.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kDeviceVersion = "1.00A";

// Two data folders of the run's own, removed at its end: "single" holds the input alone; "multi"
// holds it as the file of version identifier A beside a valid file of identifier B. Both names
// are links to one file, written once per input.
class DataFolders {
public:
    DataFolders() {
        fs::create_hard_link(input_.path(), single() / "P.dat");
        tov::RomHeader header = tov::testing::sampleHeader(16);
        header.version = "1.00B";
        tov::testing::writeFile(multi() / "P-1.00B.dat", tov::testing::romFileBytes(header));
    }

    [[nodiscard]] fs::path single() const { return root_.path() / "single" / "Data"; }
    [[nodiscard]] fs::path multi() const { return root_.path() / "multi" / "Data"; }
    [[nodiscard]] const tov::fuzz::InputFile& input() const { return input_; }

private:
    // Made before the input file, which lies in one of them.
    static fs::path withDataFolders(const fs::path& root) {
        fs::create_directories(root / "single" / "Data");
        fs::create_directories(root / "multi" / "Data");
        return root;
    }

    tov::testing::TempFolder root_;
    tov::fuzz::InputFile input_{withDataFolders(root_.path()) / "multi" / "Data" / "P-1.00A.dat"};
};

int romtool(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    return tov::romtool::runRomtool(arguments, out, err);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DataFolders folders;
    folders.input().write({data, size});
    const std::string path = folders.input().path().string();
    const bool passes = tov::checkRomFile(path).passed();

    const std::uint32_t productId = tov::RomReader(path).productID();
    const bool multiProductId = productId == tov::kFirstMultiProductId || productId == tov::kSecondMultiProductId;
    FUZZ_CHECK(tov::isMultiProductIDPrinter(folders.single()) == multiProductId);
    FUZZ_CHECK(!tov::isMultiRomData(folders.single()) && tov::isMultiRomData(folders.multi()));

    const tov::DataFolderScanResult single = tov::scanDataFolder(folders.single(), kDeviceVersion);
    FUZZ_CHECK(single.scan && single.scan->files.size() == 1);
    FUZZ_CHECK(single.scan->startup.passed() == passes);
    FUZZ_CHECK(single.scan->selected.has_value() == passes);

    // In multi-ROM packaging the input is the start-up file and the one for version identifier A.
    const tov::DataFolderScanResult multi = tov::scanDataFolder(folders.multi(), kDeviceVersion);
    FUZZ_CHECK(multi.scan && multi.scan->packaging == tov::RomPackaging::MultiRom);
    FUZZ_CHECK(multi.scan->startupPath == path);
    FUZZ_CHECK(multi.scan->selected == (passes ? std::optional(path) : std::nullopt));
    FUZZ_CHECK(tov::chooseRomFile(multi.scan->files, "2.00b").model != nullptr);
    FUZZ_CHECK((tov::romModelWithDeviceVersion(folders.multi(), kDeviceVersion) != nullptr) == passes);

    const int expected = passes ? 0 : 1;
    FUZZ_CHECK(romtool({"info", path}) == 0);
    FUZZ_CHECK(romtool({"info", "--json", path}) == 0);
    FUZZ_CHECK(romtool({"check", path}) == expected);
    FUZZ_CHECK(romtool({"scan", "--json", "--device-version", kDeviceVersion, folders.multi().string()}) ==
               expected);
    return 0;
}
