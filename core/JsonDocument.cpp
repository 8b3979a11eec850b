#include "core/JsonDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace gw {

namespace {

using ordered_json = nlohmann::ordered_json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<ordered_json>;

// The library's own document builder, refusing to open one level too many.
class LimitedDomBuilder {
public:
    explicit LimitedDomBuilder(ordered_json& result) : builder(result) {}

    bool null() { return builder.null(); }
    bool boolean(bool value) { return builder.boolean(value); }
    bool number_integer(ordered_json::number_integer_t value) { return builder.number_integer(value); }
    bool number_unsigned(ordered_json::number_unsigned_t value) { return builder.number_unsigned(value); }
    bool number_float(ordered_json::number_float_t value, const ordered_json::string_t& text) {
        return builder.number_float(value, text);
    }
    bool string(ordered_json::string_t& value) { return builder.string(value); }
    bool binary(ordered_json::binary_t& value) { return builder.binary(value); }
    bool start_object(std::size_t elements) { return enter() && builder.start_object(elements); }
    bool key(ordered_json::string_t& value) { return builder.key(value); }
    bool end_object() {
        --depth;
        return builder.end_object();
    }
    bool start_array(std::size_t elements) { return enter() && builder.start_array(elements); }
    bool end_array() {
        --depth;
        return builder.end_array();
    }
    // Passed on with its own type (parse_error, out_of_range), which the builder throws.
    template <typename Error>
    bool parse_error(std::size_t position, const std::string& token, const Error& error) {
        return builder.parse_error(position, token, error);
    }

    bool tooDeep = false;

private:
    bool enter() {
        if (++depth > kJsonNestingLimit) tooDeep = true;
        return !tooDeep;
    }

    DomBuilder builder;
    std::size_t depth = 0;
};

std::runtime_error systemError(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Closes the descriptor on every way out.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};

}  // namespace

ordered_json parseJsonDocument(std::string_view text, bool wholeText) {
    ordered_json result;
    LimitedDomBuilder builder(result);
    // Strict or not, as asked: whatever follows the first value is not read
    // unless the whole text must be the document.
    const bool complete = ordered_json::sax_parse(text.begin(), text.end(), &builder,
                                                  nlohmann::detail::input_format_t::json, wholeText);
    if (builder.tooDeep)
        throw std::runtime_error("JSON document nested deeper than " +
                                 std::to_string(kJsonNestingLimit) + " levels");
    if (!complete) throw std::runtime_error("JSON document incomplete");
    return result;
}

std::string readRegularFile(const std::string& path, std::size_t limit) {
    // Opened without waiting (a FIFO would block a plain open) and checked on
    // the descriptor itself, so nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw systemError("Cannot open", path);
    FileDescriptor file{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw systemError("Cannot inspect", path);
    if (!S_ISREG(info.st_mode)) throw std::runtime_error("Not a regular file: " + path);
    const auto tooLarge = [&] {
        return std::runtime_error("File larger than " + std::to_string(limit) + " bytes: " + path);
    };
    if (static_cast<unsigned long long>(info.st_size) > limit) throw tooLarge();

    std::string content;
    content.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        // The file may have grown since fstat: read on until it ends.
        if (filled == content.size()) {
            if (content.size() > limit) throw tooLarge();
            content.resize(content.size() + 4096);
        }
        const ssize_t n = ::read(fd, &content[filled], content.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw systemError("Cannot read", path);
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > limit) throw tooLarge();
    content.resize(filled);
    return content;
}

const ordered_json& jsonMember(const ordered_json& j, const char* key, const ordered_json& absent) {
    if (!j.is_object())
        throw ordered_json::type_error::create(306, std::string("cannot use value() with ") + j.type_name(), &j);
    const auto it = j.find(key);
    return it == j.end() ? absent : *it;
}

const ordered_json& emptyJsonObject() {
    static const ordered_json empty = ordered_json::object();
    return empty;
}

const ordered_json& nullJson() {
    static const ordered_json null;
    return null;
}

}  // namespace gw
