// The shape of a condition text with its plain decimal numbers taken out. A
// rewritten condition differs from one sample to the next only in the numbers
// pasted in for its references, so texts of one shape can share one compiled
// expression whose variables take the numbers.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace gw {

struct NumberTemplate {
    // The text with the i-th number replaced by variableName(i).
    std::string text;
    // The numbers' texts; "-" leads one whose minus went into its value.
    std::vector<std::string> numbers;
};

// The name that stands for the i-th number.
std::string variableName(std::size_t index);

// The text's shape, only where the expression library is bound to compute the
// shape with the numbers in its variables exactly as it computes the text,
// which it folds to one constant: the text is plain decimal numbers,
// arithmetic, comparison and logical operators, round brackets, commas and
// functions of numbers, and each number stands between operators. Anything
// else gives none (the text is compiled as written): a number left as a
// constant beside a variable meets shortcuts that folding does not take; a
// string is checked while compiling where its numbers are constants; a minus
// before anything but a number is moved across sums, which may turn the sign
// of a zero. A minus before a number goes into the number's value, as folding
// puts it there, except before "^", which binds more tightly.
std::optional<NumberTemplate> numberTemplate(const std::string& text);

}  // namespace gw
