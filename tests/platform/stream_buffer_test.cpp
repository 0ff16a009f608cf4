#include "platform/stream_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/temp_folder.h"

namespace {

constexpr std::size_t kBuffer = 1 << 20;

// Bytes well over the file system's block but under the asked-for buffer:
// with the buffer really in use none of them reach the file before close.
void write_unflushed(std::FILE* f) {
  const std::string chunk(100000, 'x');
  ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), f), chunk.size());
}

TEST(BufferedFile, TheStreamWritesThroughTheBufferItAskedFor) {
  TempFolder dir;
  const std::string path = dir / "table.bin";
  platform::BufferedFile f(std::fopen(path.c_str(), "wb"), kBuffer);
  ASSERT_TRUE(f);
  write_unflushed(f.get());
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_EQ(f.close(), 0);
  EXPECT_FALSE(f);
  EXPECT_EQ(std::filesystem::file_size(path), 100000u);
  EXPECT_EQ(f.close(), 0);  // closing twice does nothing
}

// A stream handed on (returned from an opener, moved into a slot) keeps its
// buffer; a stream replaced by another is closed whole first.
TEST(BufferedFile, MovesKeepTheBufferAndCloseWhatTheyReplace) {
  TempFolder dir;
  const std::string first = dir / "first.bin", second = dir / "second.bin";
  platform::BufferedFile slot(std::fopen(first.c_str(), "wb"), kBuffer);
  write_unflushed(slot.get());
  platform::BufferedFile opened(std::fopen(second.c_str(), "wb"), kBuffer);
  platform::BufferedFile moved(std::move(opened));
  EXPECT_FALSE(opened);
  write_unflushed(moved.get());
  slot = std::move(moved);
  EXPECT_EQ(std::filesystem::file_size(first), 100000u);
  write_unflushed(slot.get());
  EXPECT_EQ(std::filesystem::file_size(second), 0u);
  EXPECT_EQ(slot.close(), 0);
  EXPECT_EQ(std::filesystem::file_size(second), 200000u);
}

TEST(BufferedFile, AFileThatDidNotOpenIsEmpty) {
  platform::BufferedFile f(std::fopen("/nonexistent/folder/table.bin", "rb"), kBuffer);
  EXPECT_FALSE(f);
  EXPECT_EQ(f.get(), nullptr);
}

}  // namespace
