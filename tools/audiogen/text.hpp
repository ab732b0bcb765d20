// Line and token reading shared by the sound and music source parsers.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace audiogen {

// A problem in a source file, already worded as "file:line: message".
class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, int line, const std::string& message);
};

// One line of a source file, comment removed, split at white space.
struct SourceLine {
    int number = 0;                   // 1-based line number in the file
    std::vector<std::string> words;   // the words of the line, never empty
};

// Reads a whole file; throws SourceError when it cannot be opened.
std::string read_file(const std::string& path);

// Splits text into its non-blank lines; a word starting with '#' starts a comment
// up to the line end.
std::vector<SourceLine> split_lines(const std::string& text);

// Parses a decimal number; throws SourceError naming file and line when it is not one.
double parse_number(const std::string& word, const std::string& file, int line);

// Parses a whole number within [low, high]; throws SourceError otherwise.
int parse_int(const std::string& word, int low, int high, const std::string& file, int line);

}  // namespace audiogen
