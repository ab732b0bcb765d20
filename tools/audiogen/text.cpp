/*
 * Turns source text into words and checked numbers. read_file yields the raw text, split_lines
 * cuts it into numbered word lists, and single words then go to parse_number or parse_int with the
 * file and line they came from. Bad input ends in a SourceError that carries this place.
 */
#include "text.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace audiogen {

SourceError::SourceError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path, 0, "cannot open the file");
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<SourceLine> split_lines(const std::string& text) {
    std::vector<SourceLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // '#' opens a comment only at the start of a word, so f#4 stays a note.
        for (std::string::size_type i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
                raw.erase(i);
                break;
            }
        }
        // Splitting at white space also drops the '\r' that a binary read leaves before the
        // newline.
        std::istringstream words(raw);
        SourceLine line;
        line.number = number;
        std::string word;
        while (words >> word) line.words.push_back(word);
        // Blank and comment-only lines are left out but were still counted, so number stays true
        // to the file.
        if (!line.words.empty()) lines.push_back(line);
    }
    return lines;
}

double parse_number(const std::string& word, const std::string& file, int line) {
    const char* begin = word.c_str();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(begin, &end);
    // An empty word needs its own test: strtod stops at once on the terminator, which looks like
    // success. *end catches trailing text as in "12x", errno a value out of range such as 1e999.
    if (word.empty() || *end != '\0' || errno != 0)
        throw SourceError(file, line, "'" + word + "' is not a number");
    return value;
}

int parse_int(const std::string& word, int low, int high, const std::string& file, int line) {
    const char* begin = word.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(begin, &end, 10);
    if (word.empty() || *end != '\0' || errno != 0)
        throw SourceError(file, line, "'" + word + "' is not a whole number");
    if (value < low || value > high)
        throw SourceError(file, line, "'" + word + "' is outside " + std::to_string(low) + ".." +
                                          std::to_string(high));
    return static_cast<int>(value);
}

}  // namespace audiogen
