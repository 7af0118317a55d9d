/*
 * Starts a program with posix_spawn, with its standard output and error redirected to two files in
 * a scratch folder. It waits for the program and reads both files back. The files are truncated on
 * each run, so a scratch folder reused between runs holds only the latest output.
 */
#include "ProcessRun.h"

#include "support/RomFixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

// The child gets this process's whole environment.
extern char** environ;

namespace tov::testing {

namespace {

std::string readText(const std::filesystem::path& path) {
    const Bytes bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

// posix_spawn file actions, destroyed with the object.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }

    // The open runs in the child before the program starts and replaces fd with a freshly created
    // or truncated file.
    void redirect(int fd, const std::filesystem::path& path) {
        posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

} // namespace

ProcessRun runProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& scratch) {
    const auto outPath = scratch / "stdout.txt";
    const auto errPath = scratch / "stderr.txt";
    SpawnActions actions;
    actions.redirect(1, outPath);
    actions.redirect(2, errPath);
    // argv needs non-const char pointers, so the strings are copied into texts, which must stay
    // alive until posix_spawn returns; the program path doubles as argv[0].
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn takes program as a path without searching PATH, and it reports failure through a
    // nonzero return.
    if (posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    int waitStatus = 0;
    if (waitpid(pid, &waitStatus, 0) != pid) {
        throw std::runtime_error("cannot wait for " + program);
    }
    ProcessRun run;
    // A program ended by a signal has no exit status, so the run reports -1.
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    run.out = readText(outPath);
    run.err = readText(errPath);
    return run;
}

} // namespace tov::testing
