#pragma once

#include <string>
#include <vector>

namespace pelko {

// The program that keeps a command's picture on the clipboard after the command ends, run as
// `PROGRAM --serve-clipboard IMAGE [GIF] ARGUMENTS...`. Its first line on standard output is
// "ready" (and how it holds the clipboard) once it does, or "error " and the reason.
struct ClipboardHolder {
    std::string program;
    std::vector<std::string> arguments;
};

}  // namespace pelko
