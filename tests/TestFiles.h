// Reading and writing whole files in tests.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string readFile(const std::filesystem::path& file) {
    // Binary mode keeps line ends byte for byte, so the text matches the file exactly.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    // The temporary stream replaces any earlier content and closes at the end of the statement, so
    // the file is complete on return.
    std::ofstream(file, std::ios::binary) << text;
}
