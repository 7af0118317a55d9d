/*
 * Builds a throwaway data folder for the bench. The constructor makes "Data" inside a temporary
 * directory and writes one ROM file there with a fixed header and generated data of the requested
 * size. written_ stays false when either step fails.
 */
#include "BenchDataFolder.h"

#include "rom/RomDataSource.h"
#include "rom/RomFileWriter.h"

#include <cstdio>
#include <system_error>

namespace tov {

// folder_ is built from temporary_, which is declared first and so already exists.
BenchDataFolder::BenchDataFolder(std::uint64_t romBytes)
    : folder_(std::filesystem::path(temporary_.path().toStdString()) / "Data"), file_(folder_ / "bench.dat") {
    std::error_code made;
    // On failure the object keeps written_ false and writes no file.
    if (!temporary_.isValid() || !std::filesystem::create_directories(folder_, made)) {
        std::fprintf(stderr, "cannot make %s\n", folder_.c_str());
        return;
    }
    RomHeader header;
    header.printerNames = {"Bench Inkjet"};
    header.version = "1.20";
    header.flushTime = 30;
    header.productID = kBenchProductID;
    SeededRomData data(romBytes, 1);
    const RomWriteResult result = writeRomFile(file_.string(), header, data);
    if (!result.written) {
        std::fprintf(stderr, "cannot write %s: %s\n", file_.c_str(), result.reason.c_str());
    }
    written_ = result.written;
}

} // namespace tov
