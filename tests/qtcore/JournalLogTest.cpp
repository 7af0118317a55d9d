#include "qtcore/JournalLog.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tov {
namespace {

// A connected pair of stream sockets, closed when it goes.
class SocketPair {
public:
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;
    ~SocketPair() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    [[nodiscard]] int fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

std::string deviceAndInode(int fd) {
    struct stat status {};
    EXPECT_EQ(::fstat(fd, &status), 0);
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

class JournalStream : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("JOURNAL_STREAM"); }
};

// The stream that systemd hands a service names itself in JOURNAL_STREAM; any other socket,
// a pipe or a file is not the journal.
TEST_F(JournalStream, IsTheStreamThatSystemdNames) {
    const SocketPair named;
    const SocketPair other;
    ::unsetenv("JOURNAL_STREAM");
    EXPECT_FALSE(isJournalStream(named.fd()));
    ::setenv("JOURNAL_STREAM", deviceAndInode(named.fd()).c_str(), 1);
    EXPECT_TRUE(isJournalStream(named.fd()));
    EXPECT_FALSE(isJournalStream(other.fd()));
    ::setenv("JOURNAL_STREAM", "garbage", 1);
    EXPECT_FALSE(isJournalStream(named.fd()));

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ::setenv("JOURNAL_STREAM", deviceAndInode(::fileno(file)).c_str(), 1);
    EXPECT_FALSE(isJournalStream(::fileno(file))) << "a file is never the journal's stream";
    std::fclose(file);
    EXPECT_FALSE(isJournalStream(-1));
}

} // namespace
} // namespace tov
