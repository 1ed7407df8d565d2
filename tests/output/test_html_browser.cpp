// The page in a real browser: headless Chromium (Debian's chromium, or the
// program named by HELIXSIEVE_CHROMIUM) renders it and takes a screenshot;
// the browser must report no error (no console message: the page has no
// script, so any is a refused load or a fault) and load nothing from
// outside the file (its network log holds no request of the page's own).
// Skipped, and reported so, where no Chromium is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "HtmlWriter.h"
#include "test_front_support.h"
#include "test_html_support.h"

namespace {

using front_test::ReadFile;
using front_test::ScratchDir;
using front_test::ShellQuote;

// The browser to use: HELIXSIEVE_CHROMIUM when set, else chromium on PATH;
// empty when there is none.
std::string FindChromium() {
  const char* setting = std::getenv("HELIXSIEVE_CHROMIUM");
  if (setting != nullptr && *setting != '\0') return setting;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return "";
}

struct Rendering {
  int status = -1;
  std::vector<std::string> consoleMessages;  // what the page made the browser say
  std::vector<std::string> pageRequests;     // network requests the page started
  std::string screenshot;                    // the PNG's bytes
  std::string log;
};

// Renders `page` (an absolute path) in a fresh profile under `dir`.
Rendering Render(const std::string& chromium, const ScratchDir& dir, const std::string& page,
                 const std::string& tag, const std::vector<std::string>& extra = {}) {
  const std::string profile = dir / (tag + "-profile");
  const std::string netLog = dir / (tag + "-net.json");
  const std::string shot = dir / (tag + ".png");
  const std::string log = dir / (tag + ".log");
  std::string command = "timeout 120 " + ShellQuote(chromium) +
                        " --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update"
                        " --disable-sync --hide-scrollbars --window-size=1200,2000"
                        " --enable-logging=stderr --v=0";
  if (geteuid() == 0) command += " --no-sandbox";  // Chromium refuses root otherwise
  command += " --user-data-dir=" + ShellQuote(profile) + " --log-net-log=" + ShellQuote(netLog);
  for (const std::string& argument : extra) command += " " + argument;
  command += " --screenshot=" + ShellQuote(shot) + " " + ShellQuote("file://" + page) + " >" +
             ShellQuote(log) + " 2>&1 </dev/null";
  const int raw = std::system(command.c_str());
  Rendering rendering;
  rendering.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  rendering.log = ReadFile(log);
  std::istringstream lines(rendering.log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(":CONSOLE") != std::string::npos) rendering.consoleMessages.push_back(line);
  }
  // The browser's own background traffic carries no initiator; requests of
  // the page are keyed to its file:// origin.
  std::istringstream events(ReadFile(netLog));
  for (std::string line; std::getline(events, line);) {
    if (line.find("\"network_isolation_key\":\"file://") != std::string::npos) {
      const std::size_t url = line.find("\"url\":\"");
      rendering.pageRequests.push_back(url == std::string::npos ? line : line.substr(url, 120));
    }
  }
  if (std::filesystem::exists(shot)) rendering.screenshot = ReadFile(shot);
  return rendering;
}

bool IsPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0; }

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

RunFindings ExampleFindings() {
  const std::string structure = "(((((.(((((......))))))))))";
  const std::string letters = html_test::LettersFor(structure);
  Motif motif = html_test::MakeMotif(
      structure, {{"<script>alert(1)</script>", letters, structure, 4},
                  {"R&D \"quoted\" caf\xC3\xA9", letters, structure, 40}});
  return html_test::MakeFindings({motif}, {"<script>alert(1)</script>", "R&D \"quoted\" caf\xC3\xA9"});
}

class HtmlBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    _chromium = FindChromium();
    // A browser named on purpose must be there; only an absent one skips.
    if (std::getenv("HELIXSIEVE_CHROMIUM") != nullptr && !_chromium.empty()) {
      ASSERT_EQ(access(_chromium.c_str(), X_OK), 0) << "HELIXSIEVE_CHROMIUM=" << _chromium
                                                   << " is not a program";
    }
    if (_chromium.empty()) {
      GTEST_SKIP() << "no Chromium: install Debian's chromium (tools/test-all.sh does) or set "
                      "HELIXSIEVE_CHROMIUM";
    }
  }
  std::string _chromium;
  ScratchDir _dir;
};

// The detector itself: a page that loads an image from the network, and one
// whose policy refuses loads, are both caught on this browser.
TEST_F(HtmlBrowser, CatchesPagesThatLoadFromOutside) {
  const std::string open = _dir.Write(
      "open.html", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head>"
                   "<body><p>x</p><img src=\"http://127.0.0.1:9/x.png\"></body></html>");
  const Rendering loaded = Render(_chromium, _dir, open, "open");
  EXPECT_FALSE(loaded.pageRequests.empty()) << loaded.log;

  const std::string refused = _dir.Write(
      "refused.html",
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" "
      "content=\"default-src 'none'\"><title>t</title></head><body><p>x</p>"
      "<img src=\"neighbour.png\"></body></html>");
  const Rendering blocked = Render(_chromium, _dir, refused, "refused");
  EXPECT_FALSE(blocked.consoleMessages.empty()) << blocked.log;
}

// The page of a planted-motif run, as a user gets it.
TEST_F(HtmlBrowser, PlantedRunPageRendersWithoutErrorsAndLoadsNothing) {
  const front_test::RunResult run = front_test::RunProgram(
      _dir, {"-f", std::string(HELIXSIEVE_TEST_DATA) + "/../../examples/planted-ire.fa", "-i", "2",
             "--stockholm-top", "2", "--html", "page.html"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = std::filesystem::absolute(_dir / "page.html").string();
  const Rendering rendering = Render(_chromium, _dir, page, "page");
  EXPECT_EQ(rendering.status, 0) << rendering.log;
  EXPECT_TRUE(rendering.consoleMessages.empty()) << Joined(rendering.consoleMessages);
  EXPECT_TRUE(rendering.pageRequests.empty()) << Joined(rendering.pageRequests);
  ASSERT_TRUE(IsPng(rendering.screenshot)) << rendering.log;

  // Drawn, not blank: far more to compress than an almost empty page.
  const std::string blank = _dir.Write("blank.html", "<!DOCTYPE html><title>t</title><p>x</p>");
  const Rendering empty = Render(_chromium, _dir, blank, "blank");
  ASSERT_TRUE(IsPng(empty.screenshot));
  EXPECT_GT(rendering.screenshot.size(), 3 * empty.screenshot.size());
}

// Names that are markup: the browser reads them as text (the parsed page
// holds no script element, and the name is there as characters).
TEST_F(HtmlBrowser, NamesFromTheInputStayText) {
  const std::string page = _dir / "page.html";
  {
    HtmlWriter writer(page, 1);
    writer.Write(ExampleFindings());
  }
  const Rendering rendering = Render(_chromium, _dir, page, "names");
  EXPECT_TRUE(rendering.consoleMessages.empty()) << Joined(rendering.consoleMessages);
  EXPECT_TRUE(rendering.pageRequests.empty()) << Joined(rendering.pageRequests);

  const std::string dom = _dir / "page.dom";
  std::string command = "timeout 120 " + ShellQuote(_chromium) +
                        " --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update --disable-sync" +
                        std::string(geteuid() == 0 ? " --no-sandbox" : "") +
                        " --user-data-dir=" + ShellQuote(_dir / "dom-profile") + " --dump-dom " +
                        ShellQuote("file://" + page) + " >" + ShellQuote(dom) + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string parsed = ReadFile(dom);
  EXPECT_NE(parsed.find("<svg"), std::string::npos);
  EXPECT_EQ(parsed.find("<script"), std::string::npos);
  EXPECT_NE(parsed.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(parsed.find("R&amp;D \"quoted\" caf\xC3\xA9"), std::string::npos);
}

}  // namespace
