#pragma once

#include <string>

// The report a file check writes on its standard output, one line per item: a kind letter, a
// space and the text, with backslashes and line breaks escaped so that a message of several
// lines stays one line.
namespace ReadCheckReport {

enum class Kind : char {
    Error = 'E',   // an error the reader (or the check) reported
    Warning = 'W', // a warning the reader reported
    Clean = 'C',   // the last line of a file that read completely and cleanly
    Ready = 'R',   // the first line: the check has started and now reads the file
};

// One line, ending in a line break.
std::string line(Kind kind, const std::string& text);

// Splits a line (without its line break) into its kind and text; false for anything else.
bool parse(const std::string& line, Kind& kind, std::string& text);

} // namespace ReadCheckReport
