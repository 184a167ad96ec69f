/*
 * Turns report items into single text lines and back: line escapes backslashes and line breaks
 * after a kind letter and a space, and parse undoes that escaping.
 */
#include "ReadCheckReport.h"

namespace ReadCheckReport {

std::string line(Kind kind, const std::string& text) {
    std::string out;
    out.reserve(text.size() + 3);
    out += static_cast<char>(kind);
    out += ' ';
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    out += '\n';
    return out;
}

bool parse(const std::string& line, Kind& kind, std::string& text) {
    if (line.size() < 2 || line[1] != ' ')
        return false;
    switch (line[0]) {
    case static_cast<char>(Kind::Error):
    case static_cast<char>(Kind::Warning):
    case static_cast<char>(Kind::Clean):
    case static_cast<char>(Kind::Ready):
        kind = static_cast<Kind>(line[0]);
        break;
    default:
        return false;
    }
    text.clear();
    for (size_t i = 2; i < line.size(); ++i) {
        // A backslash followed by n gives a line break, one followed by any other character gives
        // that character, and a backslash at the very end stays as it is.
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            text += line[i] == 'n' ? '\n' : line[i];
        } else {
            text += line[i];
        }
    }
    return true;
}

} // namespace ReadCheckReport
