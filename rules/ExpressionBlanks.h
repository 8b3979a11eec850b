// The characters the expression library reads as blanks between tokens.
#pragma once

namespace gw {

inline constexpr char kExpressionBlanks[] = " \t\n\r\b\v\f";

inline bool isExpressionBlank(char c) {
    for (const char* blank = kExpressionBlanks; *blank != '\0'; ++blank)
        if (*blank == c) return true;
    return false;
}

}  // namespace gw
