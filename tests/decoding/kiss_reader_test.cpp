#include "decoding/kiss_reader.h"

#include <gtest/gtest.h>

namespace oribi2 {
namespace {

TEST(KissReaderTest, Smoke) {
  const std::uint8_t bytes[] = {kFend, 1, 2, kFend};
  MemorySource src(bytes);
  KissReader reader;
  EXPECT_EQ(reader.ReadFrame(src), FrameStatus::Complete);
  EXPECT_EQ(reader.FramePos(), 2);
}

}  // namespace
}  // namespace oribi2
