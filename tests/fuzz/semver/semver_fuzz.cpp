// Version texts as the update server sends them: any text either parses or is
// rejected with std::invalid_argument, and a parsed version survives its own
// text form.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "online/semver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    semver::version parsed;
    try {
        parsed = semver::from_string(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const std::string printed = parsed.to_string();
    const semver::version reparsed = semver::from_string(printed);
    GW_FUZZ_CHECK(reparsed == parsed, "'%s' prints as '%s', which reads back differently",
                  text.c_str(), printed.c_str());
    GW_FUZZ_CHECK(parsed.compare(reparsed) == 0 && reparsed.compare(parsed) == 0, "%s",
                  printed.c_str());
    return 0;
}
