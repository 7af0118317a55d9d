/*
 * Keeps one descriptor open, opened without O_TRUNC, writes each input at offset zero and then
 * truncates to its length, so a shorter input drops the older tail.
 */
#include "InputFile.h"

#include "FuzzTarget.h"

#include <fcntl.h>
#include <unistd.h>

namespace tov::fuzz {

InputFile::InputFile(std::filesystem::path path)
    : path_(std::move(path)), fd_(::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) {
    FUZZ_CHECK(fd_ >= 0);
}

InputFile::~InputFile() {
    ::close(fd_);
}

void InputFile::write(std::span<const std::uint8_t> bytes) const {
    FUZZ_CHECK(::pwrite(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    FUZZ_CHECK(::ftruncate(fd_, static_cast<off_t>(bytes.size())) == 0);
}

} // namespace tov::fuzz
