/*
 * Checks that warnings and errors each come out as a line led by the program name, while further
 * text passes through unchanged.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

namespace {

TEST(MessagesTest, EveryLineStartsWithTheProgramAndSaysWhatThenWhy) {
  machine::SetProgramName("prog");
  machine::CapturedMessages captured;
  machine::Warn("a.cfg", "No such file or directory");
  machine::Error("cannot open a window");
  machine::MoreText("usage: prog MODULE\n");
  EXPECT_EQ(captured.text(),
            "prog: a.cfg: No such file or directory\n"
            "prog: cannot open a window\n"
            "usage: prog MODULE\n");
}

}  // namespace
