/*
 * Holds the state behind the textbook window and turns input into page loads, scrolling and queued
 * commands. LoadPage is the centre: it reads a page, applies its directives, parses it, lays it
 * out, draws it and queues its commands. OpenPage adds a history entry on top of that, while Back
 * and Contents load without adding one. Drawing, windows, settings and sounds go through the host.
 * TakePendingCommand has to be called regularly, since it hands out commands and also counts down
 * the delay that holds back repaints while scrolling.
 */
#include "textbook/textbook_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <system_error>

#include "textbook/contents_builder.h"
#include "textbook/markup_text.h"
#include "textbook/page_directives.h"
#include "textbook/page_parser.h"
#include "textbook/page_reference.h"

namespace sonavi::textbook {

namespace fs = std::filesystem;

namespace {

constexpr int kMinFontPercent = 50, kMaxFontPercent = 200, kFontStep = 5;
constexpr int kLineStep = 8;
constexpr int kMinPageStep = 8;
// Counted in calls of TakePendingCommand, not in time.
constexpr int kRepaintDelaySteps = 4;
constexpr int kMinForcedWidth = 64;
// A page can scroll this far past its end, and a page step keeps this much of the old view in
// sight.
constexpr int kScrollMargin = 100;
constexpr int kFrameWidth = 6, kFrameHeight = 28;
constexpr int kScreenTopMargin = 32, kScreenHeightMargin = 20;
constexpr int kWidthKeyExtra = 6;  // written width = client + this: the outer width again
constexpr int kMaxExpandedChapter = 199;
constexpr std::string_view kChapterTarget = "xpchapt:";
constexpr std::string_view kHttpCaption = " Internet Connection Wizard";
constexpr std::string_view kHttpText =
    " Direct Connection to Internet not Yet Implemented \r\n Please use your normal browser and connection.";

// Folds only A to Z; other bytes must match exactly. "C_Willis.HTM" equals "c_willis.htm".
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

// A file by plain name in folder: the exact name first, else the one file of
// the folder equal to it ignoring ASCII case. The canonical path must lie in
// the folder (a symbolic link out of it is refused) and be a regular file.
std::optional<fs::path> FindInFolder(const fs::path& folder, std::string_view fileName) {
  std::optional<fs::path> file = ResolvePageFile(folder, fileName);
  if (!file) return std::nullopt;
  std::error_code ec;
  if (!fs::exists(*file, ec)) {
    file.reset();
    // The folder is read in no particular order, so of several names that differ only in case the
    // first one met is taken. A read error ends the search like a missing file.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (EqualIgnoringAsciiCase(it->path().filename().string(), fileName)) {
        file = it->path();
        break;
      }
    }
    if (!file) return std::nullopt;
  }
  const fs::path canonicalFolder = fs::weakly_canonical(folder, ec);
  if (ec) return std::nullopt;
  const fs::path canonicalFile = fs::canonical(*file, ec);
  // Comparing the parents after links are resolved also refuses files in subfolders.
  if (ec || canonicalFile.parent_path() != canonicalFolder) return std::nullopt;
  if (!fs::is_regular_file(canonicalFile, ec)) return std::nullopt;
  return canonicalFile;
}

std::string Truncated(std::string_view text, int maxChars) {
  return std::string(text.substr(0, static_cast<std::size_t>(maxChars)));
}

}  // namespace

std::string_view FontFaceName(int face) {
  switch (face) {
    case 1:
      return "Arial";
    case 2:
      return "MS Sans Serif";
    case 3:
      return "Times";
    default:
      return "Georgia";
  }
}

// The derived paths are built from the member, as the parameter has been moved from. Geometry
// gives area_ a value before the window has been placed.
TextbookState::TextbookState(TextbookHost& host, fs::path programFolder)
    : host_(host),
      programFolder_(std::move(programFolder)),
      pageFolder_(programFolder_ / kPageFolderName),
      contentsFile_(programFolder_ / kContentsFileName) {
  Geometry();
}

// ---- start

void TextbookState::Start() {
  // Stays in force if the stored face is outside 1 to 4, since SetFace is then not called.
  fontFace_ = 4;
  int scroll = -1;
  // Settings are preset before they are read, and the preset stands unless ReadInt writes another
  // value. Only a stored 1 turns immediate scrolling on.
  host_.ReadInt(kScrollKey, scroll);
  immediateScroll_ = scroll == 1;
  int percent = 100;
  host_.ReadInt(kFontSizeKey, percent);
  fontPercent_ = std::clamp(percent, kMinFontPercent, kMaxFontPercent);
  SetFonts();
  int sound = 1;
  host_.ReadInt(kSoundKey, sound);
  soundOn_ = sound != 0;
  int chapter = 1;
  host_.ReadInt(kExpandedChapterKey, chapter);
  expandedChapter_ = chapter >= 1 && chapter <= kMaxExpandedChapter ? chapter : 1;
  contentsPosition_ = 1;
  int face = 1;
  host_.ReadInt(kFontTypeKey, face);
  if (face >= 1 && face <= 4) SetFace(face);
  BuildContents();
  // A probe shows nothing; it only lines contentsPosition_ up with the last page read, if there is
  // one. BuildContents comes first so that the probe reads the contents for the chapter just
  // restored.
  LoadPage(kContentsFileName, LoadMode::kProbe, 0);
}

// ---- geometry

void TextbookState::Geometry() {
  area_.left = 0;
  area_.top = pictureHeight_ + kToolbarHeight;
  area_.right = clientWidth_ - 19;
  area_.bottom = clientHeight_ - 6;
}

void TextbookState::Relayout() {
  if (!hasPage_) {
    // The empty layout still carries the area, which the hit tests read.
    layout_.Clear();
    layout_.area = area_;
  } else {
    textbook::LayoutPage(page_, area_, host_.Metrics(), layout_);
  }
  needsScroll_ = area_.Height() < layout_.contentHeight;
  scroll_ = std::clamp(scroll_, 0, MaxScroll());
}

// drawnScroll_ is the position on the screen. scroll_ can run ahead of it while a repaint is held
// back, so the mouse tests use drawnScroll_.
void TextbookState::Draw() {
  drawnScroll_ = scroll_;
  host_.Repaint();
}

void TextbookState::RelayoutWindow() {
  Geometry();
  Relayout();
  Draw();
}

// With an area 400 high and a content height of 900 this gives 600. It can be above 0 even for a
// page that fits, so ScrollLine, ScrollPageStep and ScrollThumb test needsScroll_ first.
int TextbookState::MaxScroll() const {
  return std::max(0, layout_.contentHeight - area_.Height() + kScrollMargin);
}

int TextbookState::ScrollBarMaximum() const {
  return needsScroll_ ? layout_.contentHeight + kScrollMargin : std::max(0, area_.Height());
}

void TextbookState::Resize(int clientWidth, int clientHeight) {
  clientWidth_ = std::max(0, clientWidth);
  clientHeight_ = std::max(0, clientHeight);
  // Until the window has been placed, only the size is stored; nothing is laid out or written.
  if (!placed_) return;
  RelayoutWindow();
  // Written as the outer width the window is given back at the next start;
  // a page's forced width is not the reader's choice and is not kept.
  if (forcedWidth_ == 0) host_.WriteInt(kWidthKey, clientWidth_ + kWidthKeyExtra);
}

void TextbookState::PlaceTextbook() {
  width_ = std::min(width_, kMaxTextbookWidth);
  height_ = host_.ScreenHeight() - kScreenTopMargin;
  left_ = host_.ScreenWidth() - width_;
  top_ = 0;
  placed_ = true;
  host_.MoveWindow(left_, top_, width_, height_);
  // An outer width of 400 gives a client width of 394, and Resize writes 394 + 6 = 400 back to the
  // settings.
  Resize(width_ - kFrameWidth, height_ - kFrameHeight);
}

// A width or height of 0 or less keeps the current one. The left edge is recomputed so that the
// window stays against the right side of the screen. Returns the width before the change.
int TextbookState::SetTextbookWidth(int width, int height) {
  const int previous = width_;
  if (width > 0) width_ = std::min(width, kMaxTextbookWidth);
  if (height > 0) height_ = std::min(height, host_.ScreenHeight() - kScreenHeightMargin);
  left_ = host_.ScreenWidth() - width_;
  // Set before Resize, which otherwise would store the size without laying out.
  placed_ = true;
  host_.MoveWindow(left_, top_, width_, height_);
  Resize(width_ - kFrameWidth, height_ - kFrameHeight);
  return previous;
}

// ---- contents

int TextbookState::BuildContents() {
  if (contentsFile_.empty()) return 0;
  const ContentsResult result = textbook::BuildContents(pageFolder_, contentsFile_, expandedChapter_);
  if (result.contentsPosition) {
    contentsPosition_ = *result.contentsPosition;
    host_.WriteInt(kExpandedChapterKey, expandedChapter_);
  }
  return result.entryCount;
}

void TextbookState::ExpandChapter(int chapter) {
  expandedChapter_ = chapter;
  BuildContents();
}

// ---- loading

std::optional<fs::path> TextbookState::PageFile(std::string_view fileName) const {
  return FindInFolder(pageFolder_, fileName);
}

// The shown page's exit command moves here when the page is left, and clearing it keeps it from
// being queued twice. Commands of 3 characters or fewer stay where they are.
void TextbookState::MoveExitToWaiting() {
  if (exitCommand_.size() > 3) {
    exitWaiting_ = exitCommand_;
    exitCommand_.clear();
  }
}

// Probe mode answers questions about a page's links without showing it. Normal mode replaces the
// shown page. A failed normal load returns false with the old page still shown, though its
// animation has been stopped.
bool TextbookState::LoadPage(std::string_view name, LoadMode mode, int probe) {
  const bool contents = name.find(kContentsFileName) != std::string_view::npos;
  const PageReference ref = SplitPageReference(name);
  std::optional<fs::path> file;
  if (contents) {
    // Only the program folder's own contents page.
    file = ref.fileName == kContentsFileName && !contentsFile_.empty()
               ? std::optional<fs::path>(contentsFile_)
               : std::nullopt;
  } else {
    file = PageFile(ref.fileName);
  }

  if (mode == LoadMode::kProbe) {
    // Probes serve Next only: they read into a scratch page and leave the
    // shown page, its marks and its directives alone.
    std::string raw;
    if (!file || !ReadPageFile(*file, raw) || raw.empty()) return false;
    ParsePageText(raw, scratch_);
    // Probe 0 looks up the last page read in the links and stores its place; a match at index 6
    // gives position 7. With several matches the last one wins, and without a match the position
    // stays.
    if (probe == 0) {
      if (contents && lastPageName_.size() > 4) {
        for (std::size_t k = 0; k < scratch_.links.size(); ++k) {
          if (Contains(scratch_.links[k], lastPageName_)) contentsPosition_ = static_cast<int>(k) + 1;
        }
      }
    } else if (probe >= 1 && static_cast<std::size_t>(probe) <= scratch_.links.size()) {
      nextBuffer_ = Truncated(scratch_.links[static_cast<std::size_t>(probe - 1)], kMaxNextBufferChars);
    } else {
      return false;
    }
    return true;
  }

  StopAnimation();
  if (!file || !ReadPageFile(*file, raw_) || raw_.empty()) return false;

  isContents_ = contents;
  pictureFlag_ = false;
  // Runs before the layout because the directives can change the width and the picture height. A
  // width change lays out and draws at once, and page_ still holds the previous page at that
  // point.
  ApplyDirectives(raw_);
  // These refer to the old page's links and buttons and would point at unrelated ones in the new
  // tables.
  currentLink_ = -1;
  hoveredLink_ = -1;
  pressedButton_ = -1;
  ticked_ = {};
  // Has to come before exitCommand_ is overwritten with the new page's command below.
  MoveExitToWaiting();
  // The contents page does not count as the last page, so Next can go on from the page read before
  // it.
  if (!contents) lastPageName_ = std::string(name);
  scroll_ = 0;
  ParsePageText(raw_, page_);
  hasPage_ = true;
  const PageDirectives directives = ScanDirectives(raw_);
  exitCommand_ =
      directives.exitCommand ? Truncated(*directives.exitCommand, kMaxExitCommandChars) : std::string();
  caption_ = page_.title.empty() ? std::string(kDefaultCaption) : page_.title;
  host_.SetCaption(caption_);
  Geometry();
  Relayout();
  // The contents page returns to where it was last scrolled; other pages start at the top.
  if (contents) scroll_ = std::clamp(contentsScroll_, 0, MaxScroll());
  if (!ref.anchor.empty() && needsScroll_) FindAnchor(ref.anchor);
  Draw();
  // The queue hands out its newest entry first, so the previous page's exit command, pushed
  // second, is taken before the new page's start command.
  if (directives.startCommand) PushCommand(*directives.startCommand);
  if (!exitWaiting_.empty()) {
    PushCommand(exitWaiting_);
    exitWaiting_.clear();
  }
  return true;
}

// forcedWidth_ holds the width to go back to, not the forced one. If the reader has 500 and a page
// forces 600, it is 500 until a page without the directive restores it. The picture area likewise
// closes on a page that does not ask for one.
void TextbookState::ApplyDirectives(std::string_view raw) {
  const PageDirectives d = ScanDirectives(raw);
  if (d.chapter && *d.chapter != expandedChapter_) ExpandChapter(*d.chapter);
  if (d.forcedWidth) {
    // The reader's width is the one to return to, not an earlier page's; it
    // is set before the resize so that the forced width is not kept.
    if (forcedWidth_ == 0) forcedWidth_ = width_;
    SetTextbookWidth(*d.forcedWidth, height_);
  } else if (forcedWidth_ > kMinForcedWidth) {
    const int restore = forcedWidth_;
    // Cleared before the resize so that Resize writes the restored width to the settings again.
    forcedWidth_ = 0;
    SetTextbookWidth(restore, height_);
  } else {
    forcedWidth_ = 0;
  }
  if (d.pictureHeight) {
    if (*d.pictureHeight != pictureHeight_) {
      pictureHeight_ = *d.pictureHeight;
      Geometry();
    }
  } else if (pictureHeight_ > 0) {
    pictureHeight_ = 0;
    Geometry();
  }
}

// Works on the current layout, so Relayout must have run for the shown page. Returns false, with
// nothing moved, when the page needs no scrolling or the anchor is not found.
bool TextbookState::FindAnchor(std::string_view text) {
  if (!needsScroll_) return false;
  const std::optional<int> to = FindAnchorScroll(page_, layout_, text);
  if (!to) return false;
  scroll_ = std::clamp(*to, 0, MaxScroll());
  if (isContents_) contentsScroll_ = scroll_;
  Draw();
  return true;
}

// The old scroll position is taken first because LoadPage resets it. Opening from the middle of
// the history makes the new entry the top and drops those after it. A full history loses its
// oldest entry.
void TextbookState::OpenPage(std::string_view name) {
  const int rememberedScroll = scroll_;
  if (!LoadPage(name, LoadMode::kNormal)) return;
  int index = std::max(historyIndex_ + 1, 0);
  if (index >= kHistorySize) {
    std::move(history_.begin() + 1, history_.end(), history_.begin());
    index = kHistorySize - 1;
  }
  // Comes after the shift above, so index - 1 is the entry that was current before this page was
  // opened.
  if (index >= 1) history_[static_cast<std::size_t>(index - 1)].scroll = rememberedScroll;
  history_[static_cast<std::size_t>(index)] = {Truncated(name, kMaxHistoryNameChars), scroll_};
  historyIndex_ = index;
  historyTop_ = index;
}

// ---- buttons

void TextbookState::Click() {
  if (soundOn_) host_.PlaySoundFile(programFolder_ / kClickSound);
}

void TextbookState::Back() {
  Click();
  if (historyIndex_ < 0) return;
  int index = historyIndex_;
  // Contents adds no history entry, so from the contents page Back reloads the current entry
  // instead of stepping to the one before it.
  if (!isContents_) {
    if (index < 1) return;
    history_[static_cast<std::size_t>(index)].scroll = scroll_;
    --index;
  }
  const HistoryEntry entry = history_[static_cast<std::size_t>(index)];
  if (!LoadPage(entry.name, LoadMode::kNormal)) return;  // the index stays where it was
  historyIndex_ = index;
  // An entry scroll of 0 leaves the position LoadPage chose, for example at the name's anchor.
  if (entry.scroll != 0) {
    scroll_ = std::clamp(entry.scroll, 0, MaxScroll());
    if (isContents_) contentsScroll_ = scroll_;
    Draw();
  }
}

// Finds the last page's place in the contents, then tries the link after it: a page at position 3
// leads to links[3]. If that fails the position is put back, so pressing again at the end changes
// nothing.
void TextbookState::Next() {
  Click();
  LoadPage(kContentsFileName, LoadMode::kProbe, 0);
  ++contentsPosition_;
  if (!LoadPage(kContentsFileName, LoadMode::kProbe, contentsPosition_)) {
    // Past the last link: nothing to go on to.
    --contentsPosition_;
    return;
  }
  const std::string target = nextBuffer_;
  if (const auto at = target.find(kChapterTarget); at != std::string::npos) {
    // The heading names its chapter: consecutive chapters give + 1, gaps are
    // skipped.
    const int chapter = ReadNumber(target, at + kChapterTarget.size(), 100000);
    // Expanding can set contentsPosition_ to the builder's position. A later probe keeps that when
    // no link matches the last page, and Next then goes on from there.
    ExpandChapter(chapter >= 1 && chapter <= kMaxExpandedChapter ? chapter : expandedChapter_ + 1);
    OpenPage(kContentsFileName);
  } else if (target.size() > 4) {
    OpenPage(target);
  }
}

void TextbookState::Contents() {
  Click();
  LoadPage(kContentsFileName, LoadMode::kNormal);
}

void TextbookState::Help() {
  Click();
  OpenPage(kHelpPage);
}

void TextbookState::ExtraButton(int button) {
  if (button == 1) Back();
  if (button == 2) Next();
}

// ---- mouse

bool TextbookState::ButtonTicked(int button) const {
  return button >= 0 && button < kMaxButtons && ticked_[static_cast<std::size_t>(button)];
}

// Buttons are handled before links, and a press on a button inside a link does both. FollowLink
// comes last because it may load another page, after which layout_ describes that page.
void TextbookState::MouseDown(int x, int y) {
  const int button = HitButton(layout_, drawnScroll_, x, y);
  if (button >= 0) {
    pressedButton_ = button;
    if (layout_.buttons[static_cast<std::size_t>(button)].checkBox && button < kMaxButtons)
      ticked_[static_cast<std::size_t>(button)] = !ticked_[static_cast<std::size_t>(button)];
    host_.Repaint();
  }
  const int link = HitLink(layout_, drawnScroll_, x, y);
  if (link >= 0) FollowLink(link);
}

void TextbookState::MouseUp() {
  // Also covers a press that loaded a new page, which has already reset pressedButton_.
  if (pressedButton_ < 0) return;
  pressedButton_ = -1;
  host_.Repaint();
}

// A link takes precedence over a button, so a button inside a link shows the hand. The host is
// told only when the shape changes.
void TextbookState::MouseMove(int x, int y) {
  hoveredButton_ = HitButton(layout_, drawnScroll_, x, y);
  hoveredLink_ = HitLink(layout_, drawnScroll_, x, y);
  CursorShape shape = CursorShape::kArrow;
  if (hoveredLink_ >= 0) {
    shape = CursorShape::kHand;
  } else if (hoveredButton_ < 0 && y > area_.top && x < area_.right) {
    shape = CursorShape::kText;
  }
  if (shape != cursor_) {
    cursor_ = shape;
    host_.SetCursor(shape);
  }
}

void TextbookState::FollowLink(int link) {
  if (link < 0 || static_cast<std::size_t>(link) >= page_.links.size()) return;
  // A copy, because opening a page replaces page_.links while the target is still in use.
  const std::string target = page_.links[static_cast<std::size_t>(link)];
  if (isContents_) {
    if (const auto at = target.find(kChapterTarget); at != std::string::npos) {
      // The number ends at a semicolon if there is one: "xpchapt:12;x" leaves "12". On the
      // contents page such a link never reaches the tests below, even when its number is out of
      // range.
      const std::string_view number = std::string_view(target).substr(at + kChapterTarget.size(), 31);
      const int chapter = ReadNumber(number.substr(0, number.find(';')), 0, 100000);
      if (chapter >= 1 && chapter <= 98) {
        ExpandChapter(chapter);
        OpenPage(kContentsFileName);
      }
      return;
    }
  }
  currentLink_ = link;
  host_.Repaint();
  auto has = [&](std::string_view part) { return Contains(target, part); };
  // The order of these tests matters: commands and web addresses may also contain ".htm" and must
  // be caught before the page test.
  if (target.starts_with('#')) {
    const int before = scroll_;
    if (FindAnchor(std::string_view(target).substr(1))) {
      Click();
      if (historyIndex_ >= 0) {
        const std::string base =
            SplitPageReference(history_[static_cast<std::size_t>(historyIndex_)].name).fileName;
        // The entry being left gets the scroll position from before the jump, so that Back returns
        // to the link.
        history_[static_cast<std::size_t>(historyIndex_)].scroll = before;
        const int after = scroll_;
        // Recorded as a page opened at the anchor: the entry's own anchor
        // gives way to the new one.
        int index = historyIndex_ + 1;
        if (index >= kHistorySize) {
          std::move(history_.begin() + 1, history_.end(), history_.begin());
          index = kHistorySize - 1;
        }
        // SplitPageReference has removed the old anchor, so an entry "c_willis.htm#mca" and the
        // target "#top" give "c_willis.htm#top".
        history_[static_cast<std::size_t>(index)] = {Truncated(base + target, kMaxHistoryNameChars), after};
        historyIndex_ = historyTop_ = index;
      }
    }
  } else if (target.starts_with('@')) {
    Click();
    PushCommand(target);
  } else if (target.starts_with("http://") || target.starts_with("https://") ||
             target.starts_with("ftp://") || target.starts_with("mailto:")) {
    host_.ShowWarning(kHttpCaption, kHttpText);
  } else if (has(".htm")) {
    Click();
    OpenPage(target);
  } else if (has("explorefont+") || has("explorefont-")) {
    fontPercent_ = std::clamp(fontPercent_ + (has("explorefont+") ? kFontStep : -kFontStep), kMinFontPercent,
                              kMaxFontPercent);
    // The host needs the new font size before the layout measures words with it.
    SetFonts();
    RelayoutWindow();
    host_.WriteInt(kFontSizeKey, fontPercent_);
    Click();
  } else if (has("exploresound-") || has("exploresound+")) {
    // Changed before Click, so switching the sound off is silent and switching it on is heard.
    soundOn_ = has("exploresound+");
    host_.WriteInt(kSoundKey, soundOn_ ? 1 : 0);
    Click();
  } else if (has("scroll+") || has("scroll-")) {
    immediateScroll_ = has("scroll+");
    host_.WriteInt(kScrollKey, immediateScroll_ ? 1 : 0);
    Click();
  } else if (has("explorearial") || has("exploremsss") || has("exploretimes") || has("exploregeorgia")) {
    SetFace(has("explorearial") ? 1 : has("exploremsss") ? 2 : has("exploretimes") ? 3 : 4);
    RelayoutWindow();
    Click();
  } else {
    Click();
  }
}

void TextbookState::SetFonts() {
  host_.SetPageFonts(fontPercent_, fontFace_);
}

// Does not lay out the page again; a caller with a page on show must do so, as word widths depend
// on the face.
void TextbookState::SetFace(int face) {
  fontFace_ = face;
  SetFonts();
  host_.WriteInt(kFontTypeKey, face);
}

// ---- scrolling

void TextbookState::ScrollTo(int position, bool pageOrThumb) {
  scroll_ = std::clamp(position, 0, MaxScroll());
  if (isContents_) contentsScroll_ = scroll_;
  if (std::abs(scroll_ - drawnScroll_) <= 1) return;
  lastScrollPageOrThumb_ = pageOrThumb;
  if (immediateScroll_) {
    Draw();
  } else if (delay_ == 0) {
    Draw();
    delay_ = kRepaintDelaySteps;
  } else {
    repaintPending_ = true;
  }
}

void TextbookState::ScrollLine(int direction) {
  if (needsScroll_) ScrollTo(scroll_ + (direction < 0 ? -kLineStep : kLineStep), false);
}

void TextbookState::ScrollPageStep(int direction) {
  // Short windows still step forward, never backward.
  const int step = std::max(kMinPageStep, area_.Height() - kScrollMargin);
  if (needsScroll_) ScrollTo(scroll_ + (direction < 0 ? -step : step), true);
}

void TextbookState::ScrollThumb(int position) {
  if (needsScroll_) ScrollTo(position, true);
}

// Draws at once whatever the delay, and cancels a held-back repaint since this one already shows
// the newest position.
void TextbookState::ScrollPage(int delta) {
  scroll_ = std::clamp(scroll_ + delta, 0, MaxScroll());
  if (isContents_) contentsScroll_ = scroll_;
  repaintPending_ = false;
  Draw();
}

// Returns the newest command, or an empty string when nothing is queued. The countdown comes first
// so that a pending repaint is still drawn when the queue is empty.
std::string TextbookState::TakePendingCommand() {
  if (delay_ > 0) {
    --delay_;
    // A pending repaint is drawn whatever kind of scroll left it.
    if (delay_ == 0 && repaintPending_) {
      repaintPending_ = false;
      Draw();
    }
  }
  if (queueTop_ < 0) return {};
  std::string command = std::move(queue_[static_cast<std::size_t>(queueTop_)]);
  queue_[static_cast<std::size_t>(queueTop_)].clear();
  --queueTop_;
  return command;
}

// When the queue is full, the new command overwrites the newest one and the older ones stay.
void TextbookState::PushCommand(std::string_view command) {
  queueTop_ = std::min(queueTop_ + 1, kQueueSize - 1);
  queue_[static_cast<std::size_t>(queueTop_)] = std::string(command);
}

// "close" is pushed last and so is taken first, ahead of the page's exit command. The window is
// only hidden; the page and history remain.
void TextbookState::CloseBox() {
  MoveExitToWaiting();
  if (!exitWaiting_.empty()) {
    PushCommand(exitWaiting_);
    exitWaiting_.clear();
  }
  PushCommand("close");
  host_.ShowWindow(false);
}

// Keeps the current area, unlike RelayoutWindow, which computes it again.
void TextbookState::LayoutPage() {
  Relayout();
  Draw();
}

// ---- picture area, animation, sounds

void TextbookState::SetPictureHeight(int height) {
  height = std::clamp(height, 0, kMaxPictureHeight);
  if (height == pictureHeight_) return;
  pictureHeight_ = height;
  RelayoutWindow();
}

// Looks in the Images folder, not the page folder. pictureFlag_ is set only on success and is
// cleared when another page loads, so DrawAreaPicture does not put an earlier page's picture on a
// new one.
bool TextbookState::LoadAreaPicture(std::string_view name) {
  const std::optional<fs::path> file = FindInFolder(programFolder_ / "Images", name);
  if (!file || !host_.LoadAreaPicture(*file)) return false;
  pictureFlag_ = true;
  return true;
}

void TextbookState::DrawAreaPicture() {
  if (host_.HasAreaPicture() && pictureHeight_ > 0 && pictureFlag_)
    host_.CopyAreaPicture(0, 0, kMaxImageWidth, kMaxImageHeight);
}

void TextbookState::DrawAreaPicturePart(int x, int y, int width, int height) {
  if (host_.HasAreaPicture() && pictureHeight_ > 0 && width > 0 && height > 0)
    host_.CopyAreaPicture(x, y, width, height);
}

void TextbookState::ShowPicture(std::string_view name, int height) {
  if (height <= 0) return;
  LoadAreaPicture(name);
  // The height is set even if the picture could not be loaded. It comes before the drawing because
  // DrawAreaPicture does nothing while the area has no height.
  SetPictureHeight(std::min(height, kMaxPictureHeight));
  DrawAreaPicture();
}

// A running animation is stopped even if the new file is not found. An animation can be shown
// without playing; StopAnimation goes by the shown flag, IdleWork by the running one.
void TextbookState::ShowAnimation(std::string_view name) {
  StopAnimation();
  const std::optional<fs::path> file = PageFile(name);
  if (!file) return;
  // 4 pixels inside the page area as first laid out, above the picture area.
  bool playing = false;
  if (!host_.ShowAnimation(*file, kAnimationX, kAnimationY, playing)) return;
  animationRunning_ = playing;
  animationShown_ = true;
  host_.SetAnimationPlaybackSpeed(speed_);
}

void TextbookState::StopAnimation() {
  if (!animationShown_) return;
  host_.StopAnimation();
  animationShown_ = false;
  animationRunning_ = false;
}

// Moves the speed by 1 per call, so going from 5 to 8 takes three calls.
void TextbookState::IdleWork() {
  if (!animationRunning_ || speed_ == targetSpeed_) return;
  speed_ += speed_ < targetSpeed_ ? 1 : -1;
  host_.SetAnimationPlaybackSpeed(speed_);
}

// soundOn_ is not asked here; it governs only the click.
void TextbookState::PlayPageSound(std::string_view name) {
  if (const std::optional<fs::path> file = PageFile(name)) host_.PlaySoundFile(*file);
}

}  // namespace sonavi::textbook
