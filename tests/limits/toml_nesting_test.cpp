// SPDX-License-Identifier: GPL-3.0-or-later
#include "limits/toml_nesting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace oribi2 {

// Found by argument-dependent lookup because it sits in TextPlace's namespace, so GoogleTest
// prints a mismatched place as line:column.
void PrintTo(const TextPlace& place, std::ostream* out) {
  *out << place.line << ':' << place.column;
}

namespace {

// One input text with its expected answer for a limit of three levels; the name also becomes the
// generated test's name.
struct NestingCase {
  const char* name;
  std::string text;
  std::optional<TextPlace> beyond_three;  // where the text passes 3 levels, if it does
};

std::ostream& operator<<(std::ostream& out, const NestingCase& c) { return out << c.name; }

class TomlNestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(TomlNestingTest, CountsLevelsOutsideTextsAndComments) {
  const NestingCase& c = GetParam();
  // Columns count from 1, and the place is where the fourth level begins: in "a.b.c.d = 1" that is
  // the third dot at {1, 6}, and under the header [a.b.c] the key d gives its = at {4, 3};
  // std::nullopt means the text never goes past three.
  EXPECT_EQ(FindNestingBeyond(c.text, 3), c.beyond_three);
}

// Each case's name becomes its test's name, so names must be unique and made of letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Limits, TomlNestingTest,
    ::testing::Values(
        NestingCase{"three_parts", "a.b.c = 1.5\n", std::nullopt},
        NestingCase{"four_parts", "a.b.c.d = 1\n", TextPlace{1, 6}},
        NestingCase{"spaces_between_parts", "a . b . c . d = 1\n", TextPlace{1, 11}},
        NestingCase{"header_then_key", "[a.b]\nc = 1\n[a.b.c]\nd = 1\n", TextPlace{4, 3}},
        NestingCase{"array_of_tables_header", "[[a.b]]\nc.d = 1\n", TextPlace{2, 2}},
        NestingCase{"quoted_parts_are_one", "\"a.b.c.d\".'e.f.g' = 1\n", std::nullopt},
        NestingCase{"escaped_quote_in_a_key", "\"a\\\".b.c.d\".e = 1\n", std::nullopt},
        NestingCase{"brackets_in_texts", "a = \"[[[[{{{{\"\nb = '[[[['\n", std::nullopt},
        NestingCase{"multi_line_texts", "a = \"\"\"\n[[[[\n\"\"\"\"\nb = '''x.y.z.w\n''' \n"
                                        "c.d.e.f = 1\n", TextPlace{6, 6}},
        NestingCase{"comments", "# a.b.c.d [[[[\na = 1 # [[[[\n", std::nullopt},
        NestingCase{"arrays", "a = [[1, 2], [3]]\nb = [[[4]]]\n", TextPlace{2, 7}},
        NestingCase{"inline_tables", "a = {b = {c = 1}, d.e = 2}\nf = {g = {h = {i = 1}}}\n",
                    TextPlace{2, 18}},
        NestingCase{"one_line_text_left_open", "a = \"[[[[\nb.c.d.e = 1\n", TextPlace{2, 6}},
        NestingCase{"place_counts_characters", "\"\xc3\xa9\" = 1\na.b.\xc3\xa9.c = 1\n",
                    TextPlace{2, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oribi2
