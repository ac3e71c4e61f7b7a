/*
 * Checks the sum line and exit status of a batch by calling the counter directly, with no files
 * involved.
 */
#include "cli/batch_summary.h"

#include <gtest/gtest.h>

namespace vornis {
namespace {

TEST(BatchSummary, NamesEachOutcomeInItsOrderWithFailedLastAndDigitsGrouped) {
  BatchSummary s{"converted", "already in that layout"};
  EXPECT_EQ(s.Line(), "0 converted, 0 already in that layout, 0 failed");
  // The argument is the outcome's place in the constructor's list, from 0.
  for (int i = 0; i < 499; ++i) s.Count(0);
  for (int i = 0; i < 1501; ++i) s.Count(1);
  EXPECT_EQ(s.Line(), "499 converted, 1,501 already in that layout, 0 failed");
  EXPECT_EQ(s.ExitStatus(), 0);
  s.Fail();
  EXPECT_EQ(s.Line(), "499 converted, 1,501 already in that layout, 1 failed");
  // Failures count as files too: 499 + 1,501 + 1.
  EXPECT_EQ(s.Files(), 2001u);
  EXPECT_EQ(s.ExitStatus(), 1);
}

TEST(BatchSummary, AFaultOfTheWholeCommandFailsItWithoutAFileCounted) {
  BatchSummary s{"renamed"};
  s.Count(0);
  // Leaves "0 failed" in the line, so the status cannot rest on that number alone.
  s.FailWhole();
  EXPECT_EQ(s.Line(), "1 renamed, 0 failed");
  EXPECT_EQ(s.ExitStatus(), 1);
}

}  // namespace
}  // namespace vornis
