#include "script/change_select.h"

#include <gtest/gtest.h>

namespace ruvo {
namespace {

TEST(ApplyChangeSelect, AppendsTheTableValuesOfTheDigits) {
  ChangeSelectTable table{};
  table[1] = 3;
  table[3] = 255;
  table[9] = 7;
  struct Case {
    const char* name;
    const char* expected;
  };
  for (const Case& c : {
           Case{"bg_change_12.cg", "bg_change_12_30.cg"},
           Case{"Change_3.cg", "Change_3_255.cg"},
           Case{"ev_CHANGE_3.cg", "ev_CHANGE_3_255.cg"},
           Case{"cHaNgE_3.cg", "cHaNgE_3.cg"},   // only three spellings
           Case{"change_a.cg", "change__a.cg"},  // no digits
           Case{"change_9", "change_9_7"},       // one character after the word
           Case{"bg_change_", "bg_change_"},     // nothing after the word
           Case{"change_", "change_"},
           Case{"a_change_1_change_3.cg", "a_change_1_3_change_3.cg"},  // the first occurrence
           Case{"change_123456789.cg", "change_123456789_30255000007.cg"},
           Case{"change_1234567890.cg", "change_1234567890.cg"},  // ten digits: left as it is
           Case{"plain.cg", "plain.cg"},
       }) {
    EXPECT_EQ(ApplyChangeSelect(c.name, table), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace ruvo
