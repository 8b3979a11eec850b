// Runs a fuzz target once over every input file given (or found in the folders
// given), without libFuzzer: the corpus and the reproducers of past findings
// become ordinary regression tests in every build, sanitizers or not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputFiles(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        if (fs::is_directory(given)) {
            std::vector<fs::path> inFolder;
            for (const auto& entry : fs::directory_iterator(given)) {
                if (entry.is_regular_file()) inFolder.push_back(entry.path());
            }
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else {
            files.push_back(given);
        }
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    // Listed first: a target's initialisation may change the working folder.
    std::vector<fs::path> files = inputFiles(argc, argv);
    for (fs::path& file : files) file = fs::absolute(file);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    if (files.empty()) {
        std::fprintf(stderr, "no inputs found in the folders given\n");
        return 2;
    }
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        // Named before the run so that a crash shows which input caused it.
        std::fprintf(stderr, "input %s (%zu bytes)\n", file.c_str(), bytes.size());
        // An empty vector may give a null data(); libFuzzer never passes null.
        static const std::uint8_t none = 0;
        const auto* data = bytes.empty() ? &none : reinterpret_cast<const std::uint8_t*>(bytes.data());
        LLVMFuzzerTestOneInput(data, bytes.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
