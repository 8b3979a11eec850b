#include "core/BackgroundSave.h"

#include <utility>

#include "core/SaveFile.h"

namespace gw {

BackgroundSave::~BackgroundSave() { finish(); }

void BackgroundSave::start(std::string path, std::string text) {
    finish();
    writer = std::thread([path = std::move(path), text = std::move(text)] {
        saveTextFile(path, [&text] { return text; });
    });
}

void BackgroundSave::finish() {
    if (writer.joinable()) writer.join();
}

BackgroundSave& profileSaves() {
    static BackgroundSave saves;
    return saves;
}

}  // namespace gw
