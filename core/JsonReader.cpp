/*
 * Two function-local statics, one per kind of reader failure, so JSON library errors and other
 * errors are rationed separately.
 */
#include "core/JsonReader.h"

namespace gw {

RepeatableLine& jsonExceptionLines() {
    static RepeatableLine lines{10, RepeatableLine::kMinute, ERROR, "JSON exception in a reader"};
    return lines;
}

RepeatableLine& readerExceptionLines() {
    static RepeatableLine lines{10, RepeatableLine::kMinute, ERROR, "Exception in a reader"};
    return lines;
}

}  // namespace gw
