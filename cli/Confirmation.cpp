/*
 * Asks a yes-or-no question on the terminal and reads one line of standard input. It polls the
 * input together with the quit descriptor, so that a request to end the program can cut the wait
 * short.
 */
#include "cli/Confirmation.h"

#include "cli/QuitSignals.h"

#include <QString>
#include <array>
#include <cerrno>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace tov {

namespace {

enum class LineEnd { Line, Signal };

// Reads a line from standard input byte by byte, so that nothing after it is taken from the
// stream, while watching for a request to end the program.
LineEnd readLine(QuitSignals& quit, std::string& line, std::optional<int>& signal) {
    for (;;) {
        std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {quit.descriptor(), POLLIN, 0}}};
        // A poll that fails other than by EINTR, a read error and the end of input all end the
        // line as it stands. The line then counts as yes only if what was read so far says so.
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LineEnd::Line;
        }
        // The quit descriptor becoming readable counts only when take yields a signal; otherwise
        // the wait goes on.
        if ((watched[1].revents & POLLIN) != 0 && (signal = quit.take())) {
            return LineEnd::Signal;
        }
        if (watched[0].revents == 0) {
            continue;
        }
        char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || byte == '\n') {
            return LineEnd::Line;
        }
        line.push_back(byte);
    }
}

} // namespace

ConfirmationAnswer askToGoOn(std::ostream& prompt, const char* question, QuitSignals& quit) {
    prompt << question << " [y/N] ";
    prompt.flush();
    std::string line;
    ConfirmationAnswer answer;
    if (readLine(quit, line, answer.signal) == LineEnd::Signal) {
        prompt << '\n';
        return answer;
    }
    const QString word = QString::fromStdString(line).trimmed().toLower();
    answer.yes = word == QLatin1String("y") || word == QLatin1String("yes");
    return answer;
}

} // namespace tov
