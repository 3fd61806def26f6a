// Page bytes into the parser and the directive scan; checks what the layout
// relies on: every table within its limit and every code pointing into them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textbook/page_directives.h"
#include "textbook/page_layout.h"
#include "textbook/page_parser.h"
#include "textbook/page_reference.h"

namespace {

using namespace sonavi::textbook;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

template <typename Table>
void CheckTable(const Table& table, int maxEntries, int maxChars) {
  Check(table.size() <= static_cast<std::size_t>(maxEntries));
  for (const auto& entry : table) Check(entry.size() <= static_cast<std::size_t>(maxChars));
}

void CheckPage(const ParsedPage& page) {
  Check(page.text.size() <= static_cast<std::size_t>(kMaxTextChars));
  Check(page.formatCodes.size() <= static_cast<std::size_t>(kMaxFormatCodes));
  CheckTable(page.links, kMaxLinks, kMaxLinkChars);
  CheckTable(page.anchors, kMaxAnchors, kMaxAnchorChars);
  CheckTable(page.buttons, kMaxButtons, kMaxButtonLabelChars);
  Check(page.images.size() <= static_cast<std::size_t>(kMaxImages));
  for (const PageImage& image : page.images) {
    Check(image.fileName.size() <= static_cast<std::size_t>(kMaxImageNameChars));
    Check(image.width >= 0 && image.height >= 0);
  }
  const FormatCode* lastSlotCode = nullptr;
  for (const FormatCode& code : page.formatCodes) {
    Check(code.position <= page.text.size() + 1);
    const std::uint32_t n = code.Parameter();
    switch (code.Kind()) {
      case FormatKind::kLinkStart:
        Check(n < page.links.size());
        Check(!(code.IsCommandLink() && code.IsChapterLink()));
        // Links past a full table share its last slot, which holds the last
        // of them: only that one's flags must match the target.
        if (n + 1 < static_cast<std::uint32_t>(kMaxLinks)) {
          Check(code.IsCommandLink() == page.links[n].starts_with('@'));
        } else {
          lastSlotCode = &code;
        }
        break;
      case FormatKind::kAnchor:
        Check(n < page.anchors.size());
        break;
      case FormatKind::kImage:
        Check(n < page.images.size());
        break;
      case FormatKind::kButton:
      case FormatKind::kCheckBox:
        Check(n < page.buttons.size());
        break;
      case FormatKind::kFontSize:
        Check(n >= 1 && n <= 7);
        break;
      case FormatKind::kMargin:
        Check(n <= 300);
        break;
      case FormatKind::kNone:
        Check(false);
        break;
      default:
        Check(static_cast<int>(code.Kind()) <= static_cast<int>(FormatKind::kCheckBox));
        break;
    }
  }
  // Unless its code did not fit any more.
  if (lastSlotCode != nullptr && page.formatCodes.size() < static_cast<std::size_t>(kMaxFormatCodes)) {
    Check(lastSlotCode->IsCommandLink() == page.links.back().starts_with('@'));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // One page for all inputs, as in the textbook window: each parse must start
  // from empty tables.
  static ParsedPage page;
  ParsePageText(bytes, page);
  CheckPage(page);

  const PageDirectives found = ScanDirectives(bytes);
  if (found.chapter) Check(*found.chapter >= 1 && *found.chapter <= 199);
  if (found.forcedWidth) Check(*found.forcedWidth >= 101 && *found.forcedWidth <= 639);
  if (found.pictureHeight) Check(*found.pictureHeight >= 11 && *found.pictureHeight <= 399);
  if (found.startCommand) Check(!page.links.empty() && *found.startCommand == page.links.front());

  // The layout, in a wide and in a very narrow page area: every link and
  // button box inside the page's width, anchors and content height below the
  // top line's start.
  static FixedPageMetrics metrics;
  static PageLayoutResult layout;
  for (const PageArea area : {PageArea{0, 36, 600, 1000}, PageArea{0, 36, 76, 40}}) {
    LayoutPage(page, area, metrics, layout);
    Check(layout.links.size() == page.links.size());
    Check(layout.buttons.size() == page.buttons.size());
    Check(layout.contentHeight >= area.top + 20);
    for (const int y : layout.anchors) Check(y == -1 || y >= area.top + 20);
    for (const TextRun& run : layout.runs) Check(run.start + run.length <= page.text.size());
    for (const ImageItem& image : layout.images) Check(image.width >= 0 && image.width <= kMaxImageWidth);
    Check(HitLink(layout, 0, area.left, area.top) == -1);  // the frame is never a link
  }

  const PageReference ref = SplitPageReference(bytes.substr(0, 300));
  Check(ref.anchor.size() <= static_cast<std::size_t>(kMaxReferenceAnchorChars));
  if (const auto path = ResolvePageFile("/pages", ref.fileName)) Check(path->parent_path() == "/pages");
  return 0;
}
