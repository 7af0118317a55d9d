#pragma once

namespace tov {

// When standard error is a stream to the systemd journal (a program that a desktop session under
// systemd started), Qt's messages go to the journal through its native protocol instead, with
// their priority, category and the program's file name, so that `journalctl -t NAME -p warning`
// finds the failures; Qt's own handler in this build only writes standard error, which the
// journal keeps as plain text at one priority under the launcher's name. Anywhere else (a
// terminal, a pipe, a file) nothing changes. Call once, from the main thread, once the
// application exists. Whether standard error was the journal.
bool sendLogToJournalWhenStderrIsJournal();

// Whether the descriptor is a stream to the journal: the one systemd names in JOURNAL_STREAM
// ("device:inode"), or a socket connected to one of the journal's own.
[[nodiscard]] bool isJournalStream(int fd);

} // namespace tov
