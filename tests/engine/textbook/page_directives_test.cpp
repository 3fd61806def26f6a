/*
 * Feeds short pieces of raw page text to ScanDirectives and compares each field of the result with
 * an expected PageDirectives. The pieces need not be whole pages, since the scan also finds a
 * chapter or a width outside any tag. An expected value starts from the defaults and names only
 * the fields that the text sets, so every case also checks that the other fields stay unset.
 */
#include "textbook/page_directives.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sonavi::textbook {
namespace {

// Takes a plain function pointer, so the lambdas passed to it cannot capture anything. Fields the
// function leaves alone keep the value expected when a directive is absent.
PageDirectives With(void (*set)(PageDirectives&)) {
  PageDirectives d;
  set(d);
  return d;
}

TEST(TextbookDirectives, FoundPresentAbsentAndOutOfRange) {
  struct Case {
    const char* name;
    std::string raw;
    PageDirectives expected;
  };
  // The accepted ranges are 1 to 199 for the chapter, 101 to 639 for the width and 11 to 399 for
  // the picture area. A number outside them leaves the field unset and is not moved to the nearest
  // limit. In forcewidth=4500 the 4 is skipped in place of a quote mark, which leaves 500, a valid
  // width. The contents page's chapter 2000 is out of range, yet its sequence data still set
  // contentsSequence. The start command must be in the first link, while the exit command may come
  // in a later one.
  const Case cases[] = {
      {"none", "<body><p>Plain <a href=\"next.htm\">page</a>.</body>", {}},
      {"chapter", "<meta sequence=\"{chap3_numb2}\">",
       With([](PageDirectives& d) { d.chapter = 3, d.contentsSequence = true; })},
      {"chapter 1", "{chap1", With([](PageDirectives& d) { d.chapter = 1; })},
      {"chapter 199", "{chap199", With([](PageDirectives& d) { d.chapter = 199; })},
      {"chapter 0", "{chap0", {}},
      {"chapter 200", "{chap200", {}},
      {"chapter 2000 of the contents page", "<meta sequence=\"{chap2000_he2000}\" ",
       With([](PageDirectives& d) { d.contentsSequence = true; })},
      {"chapter not directly followed by its number", "{chap 5 {chapter5", {}},
      {"only the first chapter counts", "{chap500 {chap5", {}},
      {"chapter number far too long", "{chap99999999999999999999", {}},
      {"width", "<p forcewidth=\"300\">", With([](PageDirectives& d) { d.forcedWidth = 300; })},
      {"width 101", "forcewidth=\"101\"", With([](PageDirectives& d) { d.forcedWidth = 101; })},
      {"width 639", "forcewidth=\"639\"", With([](PageDirectives& d) { d.forcedWidth = 639; })},
      {"width 100", "forcewidth=\"100\"", {}},
      {"width 640", "forcewidth=\"640\"", {}},
      // The character after '=' is skipped whatever it is.
      {"width without its quote mark", "forcewidth=4500",
       With([](PageDirectives& d) { d.forcedWidth = 500; })},
      {"width at the end of the text", "forcewidth=", {}},
      {"picture area", "forceyoffset=\"120\"", With([](PageDirectives& d) { d.pictureHeight = 120; })},
      {"picture area 11", "forceyoffset='11'", With([](PageDirectives& d) { d.pictureHeight = 11; })},
      {"picture area 399", "forceyoffset=\"399\"", With([](PageDirectives& d) { d.pictureHeight = 399; })},
      {"picture area 10", "forceyoffset=\"10\"", {}},
      {"picture area 400", "forceyoffset=\"400\"", {}},
      {"start command", "<body><a href=\"@_wav1{init_sweep2}\">start</a><a href=\"b.htm\">",
       With([](PageDirectives& d) { d.startCommand = "@_wav1{init_sweep2}"; })},
      {"start command not in the first link", "<body><a href=\"a.htm\">a</a><a href=\"@_wav1{init}\">", {}},
      {"first command link without init", "<body><a href=\"@_wav1{sweep2}\">", {}},
      {"page link with init", "<body><a href=\"x{init}.htm\">", {}},
      {"init outside any link", "<body>@_wav1{init}", {}},
      {"exit command", "<body><a href=\"a.htm\"></a><a href=\"@_trd0{exit}\">",
       With([](PageDirectives& d) { d.exitCommand = "@_trd0{exit}"; })},
      {"the first exit link counts", "<body><a href=\"@_trd0{exit}\"><a href=\"@_wav0{exit}\">",
       With([](PageDirectives& d) { d.exitCommand = "@_trd0{exit}"; })},
      {"start and exit in one link", "<body><a href=\"@_ana1{init}_wav0{exit}\">",
       With([](PageDirectives& d) { d.startCommand = d.exitCommand = "@_ana1{init}_wav0{exit}"; })},
      {"links after the body's end", "<body></body><a href=\"@_trd0{init_exit}\">", {}},
      {"contents heading", "<meta nolink>", With([](PageDirectives& d) { d.contentsHeading = true; })},
      {"all of them",
       "<html><head><meta nolink><meta sequence=\"{chap12_sect1}\"></head>"
       "<body forcewidth=\"480\" forceyoffset=\"200\"><a href=\"@_fft1{init}\">"
       "<a href=\"@_fft0{exit}\"></body>",
       With([](PageDirectives& d) {
         // The one sequence tag gives both the chapter and contentsSequence.
         d.chapter = 12, d.forcedWidth = 480, d.pictureHeight = 200;
         d.startCommand = "@_fft1{init}", d.exitCommand = "@_fft0{exit}";
         d.contentsHeading = d.contentsSequence = true;
       })},
  };
  for (const Case& c : cases) {
    const PageDirectives found = ScanDirectives(c.raw);
    // The checks below go on after a failure; the trace adds the case's name to each message.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(found.chapter, c.expected.chapter);
    EXPECT_EQ(found.forcedWidth, c.expected.forcedWidth);
    EXPECT_EQ(found.pictureHeight, c.expected.pictureHeight);
    EXPECT_EQ(found.startCommand, c.expected.startCommand);
    EXPECT_EQ(found.exitCommand, c.expected.exitCommand);
    EXPECT_EQ(found.contentsHeading, c.expected.contentsHeading);
    EXPECT_EQ(found.contentsSequence, c.expected.contentsSequence);
  }
}

TEST(TextbookDirectives, OnlyTheFirst65536BytesAreScanned) {
  // 65531 spaces and "{chap" fill the 65536 bytes exactly, so the 7 is the first byte not scanned
  // and the chapter has no number. Dropping one space makes the 7 the last byte scanned.
  const std::string raw = std::string(65536 - 5, ' ') + "{chap7" + " {chap8";
  EXPECT_EQ(ScanDirectives(raw).chapter, std::nullopt);
  EXPECT_EQ(ScanDirectives(raw.substr(1)).chapter, 7);
}

}  // namespace
}  // namespace sonavi::textbook
