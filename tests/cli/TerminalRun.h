#pragma once

#include <string>
#include <vector>

namespace tov::testing {

// A program run on a pseudo-terminal of its own, as a person runs it: its standard input,
// output and error are the terminal, and what it writes is read back as the terminal shows it
// (with the line discipline's carriage returns). Ended and reaped when the object goes.
class TerminalRun {
public:
    TerminalRun(const std::string& program, const std::vector<std::string>& arguments);
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;
    ~TerminalRun();

    // Reads until the output holds the text; false when the program ended first.
    [[nodiscard]] bool waitFor(const std::string& text);
    // Types the text, as keys on the terminal.
    void type(const std::string& text);
    // Reads to the end and waits for the program; its wait status.
    [[nodiscard]] int finish();
    [[nodiscard]] const std::string& output() const { return output_; }

private:
    // Reads what is there, waiting for it; false at the end of the output.
    bool readSome();

    int master_ = -1;
    int pid_ = -1;
    std::string output_;
};

} // namespace tov::testing
