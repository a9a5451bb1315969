/*
 * Feeds entry texts to read_params and checks either the error it throws, by field and exact
 * message, or the values it returns. Each case starts from the defaults in Texts, which are valid
 * as they stand, and changes only what it is about, so the outcome can be put down to that change.
 * The changed texts go through read(), or through error_of() where the message is the result. The
 * last test first takes a text through utf16_to_utf8, to follow unpaired surrogates as far as the
 * message.
 */
#include "params.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

using lcg_app::GenerateParams;
using lcg_app::InputError;
using lcg_app::read_params;

namespace {

// The defaults must stay valid together: 100 values without repeats fit easily into the 900000 of
// 100000..999999. The seeds test also checks lo, hi and allow_dup against them.
struct Texts {
  std::string count = "100", lo = "100000", hi = "999999", seed = "985965";
  bool allow_dup = false;
};

// The default texts with one change applied.
template <typename Change>
Texts with(Change change) {
  Texts t;
  change(t);
  return t;
}

GenerateParams read(const Texts& t) { return read_params(t.count, t.lo, t.hi, t.seed, t.allow_dup); }

// An accepted input gives "(no error)", so a missing error shows up as a text mismatch. Exceptions
// other than InputError pass through and fail the test.
std::string error_of(const Texts& t) {
  try {
    read(t);
  } catch (const InputError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(params_test, each_error_names_the_entry_to_correct) {
  using lcg_app::Field;
  struct Row {
    Texts texts;
    Field field;
  };
  // Two rows break a rule between entries: lo above hi is charged to lo, and 11 distinct values
  // from 1..10 to count.
  const Row rows[] = {
      {with([](Texts& t) { t.count = "abc"; }), Field::count},
      {with([](Texts& t) { t.count = ""; }), Field::count},
      {with([](Texts& t) { t.lo = "0"; }), Field::lo},
      {with([](Texts& t) { t.hi = "x"; }), Field::hi},
      {with([](Texts& t) { t.lo = "500", t.hi = "100"; }), Field::lo},
      {with([](Texts& t) { t.seed = "1e5"; }), Field::seed},
      {with([](Texts& t) { t.seed = repeat("1", 4301); }), Field::seed},
      {with([](Texts& t) { t.count = "11", t.lo = "1", t.hi = "10"; }), Field::count},
  };
  for (const auto& row : rows) {
    try {
      read(row.texts);
      // Reached only when read() returns; without it a wrongly accepted row would pass unnoticed.
      ADD_FAILURE() << "no error for count " << row.texts.count;
    } catch (const InputError& e) {
      EXPECT_EQ(e.field, row.field) << e.what();
    }
  }
}

TEST(params_test, messages_of_the_first_problem) {
  struct Row {
    Texts texts;
    std::string message;
  };
  // Numbers too big for 64 bits still get the range message, but 4301 digits get the "not an
  // integer" one. With both count and lo wrong, count is reported. The seed's quoted text is cut
  // by characters, not bytes: the opening quote, x and 198 three-byte characters make 200.
  const Row rows[] = {
      {with([](Texts& t) { t.count = "0"; }), "生成数量不能小于 1: 0"},
      {with([](Texts& t) { t.count = "1000001"; }), "生成数量不能大于 1000000: 1000001"},
      {with([](Texts& t) { t.count = "abc"; }), "生成数量必须是整数: 'abc'"},
      {with([](Texts& t) { t.count = ""; }), "生成数量不能为空"},
      {with([](Texts& t) { t.count = " \t\u3000\x1c"; }), "生成数量不能为空"},
      {with([](Texts& t) { t.count = repeat("9", 25); }), "生成数量不能大于 1000000: " + repeat("9", 25)},
      {with([](Texts& t) { t.count = "-" + repeat("9", 25); }), "生成数量不能小于 1: -" + repeat("9", 25)},
      {with([](Texts& t) { t.count = repeat("9", 4301); }), "生成数量必须是整数: '" + repeat("9", 4301) + "'"},
      {with([](Texts& t) { t.count = " 12a "; }), "生成数量必须是整数: '12a'"},
      {with([](Texts& t) { t.count = "1.5"; }), "生成数量必须是整数: '1.5'"},
      {with([](Texts& t) { t.count = "it's"; }), "生成数量必须是整数: \"it's\""},
      {with([](Texts& t) { t.count = "1\u30002"; }), "生成数量必须是整数: '1\\u30002'"},
      {with([](Texts& t) { t.count = "-0010"; }), "生成数量不能小于 1: -10"},
      {with([](Texts& t) { t.lo = "0"; }), "范围下界不能小于 1: 0"},
      {with([](Texts& t) { t.hi = "100000000"; }), "范围上界不能大于 99999999: 100000000"},
      {with([](Texts& t) { t.lo = "500", t.hi = "100"; }), "范围下界(500)不能大于上界(100)"},
      {with([](Texts& t) { t.lo = "1", t.hi = "10", t.count = "11"; }),
       "去重模式下数量(11)超过区间容量(10)，无法全部不重复"},
      {with([](Texts& t) { t.count = "0", t.lo = "0"; }), "生成数量不能小于 1: 0"},
      // The seed is read before the capacity check.
      {with([](Texts& t) { t.lo = "1", t.hi = "10", t.count = "11", t.seed = "x1"; }),
       "invalid literal for an integer in base 10: 'x1'"},
      {with([](Texts& t) { t.seed = repeat("1", 4301); }),
       "Integer text exceeds the limit of 4300 digits: it has 4301 digits"},
      {with([](Texts& t) { t.seed = "-" + repeat("\u0661", 4301); }),
       "Integer text exceeds the limit of 4300 digits: it has 4301 digits"},
      // Only the first 200 characters of the quoted text: the closing delimiter is lost.
      {with([](Texts& t) { t.seed = "x" + repeat("数", 300); }),
       "invalid literal for an integer in base 10: 'x" + repeat("数", 198)},
  };
  for (const auto& row : rows) EXPECT_EQ(error_of(row.texts), row.message) << row.message;
}

TEST(params_test, accepted_values) {
  struct Row {
    Texts texts;
    std::int64_t count;
  };
  // Allowing repeats lifts the capacity check, so 11 values from 1..10 pass; without repeats, 1
  // value from 7..7 just fills the range.
  const Row rows[] = {
      {with([](Texts& t) { t.count = "+0100"; }), 100},
      {with([](Texts& t) { t.count = "\uff11\uff10\uff10"; }), 100},   // full-width
      {with([](Texts& t) { t.count = "1_000"; }), 1000},
      {with([](Texts& t) { t.count = " 1000000\n", t.allow_dup = true; }), 1000000},
      {with([](Texts& t) { t.lo = "1", t.hi = "10", t.count = "11", t.allow_dup = true; }), 11},
      {with([](Texts& t) { t.lo = "7", t.hi = "7", t.count = "1"; }), 1},
      {with([](Texts& t) { t.lo = "7", t.hi = "7", t.count = "1", t.allow_dup = true; }), 1},
      {with([](Texts& t) { t.lo = "1", t.hi = "99999999", t.count = "1000000"; }), 1000000},
  };
  for (const auto& row : rows) {
    const auto p = read(row.texts);
    EXPECT_EQ(p.count, row.count) << row.texts.count;
    EXPECT_EQ(p.allow_dup, row.texts.allow_dup);
  }
}

TEST(params_test, seeds) {
  struct Row {
    std::string text;
    std::optional<std::string> canonical;  // nullopt: absent
  };
  // A blank seed means no seed, not an error. The limit counts digits, not bytes: the last row is
  // 10750 bytes long but has exactly the 4300 digits allowed.
  const Row rows[] = {
      {"", std::nullopt},
      {"  \u3000 ", std::nullopt},
      {"-5", "-5"},
      {"0", "0"},
      {" 0042 ", "42"},
      {repeat("1234567890", 4), repeat("1234567890", 4)},
      {repeat("7", 4300), repeat("7", 4300)},
      {repeat("\uff17", 2150) + repeat("\u0667", 2150), repeat("7", 4300)},  // full-width and Arabic-Indic
  };
  for (const auto& row : rows) {
    Texts t;
    t.seed = row.text;
    const auto p = read(t);
    // ASSERT, not EXPECT: the code below dereferences p.seed, which must not happen when it is
    // empty.
    ASSERT_EQ(p.seed.has_value(), row.canonical.has_value()) << row.text;
    if (row.canonical) {
      EXPECT_EQ(p.seed->canonical(), *row.canonical);
    }
  }
  const auto p = read(Texts{});
  EXPECT_EQ(p.lo, 100000);
  EXPECT_EQ(p.hi, 999999);
  EXPECT_FALSE(p.allow_dup);
}

TEST(params_test, utf16_keeps_unpaired_surrogates) {
  EXPECT_EQ(lcg_app::utf16_to_utf8(u"a\uff11"), "a\uff11");
  EXPECT_EQ(lcg_app::utf16_to_utf8(u"\U0001D7CE"), "\U0001D7CE");
  const char16_t lone[] = {u'1', 0xD800, u'2', 0xDC00};
  // Each lone surrogate becomes three bytes, 0xD800 giving ED A0 80. The literal is split because
  // "\x802" would read as a single hex escape.
  EXPECT_EQ(lcg_app::utf16_to_utf8(std::u16string_view(lone, 4)), "1\xed\xa0\x80" "2\xed\xb0\x80");
  Texts t;
  t.count = lcg_app::utf16_to_utf8(std::u16string_view(lone, 4));
  EXPECT_EQ(error_of(t), "生成数量必须是整数: '1\\ud8002\\udc00'");
}

}  // namespace
