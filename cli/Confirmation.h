#pragma once

#include <optional>
#include <ostream>

namespace tov {

class QuitSignals;

struct ConfirmationAnswer {
    bool yes = false;
    // A request to end the program that came instead of an answer.
    std::optional<int> signal;
};

// Asks on the terminal whether to go on, and reads the answer from standard input: "y" or
// "yes", in any case, is yes; anything else, and the end of the input, is no. A request to end
// the program ends the question.
[[nodiscard]] ConfirmationAnswer askToGoOn(std::ostream& prompt, const char* question, QuitSignals& quit);

} // namespace tov
