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
    // The numbers' texts, unsigned ("-" stays in `text`, as the library reads it).
    std::vector<std::string> numbers;
};

// The name that stands for the i-th number.
std::string variableName(std::size_t index);

// The text's shape, or none when the text may read differently with names in
// place of its numbers: comments, a text naming one of the variables, a number
// inside quotes. A number stays in the shape as it is where a name would be
// read differently: beside a letter, a digit, a point or a quote, before an
// opening bracket (a name there is a function call) or next to another number
// (two names multiply, two numbers are an error).
std::optional<NumberTemplate> numberTemplate(const std::string& text);

}  // namespace gw
