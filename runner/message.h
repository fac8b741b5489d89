// The program's one-line messages on standard error, with whatever the user gave shown safely.
#pragma once

#include <string>
#include <string_view>

// Text the user gave (an argument, a path, a variable) in single quotes, with control characters, escape
// sequences, backslashes, quotes and bytes that are not UTF-8 written as escapes: it is one line and cannot
// drive a terminal.
std::string quotedText(std::string_view text);

// Prints "vellomar: MESSAGE" as exactly one line on standard error; any control character left in the message
// is written as an escape.
void reportError(std::string_view message);

// Shows the line on standard error in place of the one shown before it, where standard error is a terminal
// (a long run's progress); elsewhere nothing. The next message or line written clears it first.
void showProgress(std::string_view line);

// Called by an entry when the command line, or a path or window it names, is refused: the one line
// (reportError); the status of a misuse, 2.
int refuse(std::string_view message);

// Writes the line to standard output or error (fd 1 or 2) whole; false with the reason when it cannot.
bool writeLine(int fd, const std::string& line, std::string& reason);
