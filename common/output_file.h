// common/output_file.h -- writing pages and other output files line by line.
#pragma once

#include "common/platform.h"

// Opens an output file (created when missing, emptied, unshared). The file
// counts as open afterwards even when the platform refused it; false then.
bool OpenOutputFile(const Text& path, OutputFile& file);
// Writes the text and CR LF. Nothing happens when the file is not open.
void WriteLine(OutputFile& file, TextView text);
// Writes the text exactly, with no line end.
void WriteBytes(OutputFile& file, TextView text);
// Closes the file. True when every byte written reached it (and also when
// the file did not count as open: closing it then does nothing).
bool CloseOutputFile(OutputFile& file);
