#include "core/JsonDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace gw {

namespace {

using ordered_json = nlohmann::ordered_json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<ordered_json>;

// The library's own document builder, refusing whatever goes past the
// limits before it reaches the document: no object grows beyond its member
// limit, so the cost of inserting keys (each looked up among the keys before
// it, in order) stays bounded too.
class LimitedDomBuilder {
public:
    LimitedDomBuilder(ordered_json& result, const JsonLimits& limits, const std::function<bool()>& stopRequested)
        : builder(result), limits(limits), stopRequested(stopRequested) {}

    bool null() { return value() && builder.null(); }
    bool boolean(bool v) { return value() && builder.boolean(v); }
    bool number_integer(ordered_json::number_integer_t v) { return value() && builder.number_integer(v); }
    bool number_unsigned(ordered_json::number_unsigned_t v) { return value() && builder.number_unsigned(v); }
    bool number_float(ordered_json::number_float_t v, const ordered_json::string_t& text) {
        return value() && builder.number_float(v, text);
    }
    bool string(ordered_json::string_t& v) { return value() && text(v) && builder.string(v); }
    bool binary(ordered_json::binary_t& v) { return value() && builder.binary(v); }
    bool start_object(std::size_t elements) { return value() && enter() && builder.start_object(elements); }
    bool key(ordered_json::string_t& v) { return member() && text(v) && builder.key(v); }
    bool end_object() {
        members.pop_back();
        return builder.end_object();
    }
    bool start_array(std::size_t elements) { return value() && enter() && builder.start_array(elements); }
    bool end_array() {
        members.pop_back();
        return builder.end_array();
    }
    // Passed on with its own type (parse_error, out_of_range), which the builder throws.
    template <typename Error>
    bool parse_error(std::size_t position, const std::string& token, const Error& error) {
        return builder.parse_error(position, token, error);
    }

    // Why the document was refused; empty when it was not.
    std::string refusal;

private:
    bool refuse(const std::string& why) {
        refusal = why;
        return false;
    }
    bool value() {
        if (stopRequested && stopRequested()) return refuse("JSON document reading stopped");
        if (++values > limits.values)
            return refuse("JSON document with more than " + std::to_string(limits.values) + " values");
        return true;
    }
    bool text(const ordered_json::string_t& v) {
        if (v.size() > limits.textBytes)
            return refuse("JSON text longer than " + std::to_string(limits.textBytes) + " bytes");
        return true;
    }
    // Each open array or object, with the members an object has so far.
    bool enter() {
        if (members.size() >= limits.depth)
            return refuse("JSON document nested deeper than " + std::to_string(limits.depth) + " levels");
        members.push_back(0);
        return true;
    }
    bool member() {
        if (++members.back() > limits.membersPerObject)
            return refuse("JSON object with more than " + std::to_string(limits.membersPerObject) + " members");
        return true;
    }

    DomBuilder builder;
    const JsonLimits& limits;
    const std::function<bool()>& stopRequested;
    std::vector<std::size_t> members;
    std::size_t values = 0;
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

ordered_json parseJsonDocument(std::string_view text, bool wholeText, const JsonLimits& limits,
                               const std::function<bool()>& stopRequested) {
    ordered_json result;
    LimitedDomBuilder builder(result, limits, stopRequested);
    // Strict or not, as asked: whatever follows the first value is not read
    // unless the whole text must be the document.
    const bool complete = ordered_json::sax_parse(text.begin(), text.end(), &builder,
                                                  nlohmann::detail::input_format_t::json, wholeText);
    if (!builder.refusal.empty()) throw std::runtime_error(builder.refusal);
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
