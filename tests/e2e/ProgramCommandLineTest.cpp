// The program's and the demo's command line: --help and --version answer without a window or a
// display, and anything else the program does not take ends it with one line and status 2.
#include "ProcessRun.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tov::testing {
namespace {

struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {{"printer-firmware-updater", PROGRAM_PATH},
                             {"printer-firmware-updater-demo", DEMO_PATH}};

class ProgramCommandLine : public ::testing::TestWithParam<Program> {
protected:
    // As in a desktop session: without a runtime folder Qt would say so on standard error.
    void SetUp() override {
        if (const char* before = std::getenv("XDG_RUNTIME_DIR")) {
            runtimeBefore = before;
        }
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    void TearDown() override {
        if (runtimeBefore) {
            ::setenv("XDG_RUNTIME_DIR", runtimeBefore->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

    [[nodiscard]] ProcessRun run(const std::vector<std::string>& arguments) const {
        return runProcess(GetParam().path, arguments, folder.path());
    }

    TempFolder folder;
    TempFolder runtime;
    std::optional<std::string> runtimeBefore;
};

TEST_P(ProgramCommandLine, VersionAndHelpAnswerOnStandardOutput) {
    const std::string name = GetParam().name;
    for (const char* option : {"--version", "-v"}) {
        const ProcessRun version = run({option});
        EXPECT_EQ(version.status, 0) << version.err;
        EXPECT_EQ(version.out, name + " " + PROGRAM_VERSION + "\n");
        EXPECT_EQ(version.err, "");
    }
    for (const char* option : {"--help", "-h"}) {
        const ProcessRun help = run({option});
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_TRUE(help.out.starts_with("Usage: " + name + " [options]\n")) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("QT_LOGGING_RULES=\"printer.*.debug=true\""), std::string::npos) << help.out;
    }
}

TEST_P(ProgramCommandLine, AnythingElseIsOneLineAndStatusTwoWithoutAWindow) {
    const std::string name = GetParam().name;
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--bogus"}, name + ": Unknown option 'bogus'. (--help lists the options)\n"},
        {{"-x"}, name + ": Unknown option 'x'. (--help lists the options)\n"},
        {{"file.dat"}, name + ": Unexpected argument 'file.dat'. (--help lists the options)\n"},
        {{"--help-all"}, name + ": Unknown option 'help-all'. (--help lists the options)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // With a window the program would not end by itself.
        const ProcessRun refused = run(c.arguments);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, c.err);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramCommandLine, ::testing::ValuesIn(kPrograms), [](const auto& row) {
    std::string name = row.param.name;
    std::erase(name, '-');
    return name;
});

} // namespace
} // namespace tov::testing
