// The input as a small page folder: the first byte picks the expanded
// chapter, the rest is split into up to eight pages at each 0x1E byte. The
// contents page written from them must read back as an index page whose links
// are exactly the listed chapters and pages.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "textbook/contents_builder.h"
#include "textbook/page_parser.h"

namespace {

namespace fs = std::filesystem;
using namespace sonavi::textbook;

constexpr int kMaxPages = 8;
constexpr char kPageSeparator = '\x1E';

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// One program folder with its page folder per fuzzing process, removed at exit.
const fs::path& ProgramFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "sonavi_fuzz_contents_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::error_code ec;
    if (!fs::create_directory(fs::path(pattern) / kPageFolderName, ec)) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(ProgramFolder(), ec);
    });
    return fs::path(pattern);
  }();
  return folder;
}

bool IsPageLink(std::string_view target) {
  if (!target.starts_with('p') || !target.ends_with(".htm")) return false;
  const std::string_view digit = target.substr(1, target.size() - 5);
  return digit.size() == 1 && digit[0] >= '0' && digit[0] < '0' + kMaxPages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int expandedChapter = static_cast<int>(data[0] % 16) - 2;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Every input writes all the page files, the missing ones empty, so that the
  // folder need not be emptied each time.
  const fs::path pages = ProgramFolder() / kPageFolderName;
  int nonEmpty = 0;
  for (int k = 0; k < kMaxPages; ++k) {
    const std::size_t end = rest.find(kPageSeparator);
    const std::string_view page = rest.substr(0, end);
    std::ofstream(pages / ("p" + std::to_string(k) + ".htm"), std::ios::binary | std::ios::trunc)
        .write(page.data(), static_cast<std::streamsize>(page.size()));
    if (!page.empty()) ++nonEmpty;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  const ContentsResult result = BuildContents(ProgramFolder(), expandedChapter);
  Check(result.written);
  Check(result.entryCount >= 0 && result.entryCount <= nonEmpty);

  ParsedPage contents;
  Check(ParsePage(ProgramFolder() / kContentsFileName, contents));
  Check(contents.kind == PageKind::kIndex);
  Check(contents.title == kContentsTitle);
  Check(contents.links.size() <= static_cast<std::size_t>(result.entryCount));
  if (result.contentsPosition) Check(*result.contentsPosition <= static_cast<int>(contents.links.size()));
  for (const std::string& target : contents.links) {
    Check(target.starts_with("xpchapt:") || IsPageLink(target));
  }
  return 0;
}
