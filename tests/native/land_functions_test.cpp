// land_functions.def, the list of the public functions that the tools and bindings expand,
// against land.h, both ways: every listed function is declared with the listed result and
// number of double arguments (checked as the file compiles), and the declarations of land.h,
// read from the header itself, are the list's lines, in order, with the same argument names.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "land.h"

#ifndef VELBROOK_PUBLIC_HEADER
#error "VELBROOK_PUBLIC_HEADER must name land.h"
#endif

namespace {

// The result column as a C++ type, and as land.h writes it.
using result_value = double;
using result_pair = land::interval;
using result_sample_size = land::sample_size;
using result_count = std::int64_t;
using result_none = void;
using result_checked = land::checked;
using result_checked_pair = land::checked_interval;
using result_decision = land::en689_result;
constexpr const char* written_value = "double";
constexpr const char* written_pair = "interval";
constexpr const char* written_sample_size = "sample_size";
constexpr const char* written_count = "std::int64_t";
constexpr const char* written_none = "void";
constexpr const char* written_checked = "checked";
constexpr const char* written_checked_pair = "checked_interval";
constexpr const char* written_decision = "en689_result";

template <std::size_t>
using a_double = double;

template <class Result, class Indices>
struct pointer_to;
template <class Result, std::size_t... I>
struct pointer_to<Result, std::index_sequence<I...>> {
  using type = Result (*)(a_double<I>...);
};

// The type of a pointer to a function of arity doubles returning Result.
template <class Result, std::size_t Arity>
using signature = typename pointer_to<Result, std::make_index_sequence<Arity>>::type;

#define LAND_FUNCTION(name, result, range, arity, names)                    \
  static_assert(std::is_same_v<decltype(&land::name), signature<result_##result, arity>>, \
                "land.h declares " #name " with another result or arity than the list");
#include "land_functions.def"
#undef LAND_FUNCTION

struct declaration {
  std::string result, name, parameters;
};

std::string squeeze(const std::string& text) {
  std::string out;
  std::istringstream words(text);
  for (std::string word; words >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

// "(nu, t)" as land.h writes the parameters: "double nu, double t".
std::string parameters_of(const std::string& names) {
  std::string out, name;
  std::istringstream list(names.substr(1, names.size() - 2));
  while (std::getline(list, name, ',')) {
    out += (out.empty() ? "double " : ", double ") + squeeze(name);
  }
  return out;
}

std::vector<declaration> listed() {
  std::vector<declaration> out;
#define LAND_FUNCTION(name, result, range, arity, names) \
  out.push_back({written_##result, #name, parameters_of(#names)});
#include "land_functions.def"
#undef LAND_FUNCTION
  return out;
}

// The line of land.h that opens its block of functions over samples, which the list does
// not hold.
constexpr char samples_block[] = "// Samples with non-detects";

// The function declarations of land.h up to its block of functions over samples: in its
// text without comments, every statement (up to a semicolon, after any brace) of the form
// "result name(parameters)".
std::vector<declaration> declared() {
  std::ifstream in(VELBROOK_PUBLIC_HEADER);
  EXPECT_TRUE(in.good()) << "cannot read " VELBROOK_PUBLIC_HEADER;
  std::string text, line;
  bool block_found = false;
  while (std::getline(in, line) && !(block_found = line == samples_block)) {
    text += line.substr(0, line.find("//")) + "\n";
  }
  EXPECT_TRUE(block_found) << "land.h has no line \"" << samples_block << "\"";
  std::vector<declaration> out;
  for (std::size_t start = 0, end; (end = text.find(';', start)) != std::string::npos;
       start = end + 1) {
    std::string statement = text.substr(start, end - start);
    const std::size_t brace = statement.find_last_of("{}");
    if (brace != std::string::npos) statement.erase(0, brace + 1);
    const std::size_t open = statement.find('('), close = statement.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string head = squeeze(statement.substr(0, open));
    const std::size_t space = head.rfind(' ');
    if (space == std::string::npos) continue;
    std::string parameters;
    std::istringstream list(statement.substr(open + 1, close - open - 1));
    for (std::string p; std::getline(list, p, ',');) {
      parameters += (parameters.empty() ? "" : ", ") + squeeze(p);
    }
    out.push_back({head.substr(0, space), head.substr(space + 1), parameters});
  }
  return out;
}

std::string show(const std::vector<declaration>& list) {
  std::string out;
  for (const declaration& d : list) {
    out += "  " + d.result + " " + d.name + "(" + d.parameters + ")\n";
  }
  return out;
}

TEST(FunctionList, IsWhatLandHDeclares) {
  const std::vector<declaration> header = declared(), list = listed();
  ASSERT_FALSE(header.empty());
  EXPECT_EQ(show(header), show(list)) << "land.h declares (left) and land_functions.def lists "
                                         "(right) other functions: give each public function "
                                         "one line in the list, in land.h's order";
}

}  // namespace
