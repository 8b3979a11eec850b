// The text of a JSON document as the plug-in writes its files: indented by 4
// blanks. Texts that come from the aircraft or from files may hold bytes that
// are not UTF-8; they are written as U+FFFD rather than making the save fail.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gw {

template <typename Json>
std::string jsonFileText(const Json& document) {
    return document.dump(4, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// A text as a file written so reads it back: with the bytes that are not
// UTF-8 replaced as jsonFileText replaces them.
inline std::string asWrittenInFile(const std::string& text) {
    const nlohmann::json written = nlohmann::json::parse(nlohmann::json(text).dump(
        -1, ' ', false, nlohmann::detail::error_handler_t::replace));
    return written.get<std::string>();
}

// Writes the text that jsonFileText gives for a document a part at a time,
// for a document too large to be made or written in one step: its objects
// and arrays opened and closed around members and elements written whole.
class JsonFileTextWriter {
public:
    explicit JsonFileTextWriter(std::string& text) : text(text) {}

    // An object or array as the next element (or as the value after key()).
    void openObject() { open('{', '}'); }
    void openArray() { open('[', ']'); }
    // The next member's key, in an object.
    void key(const std::string& name) {
        beginElement();
        text += nlohmann::ordered_json(name).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
        text += ": ";
        afterKey = true;
    }
    // A whole value as the next element (or after key()).
    template <typename Json>
    void value(const Json& value) {
        beginElement();
        // The library writes a value deeper down as it writes it alone, each
        // line after the first indented by the depth; its texts never hold a
        // line break of their own.
        const std::string written = jsonFileText(value);
        const std::string indent = "\n" + std::string(4 * levels.size(), ' ');
        for (const char c : written) {
            if (c == '\n') {
                text += indent;
            } else {
                text += c;
            }
        }
    }
    // Closes the innermost open object or array.
    void close() {
        const Level level = levels.back();
        levels.pop_back();
        if (!level.empty) text += "\n" + std::string(4 * levels.size(), ' ');
        text += level.close;
    }

private:
    struct Level {
        char close;
        bool empty;
    };

    void open(char opening, char closing) {
        beginElement();
        text += opening;
        levels.push_back({closing, true});
    }
    // A new element of the innermost array or object, unless it is the value after a key.
    void beginElement() {
        if (afterKey) {
            afterKey = false;
            return;
        }
        if (levels.empty()) return;
        text += levels.back().empty ? "\n" : ",\n";
        levels.back().empty = false;
        text += std::string(4 * levels.size(), ' ');
    }

    std::string& text;
    std::vector<Level> levels;
    bool afterKey = false;
};

}  // namespace gw
