// The textbook pages we ship in data/Html: each parses within the parser's
// tables, every page link and picture it names exists, the contents page
// lists every chapter with all its pages, and every command link is one the
// simulator takes word for word, each word with an effect.

// [SECTION] The shipped pages
// [SECTION] Parsing, links and pictures
// [SECTION] Contents
// [SECTION] Command links

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "anatomy/insonation_geometry.h"
#include "anatomy/insonation_window_panel.h"
#include "base/tokeniser.h"
#include "course_assets.h"
#include "course_spectra.h"
#include "doppler/doppler_settings.h"
#include "engine/sim/fake_panels.h"
#include "sim/command_language.h"
#include "sim/hem_language.h"
#include "sim/sim_context.h"
#include "textbook/contents_builder.h"
#include "textbook/page_directives.h"
#include "textbook/page_parser.h"
#include "textbook/page_reference.h"
#include "textbook/parsed_page.h"
#include "textbook_assets.h"

namespace sonavi::textbook {
namespace {

namespace fs = std::filesystem;

// [SECTION] The shipped pages

fs::path PageFolder() {
  return fs::path(SONAVI_SOURCE_DIR) / "data" / "Html";
}

struct Sequence {
  int chapter = 1000, section = 1000, number = 1000;
  auto operator<=>(const Sequence&) const = default;
};

struct ShippedPage {
  std::string name;
  std::string raw;
  ParsedPage page;
  PageDirectives directives;
  std::optional<Sequence> sequence;
  bool heading = false;
};

// The sequence meta data as the contents builder reads it.
std::optional<Sequence> ReadSequence(std::string_view raw) {
  const std::size_t meta = raw.find("<meta sequence");
  if (meta == std::string_view::npos) return std::nullopt;
  const std::size_t equals = raw.find('=', meta);
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view list = raw.substr(equals + 2);
  Sequence s;
  for (int k = 0; k < 5; ++k) {
    const base::Token token = base::Tokenise(k, list);
    if (token.keyword.find("chap") != std::string_view::npos) s.chapter = token.value;
    if (token.keyword.find("sect") != std::string_view::npos) s.section = token.value;
    if (token.keyword.find("numb") != std::string_view::npos) s.number = token.value;
    if (!token.more) break;
  }
  return s;
}

const std::vector<ShippedPage>& Pages() {
  static const std::vector<ShippedPage> pages = [] {
    std::vector<ShippedPage> all;
    for (const auto& entry : fs::directory_iterator(PageFolder())) {
      if (entry.path().extension() != ".htm") continue;
      ShippedPage p;
      p.name = entry.path().filename().string();
      EXPECT_TRUE(ParsePage(entry.path(), p.page, &p.raw)) << p.name;
      p.directives = ScanDirectives(p.raw);
      p.sequence = ReadSequence(p.raw);
      p.heading = p.raw.find("<meta nolink>") != std::string::npos;
      all.push_back(std::move(p));
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return all;
  }();
  return pages;
}

const ShippedPage* FindPage(std::string_view name) {
  for (const ShippedPage& p : Pages()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::size_t CountOccurrences(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool IsCommand(std::string_view target) {
  return target.starts_with('@');
}

// The textbook's own option links (font size and face, click sound).
bool IsOptionLink(std::string_view target) {
  constexpr std::array<std::string_view, 10> kOptions = {
      "explorefont+", "explorefont-",   "exploresound+", "exploresound-", "explorearial",
      "exploretimes", "exploregeorgia", "exploremsss",   "scroll+",       "scroll-"};
  return std::find(kOptions.begin(), kOptions.end(), target) != kOptions.end();
}

TEST(CoursePages, TheCourseIsShipped) {
  // Ten chapters, each with a heading page, and the help pages the window
  // opens by name.
  std::set<int> headings;
  for (const ShippedPage& p : Pages()) {
    if (p.heading && p.sequence) headings.insert(p.sequence->chapter);
  }
  EXPECT_EQ(headings, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_NE(FindPage("h_intro_exp.htm"), nullptr);
  EXPECT_NE(FindPage("h_tour_1.htm"), nullptr);
}

// [SECTION] Parsing, links and pictures

TEST(CoursePages, EveryPageParsesWithinItsTables) {
  for (const ShippedPage& p : Pages()) {
    SCOPED_TRACE(p.name);
    const ParsedPage& page = p.page;
    // Nothing cut: the file, its text and its codes stay below the limits.
    EXPECT_LT(p.raw.size(), static_cast<std::size_t>(kMaxPageBytes));
    EXPECT_LT(page.text.size(), static_cast<std::size_t>(kMaxTextChars));
    EXPECT_LT(page.formatCodes.size(), static_cast<std::size_t>(kMaxFormatCodes));
    // No table overwrote its last entry: every tag found its own entry.
    EXPECT_EQ(page.links.size(), CountOccurrences(p.raw, "href="));
    EXPECT_EQ(page.anchors.size(), CountOccurrences(p.raw, "name=\""));
    EXPECT_EQ(page.images.size(), CountOccurrences(p.raw, "<img"));
    EXPECT_EQ(page.buttons.size(), CountOccurrences(p.raw, "<input"));
    EXPECT_LE(page.links.size(), static_cast<std::size_t>(kMaxLinks));
    EXPECT_LE(page.anchors.size(), static_cast<std::size_t>(kMaxAnchors));
    EXPECT_LE(page.images.size(), static_cast<std::size_t>(kMaxImages));
    for (const std::string& link : page.links) {
      EXPECT_LT(link.size(), static_cast<std::size_t>(kMaxLinkChars)) << link;
      // The command language uses 255 characters of a command.
      if (IsCommand(link)) {
        EXPECT_LE(link.size(), static_cast<std::size_t>(sim::kCommandChars)) << link;
      }
    }
    for (const std::string& anchor : page.anchors) {
      EXPECT_LT(anchor.size(), static_cast<std::size_t>(kMaxAnchorChars)) << anchor;
    }
    EXPECT_FALSE(page.title.empty());
    EXPECT_LE(page.title.size(), static_cast<std::size_t>(kMaxContentsTitleChars)) << page.title;
    EXPECT_LE(p.name.size(), static_cast<std::size_t>(kMaxContentsNameChars));
    EXPECT_GT(page.text.size(), 100u);
    // Every link is closed, or the rest of the page would belong to it.
    EXPECT_EQ(CountOccurrences(p.raw, "<a "), CountOccurrences(p.raw, "</a>"));
  }
}

TEST(CoursePages, EveryPageLinkReachesAShippedPageAndAnchor) {
  for (const ShippedPage& p : Pages()) {
    for (const std::string& link : p.page.links) {
      if (IsCommand(link) || IsOptionLink(link)) continue;
      SCOPED_TRACE(p.name + " -> " + link);
      EXPECT_FALSE(link.starts_with("http"));
      const PageReference ref =
          link.starts_with('#') ? PageReference{p.name, link.substr(1)} : SplitPageReference(link);
      const ShippedPage* target = FindPage(ref.fileName);
      ASSERT_NE(target, nullptr) << "no page " << ref.fileName;
      if (!ref.anchor.empty()) {
        const auto& anchors = target->page.anchors;
        EXPECT_NE(std::find(anchors.begin(), anchors.end(), ref.anchor), anchors.end())
            << "no anchor " << ref.anchor;
      }
    }
  }
}

// Width and height from a BMP header; nothing when the bytes are no BMP.
std::optional<std::pair<int, int>> BitmapSize(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  auto le32 = [&](std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) | (bytes[at + 1] << 8) |
                                     (bytes[at + 2] << 16) |
                                     (static_cast<std::uint32_t>(bytes[at + 3]) << 24));
  };
  return std::pair<int, int>{le32(18), std::abs(le32(22))};
}

// The page folder as the program gets it: the pages and the generator's
// course files.
std::optional<std::vector<std::uint8_t>> FolderFile(const std::string& name) {
  static const std::vector<assets::AssetFile> generated = [] {
    std::vector<assets::AssetFile> files = assets::BuildCourseAssets();
    for (assets::AssetFile& f : assets::BuildCourseSpectra()) files.push_back(std::move(f));
    for (assets::AssetFile& f : assets::BuildTextbookAssets()) files.push_back(std::move(f));
    return files;
  }();
  for (const assets::AssetFile& f : generated) {
    if (f.path == "Html/" + name) return f.bytes;
  }
  std::ifstream in(PageFolder() / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CoursePages, EveryPictureIsShippedAtItsStatedSize) {
  int pictures = 0;
  for (const ShippedPage& p : Pages()) {
    for (const PageImage& image : p.page.images) {
      SCOPED_TRACE(p.name + " img " + image.fileName);
      ++pictures;
      const auto bytes = FolderFile(image.fileName);
      ASSERT_TRUE(bytes.has_value()) << "missing";
      const auto size = BitmapSize(*bytes);
      ASSERT_TRUE(size.has_value()) << "not a BMP";
      EXPECT_EQ(size->first, image.width);
      EXPECT_EQ(size->second, image.height);
      // The layout draws at most 560 x 512 pixels of a picture.
      EXPECT_LE(image.width, 560);
      EXPECT_LE(image.height, 512);
    }
  }
  EXPECT_GE(pictures, 8);
  // The animations and sounds the demonstrations name.
  for (const char* name : {"h_bat.gif", "h_vonkarman.gif", "h_bat1.wav", "h_bat2.wav", "h_bat3.wav"}) {
    EXPECT_TRUE(FolderFile(name).has_value()) << name;
  }
}

TEST(CoursePages, PracticalPagesSetUpTheirStateAndUndoIt) {
  for (const ShippedPage& p : Pages()) {
    if (!p.sequence) continue;
    SCOPED_TRACE(p.name);
    // Every chapter page names its chapter, so the contents follow the reader.
    EXPECT_EQ(p.directives.chapter, p.sequence->chapter);
    const auto& links = p.page.links;
    const bool practical = std::any_of(links.begin(), links.end(), IsCommand);
    if (!practical) continue;
    EXPECT_TRUE(p.directives.startCommand.has_value()) << "a command page without a start command";
    // Clearing the pathology alone changes nothing to undo.
    const bool changesPatient = std::any_of(links.begin(), links.end(), [](const std::string& l) {
      const std::size_t hem = l.find("_hem1{");
      return IsCommand(l) && ((hem != std::string::npos && l.compare(hem, 12, "_hem1{reset}") != 0) ||
                              l.find("ccal0") != std::string::npos);
    });
    if (changesPatient) {
      ASSERT_TRUE(p.directives.exitCommand.has_value()) << "the page changes the patient and never undoes it";
      EXPECT_NE(p.directives.exitCommand->find("_hem1{reset"), std::string::npos);
    }
  }
}

// The demonstration pages: each starts its demonstration on opening, ends it
// with the exit command and keeps the picture area the animation draws in.
TEST(CoursePages, DemonstrationPagesStartTheirDemonstrationAndEndIt) {
  struct Case {
    const char* page;
    const char* start;
    std::optional<int> pictureHeight;
    const char* exit = "@_dop{exit}";
  };
  // The emboli pages raise the embolus gain for the demonstration and give
  // the menu's gain back when they are left.
  const Case cases[] = {
      {"d_pulsed.htm", "@_dop{initpw}", 256},
      {"d_angle.htm", "@_dop{initin}", 256},
      {"d_profiles.htm", "@_dop{initvp}", 128},
      {"d_alias.htm", "@_dop{initny_nyqu}", std::nullopt},
      {"d_turb.htm", "@_dop{initmu_turb}", std::nullopt},
      {"d_emboli.htm", "@_dop{initem_emba4}_ani1{initt1_*MCA40}", std::nullopt, "@_dop{exit_emba1}"},
      {"c7_hits.htm", "@_dop{initem_emba4}_ani1{initt1_*MCA40}", std::nullopt, "@_dop{exit_emba1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const ShippedPage* p = FindPage(c.page);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->directives.startCommand, std::optional<std::string>(c.start));
    EXPECT_EQ(p->directives.exitCommand, std::optional<std::string>(c.exit));
    EXPECT_EQ(p->directives.pictureHeight, c.pictureHeight);
    // Controls besides the start and the exit.
    EXPECT_GE(std::count_if(p->page.links.begin(), p->page.links.end(), IsCommand), 4);
  }
}

// [SECTION] Contents

TEST(CoursePages, ContentsListEveryChapterInOrderWithAllItsPages) {
  const fs::path folder = fs::temp_directory_path() / ("sonavi_course_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / kPageFolderName);
  for (const ShippedPage& p : Pages())
    fs::copy_file(PageFolder() / p.name, folder / kPageFolderName / p.name);

  std::map<int, std::vector<std::pair<Sequence, std::string>>> byChapter;
  // Headings in contents order: the ten chapters, and within chapter 1 the
  // heading over the help pages.
  std::vector<std::pair<Sequence, std::string>> headingOrder;
  int sequenced = 0;
  for (const ShippedPage& p : Pages()) {
    if (!p.sequence) continue;
    ++sequenced;
    if (p.heading) {
      headingOrder.push_back({*p.sequence, "xpchapt:" + std::to_string(p.sequence->chapter) + ";"});
      continue;
    }
    byChapter[p.sequence->chapter].push_back({*p.sequence, p.name});
  }
  std::stable_sort(headingOrder.begin(), headingOrder.end());
  std::vector<std::string> expectedChapters;
  for (const auto& [sequence, target] : headingOrder) expectedChapters.push_back(target);
  EXPECT_EQ(headingOrder.size(), 11u);
  std::set<Sequence> distinct;
  for (const ShippedPage& p : Pages()) {
    if (p.sequence) {
      EXPECT_TRUE(distinct.insert(*p.sequence).second) << p.name << ": a second page in one place";
    }
  }

  for (int chapter = 1; chapter <= 10; ++chapter) {
    SCOPED_TRACE("chapter " + std::to_string(chapter));
    const ContentsResult result = BuildContents(folder, chapter);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.entryCount, sequenced);
    ParsedPage contents;
    ASSERT_TRUE(ParsePage(folder / kContentsFileName, contents));
    EXPECT_EQ(contents.kind, PageKind::kIndex);
    EXPECT_LT(contents.links.size(), static_cast<std::size_t>(kMaxLinks));

    std::vector<std::string> chapters, pages;
    for (const std::string& link : contents.links) {
      if (link.starts_with("xpchapt:")) {
        chapters.push_back(link);
      } else {
        pages.push_back(link);
      }
    }
    EXPECT_EQ(chapters, expectedChapters);

    auto expected = byChapter[chapter];
    std::stable_sort(expected.begin(), expected.end());
    std::vector<std::string> expectedPages;
    for (const auto& [sequence, name] : expected) expectedPages.push_back(name);
    EXPECT_EQ(pages, expectedPages);
    // The expanded chapter's pages follow its heading.
    const auto heading =
        std::find(contents.links.begin(), contents.links.end(), "xpchapt:" + std::to_string(chapter) + ";");
    ASSERT_NE(heading, contents.links.end());
    if (!expectedPages.empty()) {
      EXPECT_EQ(*(heading + 1), expectedPages.front());
    }
  }
  fs::remove_all(folder);
}

// [SECTION] Command links

// What the dispatcher finds anywhere in a text, and so must appear only
// where a page means it.
constexpr std::array<std::string_view, 20> kDispatcherWords = {
    "close",   "_fft0",   "_fft1",  "_fft2",   "_cbf", "_int", "_wtch", "_dop", "_wallp", "_image",
    "_fftdir", "_fftpti", "_fftpi", "_fftvel", "_fft", "_wav", "_trd",  "_ani", "_hem",   "_ana"};

// A command as the pages write it: panel words with a show digit (or none
// for _dop) and an optional list in braces.
struct Segment {
  std::string word;   // "_hem", "_ani" ...
  char digit = '\0';  // the show digit; '\0' for _dop
  std::optional<std::string> list;
  std::size_t at = 0;
};

// The dispatcher's order of the panel words.
int DispatchRank(std::string_view word) {
  constexpr std::array<std::string_view, 9> kOrder = {"_fft", "_cbf", "_int", "_dop", "_wav",
                                                      "_trd", "_ani", "_hem", "_ana"};
  return static_cast<int>(std::find(kOrder.begin(), kOrder.end(), word) - kOrder.begin());
}

// Splits a command into segments; problems go to errors.
std::vector<Segment> SplitCommand(std::string_view text, std::vector<std::string>& errors) {
  std::vector<Segment> segments;
  constexpr std::array<std::string_view, 9> kWords = {"_dop", "_hem", "_fft", "_ani", "_ana",
                                                      "_trd", "_wav", "_int", "_cbf"};
  std::size_t i = 0;
  while (i < text.size()) {
    const auto word = std::find_if(kWords.begin(), kWords.end(),
                                   [&](std::string_view w) { return text.substr(i).starts_with(w); });
    if (word == kWords.end()) {
      errors.push_back("unknown text at " + std::to_string(i) + ": " + std::string(text.substr(i)));
      return segments;
    }
    Segment s;
    s.word = std::string(*word);
    s.at = i;
    i += word->size();
    if (s.word != "_dop") {
      if (i >= text.size() || (text[i] != '0' && text[i] != '1' && !(s.word == "_fft" && text[i] == '2'))) {
        errors.push_back(s.word + " without a show digit");
        return segments;
      }
      s.digit = text[i++];
    }
    if (i < text.size() && text[i] == '{') {
      const std::size_t end = text.find('}', i);
      if (end == std::string_view::npos) {
        errors.push_back(s.word + ": a list without its closing brace");
        return segments;
      }
      s.list = std::string(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (s.word == "_dop" || s.word == "_hem") {
      errors.push_back(s.word + " without a list does nothing");
    } else if (s.word == "_fft" && i < text.size()) {
      // The instrument would read the rest of the command as its list.
      errors.push_back("_fft without a list must end the command");
    }
    segments.push_back(std::move(s));
  }
  // Each panel word acts once, at its first occurrence; any other occurrence
  // of a dispatcher word sits inside a list and would act unasked.
  std::set<std::string> seen;
  for (const Segment& s : segments) {
    if (!seen.insert(s.word).second) errors.push_back(s.word + " twice: only the first acts");
  }
  for (std::string_view w : kDispatcherWords) {
    for (std::size_t at = text.find(w); at != std::string_view::npos; at = text.find(w, at + 1)) {
      const bool segmentStart = std::any_of(segments.begin(), segments.end(), [&](const Segment& s) {
        return s.at == at && text.substr(at).starts_with(w);
      });
      if (!segmentStart) errors.push_back("'" + std::string(w) + "' inside a list");
    }
  }
  for (const Segment& s : segments) {
    if (s.word != "_ani" && s.list && s.list->find("view") != std::string::npos) {
      errors.push_back("'view' outside the 3D window's list changes the flow direction");
    }
  }
  return segments;
}

std::vector<std::string> ListTokens(std::string_view list) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find('_', start), list.size());
    tokens.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

// The trend and waveform monitors' words with their accepted values.
bool MonitorTokenAccepted(std::string_view token) {
  const base::Token t = base::Tokenise(0, token);
  const std::string_view w = t.keyword;
  const int n = t.value;
  auto has = [&](std::string_view word) { return w.find(word) != std::string_view::npos; };
  for (std::string_view selector : {"pCO", "EtCO", "ABP", "MAP", "CVR", "ICP", "CPO", "HR", "(off)"}) {
    if (has(selector)) return n >= 2 && n <= 4;
  }
  if (has("scale")) return n >= 51 && n <= 499;
  if (has("zero")) return n >= -99 && n <= 199;
  if (has("sweep")) return n >= 10 && n <= 400;
  if (has("setctrl") || has("freeze")) return true;
  if (has("cpre")) return n >= -49 && n <= 79;
  if (has("read")) return n >= 0 && n <= 4;
  if (has("day")) return n >= 0 && n <= 31;
  if (has("chan")) return n >= 1 && n <= 4;
  if (has("delay")) return n >= 0 && n <= 10;
  if (has("reset")) return n >= 0 && n <= 100;
  return false;
}

// The 3D window's words other than targets, with their accepted values.
bool WindowTokenAccepted(std::string_view token) {
  const base::Token t = base::Tokenise(0, token);
  const std::string_view w = t.keyword;
  const int n = t.value;
  if (w == "initt") return n == 1;
  if (w == "view") return n >= 1 && n <= 4;
  if (w == "side") return n == 0 || n == 1;
  if (w == "wtemp") return n >= -100 && n <= 50;
  if (w == "threed") return true;
  return false;
}

// A fresh simulation with recording panels and the real 3D window state.
struct CommandBench {
  CommandBench() : insonation(true), context(1920, 1080) {
    context.model->InitializeModel();
    context.panels = fakes.All();
    context.panels.insonation = &insonation;
    insonation.Create();
    insonation.InitializeOnce();
  }

  struct Fingerprint {
    int prf, depth, zero, direction, sweep, frequency, gain, clip, style, turbulence, aliasing;
    bool sound;
    auto operator<=>(const Fingerprint&) const = default;
  };
  Fingerprint Take() const {
    const auto& i = context.instrument.settings;
    return {i.prf,
            i.depth,
            i.zeroOffset,
            i.direction,
            i.sweep,
            context.instrument.requestedTransmitFrequency,
            context.embolusGain,
            context.embolusClip,
            context.instrument.style,
            context.model->turbulenceDemoMode,
            context.model->aliasingDemoMode,
            context.instrument.sound};
  }
  std::size_t LogSize() const { return fakes.log.entries.size(); }
  // Calls of the anatomy display that only its list words make.
  std::size_t AnatomyActs() const {
    constexpr std::array<std::string_view, 5> kActs = {"anatomy.CompressCarotid", "anatomy.SetProbePosition",
                                                       "anatomy.HighlightSegment", "anatomy.ResetSelections",
                                                       "anatomy.HidePathologyPictures"};
    return static_cast<std::size_t>(
        std::count_if(fakes.log.entries.begin(), fakes.log.entries.end(), [&](const std::string& e) {
          return std::any_of(kActs.begin(), kActs.end(),
                             [&](std::string_view a) { return e.starts_with(a); });
        }));
  }

  // Runs one command word by word in the dispatcher's order; returns what
  // was not taken.
  std::vector<std::string> Run(std::string_view command) {
    std::vector<std::string> errors;
    if (!command.starts_with('@')) return {"not a command link"};
    std::vector<Segment> segments = SplitCommand(command.substr(1), errors);
    std::stable_sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
      return DispatchRank(a.word) < DispatchRank(b.word);
    });
    for (const Segment& s : segments) {
      const std::string head = s.word + (s.digit ? std::string(1, s.digit) : std::string());
      if (!s.list || s.list->empty()) {
        if (s.word == "_dop" || s.word == "_hem") errors.push_back(head + ": an empty list");
        sim::ExecuteCommand(context, head);
        continue;
      }
      for (const std::string& token : ListTokens(*s.list)) {
        const std::string what = head + "{" + token + "}";
        if (!TokenHasEffect(s, head, token)) errors.push_back(what + " has no effect");
      }
    }
    return errors;
  }

  bool TokenHasEffect(const Segment& s, const std::string& head, const std::string& token) {
    const std::string one = head + "{" + token + "}";
    if (s.word == "_hem") {
      return sim::ExecuteHemCommands(token, *context.model, &context) == 1;
    }
    if (s.word == "_trd" || s.word == "_wav") {
      sim::ExecuteCommand(context, one);
      return MonitorTokenAccepted(token);
    }
    if (s.word == "_ani") {
      if (token.starts_with('*')) {
        // A target the current approach's vessel set names.
        const anatomy::InsonationState& state = insonation.window.State();
        const int value = base::Tokenise(0, token).value;
        bool known = value >= 0 && value <= 100;
        bool named = false;
        for (int v = 0; v < state.vessels.count && !named; ++v) {
          const std::string_view name = anatomy::VesselName(state.vessels, v, value);
          named = !name.empty() && std::string_view(token).find(name) != std::string_view::npos;
        }
        sim::ExecuteCommand(context, one);
        return known && named;
      }
      sim::ExecuteCommand(context, one);
      return WindowTokenAccepted(token);
    }
    if (s.word == "_ana") {
      sim::ExecuteCommand(context, head);  // the show digit on its own
      const std::size_t before = AnatomyActs();
      sim::ExecuteCommand(context, one);
      return AnatomyActs() > before;
    }
    // _dop and _fft: something in the program or its panels changed.
    const Fingerprint before = Take();
    const std::size_t logBefore = LogSize();
    sim::ExecuteCommand(context, one);
    if (s.word == "_dop" && LogSize() > logBefore) return true;
    return Take() != before;
  }

  sim::testing::FakePanels fakes;
  anatomy::HeadlessInsonationWindow insonation;
  sim::CSimContext context;
};

TEST(CoursePages, EveryCommandLinkIsTakenWordForWord) {
  int commands = 0;
  for (const ShippedPage& p : Pages()) {
    // A page is read from its start command on; its other links follow in
    // page order, as a reader clicks them.
    CommandBench bench;
    for (const std::string& link : p.page.links) {
      if (!IsCommand(link)) continue;
      ++commands;
      for (const std::string& error : bench.Run(link))
        ADD_FAILURE() << p.name << ": " << link << ": " << error;
    }
  }
  EXPECT_GT(commands, 200);
}

// The checker itself must see the faults it is there for.
TEST(CoursePages, TheCommandCheckerFindsWordsWithoutEffect) {
  struct Case {
    std::string_view command;
    bool clean;
  };
  const Case cases[] = {
      {"@_dop{initny}_hem1{reset_sahml30}_ani1{initt1_*MCA40}_fft1{scale14}", true},
      {"@_hem1{sahml300}", false},             // out of range
      {"@_hem1{spasm30}", false},              // no such word
      {"@_fft1{scale20}", false},              // out of range
      {"@_fft1{depth47}", false},              // the depth it already has
      {"@_ani1{initt1_*VAAL30}", false},       // not seen from the temporal window
      {"@_ani1{view2_*BASA40}", true},         //
      {"@_dop{angle40}", false},               // only while the angle demonstration runs
      {"@_dop{initin_angle40}", true},         //
      {"@_trd1{read9}", false},                //
      {"@_hem1{reset}_hem1{cadl100}", false},  // the second list never runs
      {"@_hem1{reset_ana1}", false},           // "_ana" shows the anatomy display
      {"@_fft1_dop{zero-40}", false},          // the instrument reads the rest
      {"@_hem1{reset}extra", false},           //
      {"@_ana1{ccal0}", true},                 //
      {"@_ana1{probe9}", false},               //
  };
  for (const Case& c : cases) {
    CommandBench bench;
    EXPECT_EQ(bench.Run(c.command).empty(), c.clean) << c.command;
  }
}

}  // namespace
}  // namespace sonavi::textbook
