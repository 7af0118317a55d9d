/*
 * Runs a program under forkpty so that its standard streams are a pseudo-terminal, and lets a test
 * read that terminal into output_, type into it and reap the child. waitFor and finish both pull
 * output through readSome, which appends one chunk per call. finish reaps the child and sets pid_
 * to -1, so the destructor then only closes the master side; otherwise the destructor kills and
 * reaps the child itself.
 */
#include "TerminalRun.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tov::testing {

TerminalRun::TerminalRun(const std::string& program, const std::vector<std::string>& arguments) {
    // texts owns the strings and argv holds pointers into them, so texts must stay alive until
    // execv; argv ends with the null pointer that execv requires.
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    if (pid_ == 0) {
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit leaves the state copied from the parent, such as
        // stdio buffers and atexit handlers, untouched.
        _exit(127);
    }
}

TerminalRun::~TerminalRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
}

bool TerminalRun::readSome() {
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = read(master_, buffer.data(), buffer.size());
        if (got > 0) {
            output_.append(buffer.data(), static_cast<std::size_t>(got));
            return true;
        }
        // EIO: the program has closed its side of the terminal.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

bool TerminalRun::waitFor(const std::string& text) {
    while (output_.find(text) == std::string::npos) {
        if (!readSome()) {
            return false;
        }
    }
    return true;
}

void TerminalRun::type(const std::string& text) {
    if (write(master_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot type on the pseudo-terminal");
    }
}

int TerminalRun::finish() {
    while (readSome()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

} // namespace tov::testing
