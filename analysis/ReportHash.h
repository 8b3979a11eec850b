// The integrity hash that ends every report file: an MD5 digest of the rest of
// the document followed by a salt, so that a report edited by hand is noticed
// when it is read back.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

// The salt: four decimal digits, fixed by the build. It never changes between
// releases, or no report written before could be verified or saved again.
extern const char SEED[];

namespace gw {

// 32 lower-case hexadecimal digits: the MD5 digest of `document` (which holds
// no "hash") in its file form, followed directly by SEED. The file form is the
// one the file is written in, so a document written and parsed back unchanged
// gives the same text, and with it the same hash.
std::string reportHash(const nlohmann::ordered_json& document);

}  // namespace gw
