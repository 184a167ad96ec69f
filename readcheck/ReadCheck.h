#pragma once

#include <cstdio>
#include <string>

// Reads one legacy .vtk polygonal data file the way the program does and tells, in a report
// (ReadCheckReport), whether it read completely and cleanly: the reader reported no error or
// warning, the file holds points, every coordinate and every value is a finite number, every
// array has a value for each point or cell, every cell list holds together (CellCheckingReader)
// and every cell names points that exist. Meant to run
// in a process of its own, where a reader that crashes or runs away harms nothing else.
namespace ReadCheck {

// Reads the bytes that `source` opens and writes the report to `report`, each line flushed as it
// is written, naming the file `name` throughout; returns true when the bytes are clean.
bool check(const std::string& source, const std::string& name, std::FILE* report);

} // namespace ReadCheck
