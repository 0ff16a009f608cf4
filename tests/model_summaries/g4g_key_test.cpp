#include <gtest/gtest.h>

#include <string>

#include "model/summaries/g4g_key.h"

using namespace tarvo::model::summaries;

namespace {

G4GKEYRECORD key_with(std::int32_t code, int path = 1, int access = 1, int leg = 1) {
  G4GKEYRECORD k = blank_g4g_key();
  for (int p = 1; p <= 3; ++p)
    for (int a = 1; a <= 3; ++a)
      for (int l = 1; l <= 4; ++l) set_g4g_code(k, p, a, l, 0);
  set_g4g_code(k, path, access, leg, code);
  return k;
}

std::string text(const G4GKEYRECORD& k) { return std::string(k.begin(), k.end()); }

}  // namespace

TEST(G4GKey, CodesSitInTheirSlotsLittleEndian) {
  G4GKEYRECORD k = blank_g4g_key();
  set_g4g_code(k, 2, 3, 4, 0x01020304);
  // Bytes 2 + 48 + 32 + 12 = 94..97 (from 1).
  EXPECT_EQ(k[93], 0x04);
  EXPECT_EQ(k[96], 0x01);
  EXPECT_EQ(k[0], ' ');
  EXPECT_EQ(g4g_code(k, 2, 3, 4), 0x01020304);
  set_g4g_code(k, 3, 3, 4, -5);
  EXPECT_EQ(g4g_code(k, 3, 3, 4), -5);
  EXPECT_THROW(g4g_code(k, 4, 1, 1), std::invalid_argument);

  EXPECT_EQ(make_g4g_code(10, 12, 34, 56), 12034000);
  EXPECT_EQ(make_g4g_code(11, 12, 34, 56), 56);
  EXPECT_EQ(make_g4g_code(12, 12, 34, 56), 12034056);
  const auto parts = split_g4g_code(250249999);
  EXPECT_EQ(parts.first_group, 250);
  EXPECT_EQ(parts.second_group, 249);
  EXPECT_EQ(parts.route_count_group, 999);
  const auto neg = split_g4g_code(-2003004);
  EXPECT_EQ(neg.first_group, -2);
  EXPECT_EQ(neg.second_group, -3);
  EXPECT_EQ(neg.route_count_group, -4);
}

TEST(G4GKey, CollapseSortsRemovesDuplicatesAndLeavesMarkers) {
  {
    G4GKEYLIST empty;
    COLLAPSEG4G(empty);
    EXPECT_EQ(empty.NG4GKEY, 0);
  }
  {
    // No duplicates: the count stays and the list comes back in byte order
    // (256 sorts before 1 as bytes: 00 01 .. before 01 00 ..).
    G4GKEYLIST keys;
    for (std::int32_t c : {1, 256, 3, 2}) append_g4g_key(keys, key_with(c));
    COLLAPSEG4G(keys);
    ASSERT_EQ(keys.NG4GKEY, 4);
    std::int32_t got[4];
    for (int i = 0; i < 4; ++i) got[i] = g4g_code(keys.G4GKEY[static_cast<std::size_t>(i)], 1, 1, 1);
    EXPECT_EQ(got[0], 256);
    EXPECT_EQ(got[1], 1);
    EXPECT_EQ(got[2], 2);
    EXPECT_EQ(got[3], 3);
  }
  {
    // Three equal keys and two others: one of each is kept; the two spare
    // entries hold the markers 1 and 2.
    G4GKEYLIST keys;
    for (std::int32_t c : {7, 9, 7, 5, 7}) append_g4g_key(keys, key_with(c, 3, 2, 1));
    COLLAPSEG4G(keys);
    ASSERT_EQ(keys.NG4GKEY, 3);
    EXPECT_EQ(g4g_code(keys.G4GKEY[0], 3, 2, 1), 5);
    EXPECT_EQ(g4g_code(keys.G4GKEY[1], 3, 2, 1), 7);
    EXPECT_EQ(g4g_code(keys.G4GKEY[2], 3, 2, 1), 9);
    EXPECT_EQ(text(keys.G4GKEY[3]), "duplicate:0000000001" + std::string(125, ' '));
    EXPECT_EQ(text(keys.G4GKEY[4]), "duplicate:0000000002" + std::string(125, ' '));
    // The next append overwrites the first marker; a collapse keeps it all straight.
    append_g4g_key(keys, key_with(7, 3, 2, 1));
    EXPECT_EQ(keys.NG4GKEY, 4);
    COLLAPSEG4G(keys);
    EXPECT_EQ(keys.NG4GKEY, 3);
    EXPECT_EQ(text(keys.G4GKEY[3]), "duplicate:0000000001" + std::string(125, ' '));
    EXPECT_EQ(keys.G4GKEY.size(), 5u);

    for (std::int32_t c : {5, 7, 9}) EXPECT_EQ(find_g4g_key(keys, key_with(c, 3, 2, 1)), (c - 3) / 2);
    EXPECT_EQ(find_g4g_key(keys, key_with(6, 3, 2, 1)), 0);
    EXPECT_EQ(find_g4g_key(keys, key_with(5)), 0);
    // A marker beyond the count is not found.
    EXPECT_EQ(find_g4g_key(keys, keys.G4GKEY[3]), 0);
  }
  {
    // A key of blanks only is a key like any other.
    G4GKEYLIST keys;
    append_g4g_key(keys, blank_g4g_key());
    append_g4g_key(keys, blank_g4g_key());
    COLLAPSEG4G(keys);
    EXPECT_EQ(keys.NG4GKEY, 1);
    EXPECT_EQ(find_g4g_key(keys, blank_g4g_key()), 1);
  }
}
