// The textbook over the pages we ship: building the contents page from the
// whole page folder, and parsing the longest page, each beside a baseline in
// the same run (reading the same bytes without interpreting them). Run from
// the release build:
//   build/release/bench/sonavi_bench --benchmark_filter='Course'

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "textbook/contents_builder.h"
#include "textbook/page_parser.h"
#include "textbook/parsed_page.h"

namespace {

namespace fs = std::filesystem;
namespace tb = sonavi::textbook;

fs::path ShippedPages() {
  return fs::path(SONAVI_SOURCE_DIR) / "data" / "Html";
}

// A program folder holding a copy of the shipped pages, made once.
const fs::path& ProgramFolder() {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / ("sonavi_course_bench_" + std::to_string(::getpid()));
    fs::remove_all(f);
    fs::create_directories(f / tb::kPageFolderName);
    for (const auto& entry : fs::directory_iterator(ShippedPages())) {
      if (entry.path().extension() == ".htm")
        fs::copy_file(entry.path(), f / tb::kPageFolderName / entry.path().filename());
    }
    std::atexit([] {
      fs::remove_all(fs::temp_directory_path() / ("sonavi_course_bench_" + std::to_string(::getpid())));
    });
    return f;
  }();
  return folder;
}

std::string LongestPage() {
  std::string longest;
  for (const auto& entry : fs::directory_iterator(ShippedPages())) {
    if (entry.path().extension() != ".htm") continue;
    std::string bytes;
    if (tb::ReadPageFile(entry.path(), bytes) && bytes.size() > longest.size()) longest = std::move(bytes);
  }
  return longest;
}

void BM_CourseBuildContents(benchmark::State& state) {
  const fs::path& folder = ProgramFolder();
  int entries = 0;
  for (auto _ : state) {
    entries = tb::BuildContents(folder, 3).entryCount;
    benchmark::DoNotOptimize(entries);
  }
  state.counters["pages"] = entries;
}
BENCHMARK(BM_CourseBuildContents)->Unit(benchmark::kMicrosecond);

// Baseline: list the folder and read the first 2048 bytes of every page.
void BM_CourseReadPageHeads(benchmark::State& state) {
  const fs::path folder = ProgramFolder() / tb::kPageFolderName;
  std::string head(tb::kContentsHeadBytes, '\0');
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::size_t bytes = 0;
    for (const std::string& name : names) {
      std::ifstream in(folder / name, std::ios::binary);
      in.read(head.data(), tb::kContentsHeadBytes);
      bytes += static_cast<std::size_t>(in.gcount());
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_CourseReadPageHeads)->Unit(benchmark::kMicrosecond);

void BM_CourseParseLongestPage(benchmark::State& state) {
  const std::string bytes = LongestPage();
  tb::ParsedPage page;
  for (auto _ : state) {
    tb::ParsePageText(bytes, page);
    benchmark::DoNotOptimize(page.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_CourseParseLongestPage)->Unit(benchmark::kMicrosecond);

// Baseline: one pass over the same bytes that only counts the tags.
void BM_CourseScanLongestPage(benchmark::State& state) {
  const std::string bytes = LongestPage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::count(bytes.begin(), bytes.end(), '<'));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CourseScanLongestPage)->Unit(benchmark::kMicrosecond);

}  // namespace
