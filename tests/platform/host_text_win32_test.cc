// Text for people where no console shows it, on Windows: CR LF line ends
// and the console's code page, with "?" for what it cannot hold.
#include "platform/host_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace visitlog {
namespace {

TEST(HostTextWin32Test, LinesInTheConsolesCodePage) {
  // Without a console (as the tests run) the code page is the system's OEM
  // one: 437 on the checks' Windows and Wine prefixes.
  UINT codePage = GetConsoleOutputCP();
  if (codePage == 0) codePage = GetOEMCP();
  if (codePage != 437) GTEST_SKIP() << "the code page here is " << codePage << ", not 437";
  struct Case {
    const char* Name;
    std::string Utf8;
    std::string Bytes;
  };
  const Case cases[] = {
      {"ASCII lines", "visitlog: one\ntwo\n", "visitlog: one\r\ntwo\r\n"},
      {"a line not ended", "... (*)", "... (*)"},
      {"letters and frames of the code page", "J\u00f6rg \u250c\u2500\u2510 \u00abX\u00bb",
       "J\x94rg \xda\xc4\xbf \xaeX\xaf"},
      // The glyph a console shows for ESC, and the smiley of byte 1: "best
      // fit" would give the control bytes themselves.
      {"glyphs of control bytes", "\u2190\u263a", "??"},
      {"what the code page lacks", "\u65e5\u20ac", "??"},
      {"control characters",
       "a\tb\x1b"
       "c\r",
       "a?b?c?"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostText(c.Utf8), c.Bytes) << c.Name;
}

// A CSV file as Excel opens it with the right letters: UTF-8 behind a
// byte-order mark, whatever the code page, and CR LF line ends.
TEST(HostTextWin32Test, CsvForTheSpreadsheets) {
  const struct {
    const char* Name;
    std::string Csv;
    std::string Bytes;
  } cases[] = {
      {"empty", "", "\xEF\xBB\xBF"},
      {"lines", "Date,Node\n2026-12-22,1\n",
       "\xEF\xBB\xBF"
       "Date,Node\r\n2026-12-22,1\r\n"},
      {"letters beyond the code page", "J\u00f6rg,\u65e5\n",
       "\xEF\xBB\xBF"
       "J\xC3\xB6rg,\xE6\x97\xA5\r\n"},
      {"a line end inside quotes", "\"a\nb\"\n", "\xEF\xBB\xBF\"a\r\nb\"\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostCsvText(c.Csv), c.Bytes) << c.Name;
}

}  // namespace
}  // namespace visitlog
