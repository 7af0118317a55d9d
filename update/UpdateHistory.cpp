/*
 * Appends records to the history file as single lines and reads them back, using POSIX calls
 * directly so each append can be synced to disk. append makes the folder, opens the file for
 * appending, starts a fresh line when the last one was cut, writes the whole line, then syncs the
 * file and, for a new file, its folder. read loads the whole file into memory and splits it at
 * line ends, counting lines that hold no record and noting a final line with no end.
 */
#include "update/UpdateHistory.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tov {

namespace {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // A negative descriptor, as a failed open returns, is left alone, so a failed open can be
    // wrapped before it is checked.
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

std::string failure(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

// Whether the file holds bytes and the last is no line end.
bool endsInCutLine(int fd) {
    struct stat status {};
    // An empty file, or one whose size or last byte cannot be read, counts as not cut, so append
    // inserts no extra line end.
    char last = '\n';
    return ::fstat(fd, &status) == 0 && status.st_size > 0 &&
           ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

bool writeWhole(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked; the loop goes on from the first unwritten byte
        // and retries when a signal interrupts it.
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of zero is taken as a failure, since retrying it could loop with no progress.
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

std::optional<std::string> UpdateHistory::append(const UpdateRecord& record) const {
    std::error_code made;
    std::filesystem::create_directories(file_.parent_path(), made);
    if (made) {
        return failure("cannot make the folder of", file_, made.value());
    }
    // Checked before the open, which with O_CREAT would make the file exist; the answer decides
    // whether the folder is synced.
    const bool isNew = !std::filesystem::exists(file_);
    // Read-write rather than write-only because endsInCutLine reads the last byte through this
    // descriptor; O_APPEND puts every write at the current end, and 0600 applies only when the
    // file is created.
    const Descriptor file(::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        return failure("cannot open", file_, errno);
    }
    std::string line = historyLine(record) + '\n';
    // A line cut short by a crash must not swallow this one.
    if (endsInCutLine(file.get())) {
        // A file ending in the cut text of a record gets a line end first, so the cut text and the
        // new record land on separate lines and only the cut one is skipped when read.
        line.insert(0, 1, '\n');
    }
    if (!writeWhole(file.get(), line)) {
        return failure("cannot write to", file_, errno);
    }
    if (::fsync(file.get()) != 0) {
        return failure("cannot sync", file_, errno);
    }
    // A new file's name is only safe once its folder is on disk too.
    if (isNew) {
        const Descriptor folder(::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // The folder sync is best effort: failing to open or sync the folder does not fail the
        // append, whose line is already synced.
        if (folder.get() >= 0) {
            (void)::fsync(folder.get());
        }
    }
    return std::nullopt;
}

HistoryReading UpdateHistory::read() const {
    HistoryReading reading;
    const Descriptor file(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        // A missing file is an empty history: records and error both stay empty.
        if (errno != ENOENT) {
            reading.error = failure("cannot open", file_, errno);
        }
        return reading;
    }
    std::string text;
    std::array<char, 65536> chunk{};
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Parsing happens only after the whole file is read, so a read failure returns no records,
        // not even those already read.
        if (count < 0) {
            reading.error = failure("cannot read", file_, errno);
            return reading;
        }
        if (count == 0) {
            break;
        }
        text.append(chunk.data(), static_cast<std::size_t>(count));
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Text after the last line end is never parsed, so a record cut short by a crash is not
        // half-read.
        if (end == std::string::npos) {
            reading.tornLastLine = true;
            break;
        }
        const std::string_view line(text.data() + start, end - start);
        // Empty lines are passed over without counting as skipped.
        if (!line.empty()) {
            if (auto record = recordFromHistoryLine(line)) {
                reading.records.push_back(std::move(*record));
            } else {
                ++reading.skippedLines;
            }
        }
        start = end + 1;
    }
    return reading;
}

} // namespace tov
