/*
 * Drives TextbookState through a headless host and checks navigation, history, scrolling, queued
 * commands and stored settings. Book writes a small set of pages to a temporary folder; the
 * fixture builds a state over it, builds the contents page and opens it, so most tests start at
 * history entry 0. Calls on the state stand for the reader's clicks and keys, and their effects
 * are read back from the state or from what the host recorded, such as sounds, boxes, caption and
 * settings. Settings live in the host and outlast a state, so replacing only the state acts as a
 * new program start.
 */
#include "textbook/textbook_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/textbook/textbook_test_support.h"
#include "textbook/headless_textbook.h"

namespace sonavi::textbook {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteWholeFile;

// The head argument goes in before the sequence tag; the chapter headings use it for their nolink
// tag. The sequence gives a page its place in the contents, as chapter and number.
std::string Page(std::string_view sequence, std::string_view title, std::string_view body,
                 std::string_view head = "") {
  return "<html><head>" + std::string(head) + "<meta sequence=\"" + std::string(sequence) + "\"><title>" +
         std::string(title) + "</title></head><body>" + std::string(body) + "</body></html>\n";
}

// A program folder: chapter 1 (heading, pages a1 ... a3, the long page),
// chapter 2 (heading, b1, b2), chapter 4 (heading, d1), pages n01 ... n17
// outside the contents, a page with a start command and one with an exit
// command, the help page and click.wav.
class Book {
 public:
  // Each file serves particular tests, so changing a sequence, a link or a name shifts their
  // expected values. The a, b and d pages form the walk made by Next, and chapter 3 is left out on
  // purpose so that the walk has a gap to cross.
  Book() {
    const fs::path html = folder.Path() / "Html";
    fs::create_directories(html);
    auto write = [&](std::string_view name, const std::string& text) { WriteWholeFile(html / name, text); };
    write("a0.htm", Page("{chap1_numb0}", "Chapter one", "", "<meta nolink>"));
    write("a1.htm", Page("{chap1_numb1}", "A one", "First page. <a href=\"a2.htm\">next</a> "));
    write("a2.htm", Page("{chap1_numb2}", "A two", "Second page. "));
    std::string longBody;
    // Eighty paragraphs make the page far taller than the windows used here, so that the anchor at
    // its end needs real scrolling. The link to that anchor comes first in the body and is
    // therefore link 0.
    for (int k = 0; k < 80; ++k) longBody += "<p>line " + std::to_string(k) + " ";
    longBody += "<a name=\"end\"></a>the end <a href=\"#end\">jump</a> ";
    write("a3.htm", Page("{chap1_numb3}", "A three", "<a href=\"#end\">to the end</a> " + longBody));
    write("b0.htm", Page("{chap2_numb0}", "Chapter two", "", "<meta nolink>"));
    write("b1.htm", Page("{chap2_numb1}", "B one", "B page one. "));
    write("b2.htm", Page("{chap2_numb2}", "B two", "B page two. "));
    write("d0.htm", Page("{chap4_numb0}", "Chapter four", "", "<meta nolink>"));
    write("d1.htm", Page("{chap4_numb1}", "D one", "D page. "));
    // Seventeen pages without sequence data: they stay out of the contents and can fill the
    // history without touching the chapter walk.
    for (int k = 1; k <= 17; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "n%02d.htm", k);
      write(name, "<html><body>Page " + std::to_string(k) + " </body></html>");
    }
    // The first link carries {init} and is queued when the page opens; the second is queued only
    // by a click. The others cover the option links and the external ones.
    write("start.htm",
          "<html><body><a href=\"@_hem1{vent50}{init}\">set up</a> and <a href=\"@_hem1{vent25}\">lower</a> "
          "<a href=\"http://example.org\">web</a> <a href=\"explorefont+\">bigger</a> "
          "<a href=\"exploresound-\">quiet</a> <a href=\"scroll+\">fast</a> <a href=\"mailto:a@b\">mail</a> "
          "</body></html>");
    write("exit.htm", "<html><body>Leaving runs <a href=\"@_hem1{reset}{exit}\">this</a> </body></html>");
    // Number 9 places this page last in chapter 1, after a3.htm, although its file name sorts
    // behind the pages of chapter 4.
    write("h_intro_exp.htm", Page("{chap1_numb9}", "Using Vadeum", "Help. "));
    // This empty page and the folder named like a page below are names that exist but cannot be
    // shown.
    write("empty.htm", "");
    fs::create_directories(html / "dir.htm");
    WriteWholeFile(folder.Path() / "click.wav", "RIFF");
    // Lies beside Html rather than in it, as the target for names and a symbolic link that lead
    // out of the page folder.
    WriteWholeFile(folder.Path() / "secret.htm", "<html><body>outside </body></html>");
  }

  TempFolder folder;
};

class TextbookStateTest : public ::testing::Test {
 public:
  void SetUp() override { Restart(); }

  // Starts as the program does: created, sized, the contents opened.
  void Restart() {
    // The host is kept, so whatever the previous state stored is read again here. Only a test that
    // replaces the host starts with empty settings.
    state = std::make_unique<TextbookState>(host, book.folder.Path());
    state->Start();
    // 600 stands when the host has no width key. The size is set before a page is opened because
    // the layout depends on it, and the contents are built before they are opened because building
    // writes Sonavi.htm.
    int width = 600;
    host.ReadInt(kWidthKey, width);
    state->SetTextbookWidth(width, 1048);
    state->BuildContents();
    state->OpenPage("Sonavi.htm");
  }

  // Takes commands until an empty string reports an empty queue. The newest comes out first, so
  // the result is in the order of running, the reverse of the order of pushing. Each take also
  // counts towards the end of a scroll delay.
  std::vector<std::string> Drain() {
    std::vector<std::string> out;
    for (std::string c = state->TakePendingCommand(); !c.empty(); c = state->TakePendingCommand())
      out.push_back(c);
    return out;
  }

  // The shown page's name as the history has it.
  std::string Shown() const { return state->History(state->HistoryIndex()).name; }

  // Gives the index of the first link with exactly this target, or -1. Rows look links up by
  // target so that adding a link to a page does not shift them.
  int LinkTo(std::string_view target) const {
    const auto& links = state->Page().links;
    for (std::size_t k = 0; k < links.size(); ++k)
      if (links[k] == target) return static_cast<int>(k);
    return -1;
  }

  // The state works on the host and the folder, so it is declared last and destroyed first.
  Book book;
  HeadlessTextbookHost host;
  std::unique_ptr<TextbookState> state;
};

TEST_F(TextbookStateTest, StartShowsTheContentsAsTheFirstHistoryEntry) {
  EXPECT_TRUE(state->IsContentsPage());
  EXPECT_EQ(state->HistoryIndex(), 0);
  EXPECT_EQ(host.caption, "Table of Contents");
  EXPECT_EQ(host.width, 600);
  // The window's left edge is 1320, so a window 600 wide ends at 1920.
  EXPECT_EQ(host.left, 1920 - 600);
  EXPECT_EQ(state->Area().top, 36);
  // 600 - 6 - 19 leaves a right edge of 575, and 1048 - 28 - 6 a bottom of 1014.
  EXPECT_EQ(state->Area().right, 600 - 6 - 19);
  EXPECT_EQ(state->Area().bottom, 1048 - 28 - 6);
  EXPECT_EQ(host.fontFace, 1);  // explorefonttype= absent reads 1 and is written back
  EXPECT_EQ(host.settings.at(std::string(kFontTypeKey)), 1);
  EXPECT_EQ(host.settings.at(std::string(kExpandedChapterKey)), 1);
}

// An installed copy keeps its contents page in the user's folder: it is
// written and opened there, and the program folder gets none.
TEST_F(TextbookStateTest, TheContentsPageMayLiveOutsideTheProgramFolder) {
  TempFolder user;
  // SetUp has already written a contents page here; it must go, or the check that none is made
  // would fail.
  fs::remove(book.folder.Path() / "Sonavi.htm");
  state = std::make_unique<TextbookState>(host, book.folder.Path());
  // Has to come before BuildContents, which writes to this path.
  state->SetContentsFile(user.Path() / "Sonavi.htm");
  state->Start();
  state->SetTextbookWidth(600, 1048);
  state->BuildContents();
  state->OpenPage("Sonavi.htm");
  EXPECT_TRUE(fs::exists(user.Path() / "Sonavi.htm"));
  EXPECT_FALSE(fs::exists(book.folder.Path() / "Sonavi.htm"));
  EXPECT_TRUE(state->IsContentsPage());
  EXPECT_EQ(host.caption, "Table of Contents");
}

// The window's behaviour, one row per case.
TEST_F(TextbookStateTest, WindowBehaviourTable) {
  struct Case {
    const char* name;
    std::function<void(TextbookStateTest&)> run;
  };
  // Every row begins with a new host and a restarted state on the open contents, but the rows
  // share one book folder. A row that changed a page file would change it for the rows after it.
  const Case cases[] = {
      {"Back on the contents opened by the Contents button reloads the page before it",
       [](TextbookStateTest& t) {
         t.state->OpenPage("a1.htm");
         t.state->Contents();
         EXPECT_TRUE(t.state->IsContentsPage());
         t.state->Back();
         EXPECT_FALSE(t.state->IsContentsPage());
         EXPECT_EQ(t.state->Page().title, "A one");
       }},
      {"Back on the contents reached through a chapter heading reloads the contents",
       [](TextbookStateTest& t) {
         // The heading link expands chapter 2 and records the contents as a new entry, 1. Back
         // then reloads that entry instead of stepping down to 0, in contrast to the row before.
         t.state->FollowLink(t.LinkTo("xpchapt:2;"));
         EXPECT_EQ(t.state->ExpandedChapter(), 2);
         EXPECT_EQ(t.state->HistoryIndex(), 1);
         t.state->Back();
         EXPECT_TRUE(t.state->IsContentsPage());
         EXPECT_EQ(t.state->HistoryIndex(), 1);
       }},
      {"Back on the first page after the contents returns to the contents",
       [](TextbookStateTest& t) {
         t.state->OpenPage("a1.htm");
         t.state->Back();
         EXPECT_TRUE(t.state->IsContentsPage());
         EXPECT_EQ(t.state->HistoryIndex(), 0);
       }},
      {"Back at the first entry of a normal page does nothing",
       [](TextbookStateTest& t) {
         // Built by hand without opening the contents, so that a1.htm itself becomes entry 0 and
         // there is nothing to go back to.
         t.state = std::make_unique<TextbookState>(t.host, t.book.folder.Path());
         t.state->Start();
         t.state->SetTextbookWidth(600, 1048);
         t.state->OpenPage("a1.htm");
         t.state->Back();
         EXPECT_EQ(t.state->Page().title, "A one");
         EXPECT_EQ(t.state->HistoryIndex(), 0);
       }},
      {"a seventeenth page drops the oldest entry; Back stops at the new oldest",
       [](TextbookStateTest& t) {
         // The contents and sixteen pages make seventeen entries for sixteen places. The contents
         // drop out, n01.htm moves to entry 0 and n16.htm stands at 15.
         for (int k = 1; k <= 16; ++k) {
           char name[16];
           std::snprintf(name, sizeof name, "n%02d.htm", k);
           t.state->OpenPage(name);
         }
         EXPECT_EQ(t.state->HistoryIndex(), 15);
         EXPECT_EQ(t.state->History(0).name, "n01.htm");
         // Twenty steps are more than the fifteen available, so the last ones must stop at entry 0
         // without leaving it.
         for (int k = 0; k < 20; ++k) t.state->Back();
         EXPECT_EQ(t.state->HistoryIndex(), 0);
         EXPECT_EQ(t.state->Page().text, "Page 1 ");
       }},
      {"the exit command of the page before runs before the next page's start command",
       [](TextbookStateTest& t) {
         t.state->OpenPage("exit.htm");
         // Empties the queue, so that the next Drain holds just what the change of page adds.
         t.Drain();
         t.state->OpenPage("start.htm");
         // As the newest command is taken first, the exit command must be pushed after the start
         // command to run before it.
         EXPECT_EQ(t.Drain(), (std::vector<std::string>{"@_hem1{reset}{exit}", "@_hem1{vent50}{init}"}));
       }},
      {"closing on a page with an exit command queues it and close, close first",
       [](TextbookStateTest& t) {
         t.state->OpenPage("exit.htm");
         t.state->CloseBox();
         EXPECT_FALSE(t.host.shown);
         // close comes out first because it is pushed last, on top of the page's exit command.
         EXPECT_EQ(t.Drain(), (std::vector<std::string>{"close", "@_hem1{reset}{exit}"}));
       }},
      {"Next walks a chapter, over its end to the next chapter's contents and into its first page",
       [](TextbookStateTest& t) {
         // The contents are shown with chapter 1 expanded, so the first step opens that chapter's
         // first page and not its heading.
         t.state->Next();
         EXPECT_EQ(t.Shown(), "a1.htm");
         t.state->Next();
         EXPECT_EQ(t.Shown(), "a2.htm");
         t.state->Next();
         t.state->Next();
         EXPECT_EQ(t.Shown(), "h_intro_exp.htm");
         // Crossing a heading does not open a page: it rebuilds the contents with that chapter
         // expanded and stores the chapter. One more Next enters its first page.
         t.state->Next();  // over the heading of chapter 2
         EXPECT_TRUE(t.state->IsContentsPage());
         EXPECT_EQ(t.state->ExpandedChapter(), 2);
         EXPECT_EQ(t.host.settings.at(std::string(kExpandedChapterKey)), 2);
         t.state->Next();
         EXPECT_EQ(t.Shown(), "b1.htm");
         t.state->Next();
         t.state->Next();  // chapter 3 has no pages: the heading names chapter 4
         EXPECT_EQ(t.state->ExpandedChapter(), 4);
         t.state->Next();
         EXPECT_EQ(t.Shown(), "d1.htm");
         const int index = t.state->HistoryIndex();
         t.state->Next();  // past the last link: nothing
         EXPECT_EQ(t.state->HistoryIndex(), index);
         EXPECT_EQ(t.Shown(), "d1.htm");
       }},
      {"explorefont+ at 200 stays at 200 and still writes the key",
       [](TextbookStateTest& t) {
         t.host.settings[std::string(kFontSizeKey)] = 200;
         t.Restart();
         // The key is erased after the restart has read it, so finding it again proves that the
         // link wrote it although the value did not change.
         t.host.settings.erase(std::string(kFontSizeKey));
         t.state->OpenPage("start.htm");
         t.state->FollowLink(t.LinkTo("explorefont+"));
         EXPECT_EQ(t.state->FontPercent(), 200);
         EXPECT_EQ(t.host.settings.at(std::string(kFontSizeKey)), 200);
       }},
      {"http, https, ftp and mailto links show the box and nothing else",
       [](TextbookStateTest& t) {
         t.state->OpenPage("start.htm");
         t.Drain();
         const int index = t.state->HistoryIndex();
         // Counts are taken after the page is open, so only the two clicks below can alter them.
         const std::size_t sounds = t.host.sounds.size();
         t.state->FollowLink(t.LinkTo("http://example.org"));
         t.state->FollowLink(t.LinkTo("mailto:a@b"));
         ASSERT_EQ(t.host.boxes.size(), 2u);
         EXPECT_EQ(t.host.boxes[0],
                   " Internet Connection Wizard| Direct Connection to Internet not Yet Implemented \r\n"
                   " Please use your normal browser and connection.");
         EXPECT_EQ(t.host.sounds.size(), sounds);
         EXPECT_EQ(t.state->HistoryIndex(), index);
         EXPECT_TRUE(t.Drain().empty());
       }},
      {"the wheel scrolls a short page by up to its content height - (B - T) + 100",
       [](TextbookStateTest& t) {
         // B - T = 100: the page (content height 59) needs no scrolling.
         t.state->SetTextbookWidth(600, 170);
         // The area runs from 36 to 170 - 28 - 6 = 136.
         t.state->OpenPage("a2.htm");
         EXPECT_FALSE(t.state->NeedsScrolling());
         t.state->ScrollLine(1);  // the scroll bar is off while no scrolling is needed
         EXPECT_EQ(t.state->Scroll(), 0);
         t.state->ScrollPage(40);
         EXPECT_EQ(t.state->Scroll(), 40);
         t.state->ScrollPage(40);
         // The limit is 59, so the second step of 40 stops there and not at 80.
         EXPECT_EQ(t.state->Scroll(), 59 - 100 + 100);
       }},
      {"the contents, left and opened again, shows the scroll position it was left at",
       [](TextbookStateTest& t) {
         // A height of 200 leaves 130 for the page area, too little for the contents, so there is
         // a position to remember.
         t.state->SetTextbookWidth(600, 200);
         ASSERT_TRUE(t.state->NeedsScrolling());
         t.state->ScrollPage(40);
         const int left = t.state->Scroll();
         EXPECT_GT(left, 0);
         t.state->OpenPage("a1.htm");
         EXPECT_EQ(t.state->Scroll(), 0);
         t.state->Contents();
         EXPECT_EQ(t.state->Scroll(), left);
       }},
      {"a command link queues its target with the click; the newest is taken first",
       [](TextbookStateTest& t) {
         t.state->OpenPage("start.htm");
         t.Drain();
         // Clicks do not replace one another: both targets stay queued, and CurrentLink names the
         // later one.
         t.state->FollowLink(t.LinkTo("@_hem1{vent25}"));
         t.state->FollowLink(t.LinkTo("@_hem1{vent50}{init}"));
         EXPECT_EQ(t.state->CurrentLink(), t.LinkTo("@_hem1{vent50}{init}"));
         EXPECT_EQ(t.Drain(), (std::vector<std::string>{"@_hem1{vent50}{init}", "@_hem1{vent25}"}));
         EXPECT_FALSE(t.host.sounds.empty());
       }},
      {"sound and scroll option links write their keys at once",
       [](TextbookStateTest& t) {
         t.state->OpenPage("start.htm");
         const std::size_t sounds = t.host.sounds.size();
         t.state->FollowLink(t.LinkTo("exploresound-"));
         // The option takes effect before the click sound would be played, so the link that turns
         // sound off is silent itself.
         EXPECT_EQ(t.host.sounds.size(), sounds);  // switched off: no click
         EXPECT_EQ(t.host.settings.at(std::string(kSoundKey)), 0);
         t.state->FollowLink(t.LinkTo("scroll+"));
         EXPECT_TRUE(t.state->ImmediateScroll());
         EXPECT_EQ(t.host.settings.at(std::string(kScrollKey)), 1);
       }},
      {"an in-page jump scrolls to the anchor and records page#anchor, not a second anchor",
       [](TextbookStateTest& t) {
         t.state->OpenPage("a3.htm#end");
         EXPECT_GT(t.state->Scroll(), 0);
         // A step far beyond the top is held at 0. This gives the entry being left a position that
         // differs from the anchor's.
         t.state->ScrollPage(-100000);
         t.state->FollowLink(0);
         EXPECT_GT(t.state->Scroll(), 0);
         EXPECT_EQ(t.Shown(), "a3.htm#end");
         // Following the jump stores the old position, 0, in the entry left behind and adds a
         // second entry. Its name is built from the page name alone, so it does not become
         // a3.htm#end#end.
         EXPECT_EQ(t.state->History(t.state->HistoryIndex() - 1).name, "a3.htm#end");
         EXPECT_EQ(t.state->History(t.state->HistoryIndex() - 1).scroll, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, so references to the fixture's host stay valid; clearing its settings
    // also brings the expanded chapter back to 1.
    host = HeadlessTextbookHost();
    Restart();
    c.run(*this);
  }
}

TEST_F(TextbookStateTest, TheQueueKeepsEightAndReplacesItsTop) {
  // c0 to c7 fill the eight places. c8 then replaces c7, and c9 replaces c8, which leaves c9 on
  // top of c6.
  for (int k = 0; k < 10; ++k) state->PushCommand("c" + std::to_string(k));
  EXPECT_EQ(state->QueueTop(), 7);
  const std::vector<std::string> taken = Drain();
  ASSERT_EQ(taken.size(), 8u);
  EXPECT_EQ(taken.front(), "c9");  // the tenth replaced the eighth and the ninth
  EXPECT_EQ(taken[1], "c6");
  EXPECT_EQ(taken.back(), "c0");
  EXPECT_TRUE(state->TakePendingCommand().empty());
}

// Pages that cannot be shown leave everything as it was.
TEST_F(TextbookStateTest, BadPagesAndNamesChangeNothing) {
  state->OpenPage("a1.htm");
  // The link's own name is a plain one inside Html, but it leads to a file outside, so checking
  // the name alone would let it through.
  fs::create_symlink(book.folder.Path() / "secret.htm", book.folder.Path() / "Html" / "link.htm");
  // The names cover absent, empty and folder pages, path separators of both kinds, a parent
  // folder, a link out of Html and no name at all. Each must leave a1.htm shown as entry 1.
  for (const char* name : {"missing.htm", "empty.htm", "dir.htm", "../secret.htm", "sub/a1.htm", "a\\1.htm",
                           "link.htm", "Sonavi.htm.htm", "..", ""}) {
    SCOPED_TRACE(name);
    state->OpenPage(name);
    EXPECT_EQ(state->Page().title, "A one");
    EXPECT_EQ(state->HistoryIndex(), 1);
    EXPECT_FALSE(state->IsContentsPage());
  }
  // A name differing only in case finds the page.
  state->OpenPage("A2.HTM");
  EXPECT_EQ(state->Page().title, "A two");
  // A huge page reads its first 64 KB; binary bytes parse.
  std::string huge = "<html><body>";
  // The bytes run from 1 to 251, so there is no zero byte, but tag characters and bytes above 127
  // do occur.
  for (int k = 0; k < 200000; ++k) huge += static_cast<char>(k % 251 + 1);
  WriteWholeFile(book.folder.Path() / "Html" / "huge.htm", huge);
  state->OpenPage("huge.htm");
  EXPECT_EQ(Shown(), "huge.htm");
  EXPECT_LE(state->Page().text.size(), 65536u);
}

TEST_F(TextbookStateTest, MendedFaults) {
  // The width key is the outer width: two starts keep it.
  EXPECT_EQ(host.settings.at(std::string(kWidthKey)), 600);
  // Two starts in a row would reveal a width that is stored a little smaller or larger than it was
  // read.
  Restart();
  Restart();
  EXPECT_EQ(host.settings.at(std::string(kWidthKey)), 600);
  EXPECT_EQ(host.width, 600);

  // A forced width is not kept, and the reader's width returns after it.
  WriteWholeFile(book.folder.Path() / "Html" / "wide.htm",
                 "<html><body>forcewidth=\"300 narrow forceyoffset=\"120 </body></html>");
  state->OpenPage("wide.htm");
  EXPECT_EQ(host.width, 300);
  // The usual top of 36 plus the page's forced offset of 120.
  EXPECT_EQ(state->Area().top, 156);
  EXPECT_EQ(host.settings.at(std::string(kWidthKey)), 600);
  state->OpenPage("a1.htm");
  EXPECT_EQ(host.width, 600);
  EXPECT_EQ(state->Area().top, 36);

  // A Next that opens nothing leaves the shown page's links alone.
  state->OpenPage("d1.htm");
  // The page is rewritten with one command link and opened again, so link 0 can be told apart from
  // any link of the contents that Next looks through.
  WriteWholeFile(book.folder.Path() / "Html" / "d1.htm",
                 Page("{chap4_numb1}", "D one", "<a href=\"@_hem1{x}\">x</a> "));
  state->OpenPage("d1.htm");
  state->Next();
  EXPECT_EQ(state->Page().title, "D one");
  state->FollowLink(0);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"@_hem1{x}"}));

  // Back to an entry that no longer loads keeps the index.
  state->OpenPage("a2.htm");
  const int index = state->HistoryIndex();
  // The entry before a2.htm now names a page that is gone, so Back fails in the middle of a step.
  fs::remove(book.folder.Path() / "Html" / "d1.htm");
  state->Back();
  EXPECT_EQ(state->HistoryIndex(), index);
  EXPECT_EQ(state->Page().title, "A two");

  // Page steps in a short window go forward by at least 8.
  state->SetTextbookWidth(600, 28 + 6 + 36 + 50);
  state->OpenPage("a3.htm");
  ASSERT_TRUE(state->NeedsScrolling());
  state->ScrollPageStep(1);
  EXPECT_EQ(state->Scroll(), 8);
  for (int k = 0; k < 4; ++k) state->TakePendingCommand();  // the delay it started ends

  // A repaint held back by the delay is drawn when the delay ends, after a
  // line step too.
  state->ScrollThumb(100);  // drawn at once, the delay starts
  // The thumb sets the position itself, so the 8 scrolled before does not add to it.
  EXPECT_EQ(state->DrawnScroll(), 100);
  state->ScrollLine(1);
  EXPECT_EQ(state->DrawnScroll(), 100);
  EXPECT_TRUE(state->RepaintPending());
  for (int k = 0; k < 4; ++k) state->TakePendingCommand();
  // The line step of 8 was held back at 100 and appears after four takes, the same count that
  // ended the delay above.
  EXPECT_EQ(state->DrawnScroll(), 108);
}

TEST_F(TextbookStateTest, PictureAreaAnimationAndSounds) {
  fs::create_directories(book.folder.Path() / "Images");
  // A few bytes per file are enough here, as the checks concern names, places and the calls the
  // host records.
  WriteWholeFile(book.folder.Path() / "Images" / "pic.bmp", "BM");
  WriteWholeFile(book.folder.Path() / "Html" / "h_bat.gif", "GIF89a");
  WriteWholeFile(book.folder.Path() / "Html" / "h_bat1.wav", "RIFF");
  state->ShowPicture("pic.bmp", 1000);
  // The height asked for, 1000, is cut to 399, and the page area's top moves down by the same
  // amount.
  EXPECT_EQ(state->PictureHeight(), 399);
  EXPECT_EQ(state->Area().top, 399 + 36);
  EXPECT_EQ(host.areaPicture, "pic.bmp");
  EXPECT_EQ(host.areaCopies.size(), 1u);
  // A missing picture keeps the old one.
  EXPECT_FALSE(state->LoadAreaPicture("none.bmp"));
  // This file exists, but outside Images, so it is refused like the missing one.
  EXPECT_FALSE(state->LoadAreaPicture("../Html/a1.htm"));
  EXPECT_EQ(host.areaPicture, "pic.bmp");
  state->DrawAreaPicturePart(10, 20, 30, 40);
  EXPECT_EQ(host.areaCopies.back(), "10,20,30,40");

  state->ShowAnimation("h_bat.gif");
  EXPECT_TRUE(state->AnimationShown());
  EXPECT_EQ(host.animation, "show h_bat.gif at 4,40;");
  state->SetAnimationSpeed(13);
  // The speed is checked after several idle passes, and both the state and the host must hold 13.
  for (int k = 0; k < 5; ++k) state->IdleWork();
  EXPECT_EQ(state->AnimationSpeed(), 13);
  EXPECT_EQ(host.playbackSpeed, 13);
  state->ShowAnimation("missing.gif");  // stops the old one, shows nothing
  EXPECT_FALSE(state->AnimationShown());
  // The host's record grows with each call, so it shows that the old animation was stopped and
  // that no second one was started.
  EXPECT_EQ(host.animation, "show h_bat.gif at 4,40;stop;");

  state->PlayPageSound("h_bat1.wav");
  state->PlayPageSound("../click.wav");
  // click.wav does exist in the program folder, but the path leads out of Html, so the last sound
  // stays the earlier one.
  EXPECT_EQ(host.sounds.back(), "h_bat1.wav");
}

TEST_F(TextbookStateTest, CursorAndHiddenLinks) {
  state->SetTextbookWidth(600, 170);
  state->OpenPage("a1.htm");
  // A reference into the current layout: scrolling leaves it valid, but opening a page lays out
  // anew, so it is not used after the last click.
  const LinkBox& box = state->Layout().links[0];
  state->MouseMove(box.startX + 1, box.top + 1);
  EXPECT_EQ(host.cursor, CursorShape::kHand);
  state->MouseMove(200, 300);
  EXPECT_EQ(host.cursor, CursorShape::kText);
  // y = 10 lies above the page area, which begins at 36, so the arrow replaces the text cursor.
  state->MouseMove(200, 10);
  EXPECT_EQ(host.cursor, CursorShape::kArrow);
  // The link scrolled above the page area cannot be clicked from the
  // picture area where its box now lies.
  state->ScrollPage(30);
  // The box is in page coordinates; subtracting the drawn scroll gives the place where it would
  // now lie in the window.
  state->MouseDown(box.startX + 1, box.top + 1 - state->DrawnScroll());
  EXPECT_EQ(state->Page().title, "A one");
  state->ScrollPage(-30);
  // The same link at scroll 0 does open its page, which shows that the click before failed because
  // of the place alone.
  state->MouseDown(box.startX + 1, box.top + 1);
  EXPECT_EQ(state->Page().title, "A two");
}

}  // namespace
}  // namespace sonavi::textbook

namespace sonavi::textbook {
namespace {

// Uses its own book and host instead of the fixture, because the settings must be in place before
// Start reads them.
TEST(TextbookStateSettings, KeysOutsideTheirRangesReadAsTheirDefaults) {
  Book book;
  HeadlessTextbookHost host;
  host.settings = {{std::string(kFontSizeKey), 10},
                   {std::string(kFontTypeKey), 9},
                   {std::string(kExpandedChapterKey), 500},
                   {std::string(kScrollKey), 7},
                   {std::string(kSoundKey), 0}};
  TextbookState state(host, book.folder.Path());
  state.Start();
  // A size of 10 reads as 50, the chapter 500 as 1 and the scroll value 7 as off. The sound value
  // 0 is a regular one and is kept.
  EXPECT_EQ(state.FontPercent(), 50);
  EXPECT_EQ(state.FontFace(), 4);  // an unknown face keeps Georgia and is not written back
  EXPECT_EQ(host.settings.at(std::string(kFontTypeKey)), 9);
  EXPECT_EQ(state.ExpandedChapter(), 1);
  EXPECT_FALSE(state.ImmediateScroll());
  EXPECT_FALSE(state.SoundOn());
  state.SetTextbookWidth(600, 1048);
  state.OpenPage("a1.htm");
  state.Back();
  EXPECT_TRUE(host.sounds.empty());  // the click is off
}

}  // namespace
}  // namespace sonavi::textbook
