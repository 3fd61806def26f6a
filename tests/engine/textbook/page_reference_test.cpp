/*
 * Checks the two steps from a link's target to a file: SplitPageReference parts the file name from
 * the anchor, and ResolvePageFile turns a plain name into a path in the page folder or gives no
 * value.
 */
#include "textbook/page_reference.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sonavi::textbook {
namespace {

using namespace std::string_literals;

TEST(TextbookPageReference, SplitsTheAnchorAfterHtm) {
  struct Case {
    std::string name;
    std::string fileName;
    std::string anchor;
  };
  // The name is split only where '#' directly follows ".htm"; otherwise it stays whole and the
  // anchor is empty. Anchors are cut to 63 characters.
  const Case cases[] = {
      {"c_willis.htm#mca", "c_willis.htm", "mca"},
      {"c_willis.htm", "c_willis.htm", ""},
      {"c_willis.htm#", "c_willis.htm", ""},
      {"a.htm#" + std::string(70, 'x'), "a.htm", std::string(63, 'x')},
      {"#top", "#top", ""},
      {"a.html#top", "a.html#top", ""},
  };
  for (const Case& c : cases) {
    const PageReference ref = SplitPageReference(c.name);
    EXPECT_EQ(ref.fileName, c.fileName) << c.name;
    EXPECT_EQ(ref.anchor, c.anchor) << c.name;
  }
}

TEST(TextbookPageReference, OnlyPlainNamesResolveInsideTheFolder) {
  const std::filesystem::path folder = "/program/Html";
  struct Case {
    std::string name;
    bool resolves;
  };
  // Two dots are refused as a whole name but allowed at the start of a longer one. The s suffix
  // keeps the zero byte in the last name; a plain literal would test just "a".
  const Case cases[] = {
      {"z_mca.bmp", true},  {"..twice.bmp", true},  {"h_bat.gif", true},  {"", false},
      {".", false},         {"..", false},          {"../x.bmp", false},  {"sub/x.bmp", false},
      {"..\\x.bmp", false}, {"/etc/passwd", false}, {"a\0b.bmp"s, false},
  };
  for (const Case& c : cases) {
    const auto path = ResolvePageFile(folder, c.name);
    EXPECT_EQ(path.has_value(), c.resolves) << c.name;
    if (path) {
      EXPECT_EQ(*path, folder / c.name);
    }
  }
}

}  // namespace
}  // namespace sonavi::textbook
