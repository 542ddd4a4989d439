// The built en_GB catalogue: every message id in the code has its text, and the texts that
// code compares or formats read as they must.
#include <glib.h>
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "app/core/app_text.h"

namespace {

TEST(Catalogue, EnglishTextsOfTheBuiltCatalogue) {
  g_unsetenv("LANGUAGE");
  g_unsetenv("LC_ALL");
  g_setenv("LC_MESSAGES", "en_GB.UTF-8", TRUE);
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  ASSERT_NE(bindtextdomain(kTextDomain, TUNELARK_LOCALE_DIR), nullptr);
  bind_textdomain_codeset(kTextDomain, "UTF-8");

  // The browse view compares a folder's title with this text.
  EXPECT_STREQ(app_text("plovan_tunelark_service_search"), "Search");
  char *notice = g_strdup_printf(app_text("plovan_tunelark_library_add"), app_text("plovan_tunelark_lib_album"));
  EXPECT_STREQ(notice, "Adding album to your library");
  g_free(notice);
  for (const char *id : {"plovan_tunelark_library_remove", "plovan_tunelark_library_delete"}) {
    std::string text = app_text(id);
    EXPECT_EQ(text.find("%s"), text.rfind("%s")) << id;
    EXPECT_NE(text.find("%s"), std::string::npos) << id;
  }
  EXPECT_STREQ(app_text("plovan_tunelark_loading_info"), "Loading information\xE2\x80\xA6");
  // An id the catalogue lacks reads as itself.
  EXPECT_STREQ(app_text("plovan_no_such_message"), "plovan_no_such_message");
  // An empty id is no lookup: gettext would answer with the catalogue's header.
  EXPECT_STREQ(app_text(""), "");
  EXPECT_STREQ(app_text(nullptr), "");

  // Every message id that the program's code names has its text. An id is a quoted literal
  // beginning "plovan_" (some carry format places, as "plovan_about_text%s%s").
  std::regex quoted_id("\"(plovan_[^\"\\s]+)\"");
  std::set<std::string> ids;
  for (const char *dir : {"/app", "/ui", "/platform"}) {
    for (const auto &entry : std::filesystem::recursive_directory_iterator(std::string(TUNELARK_SOURCE_DIR) + dir)) {
      std::string extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".cc" && extension != ".h"))
        continue;
      std::ifstream file(entry.path());
      std::string code((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      for (std::sregex_iterator at(code.begin(), code.end(), quoted_id), end; at != end; ++at) {
        std::string id = (*at)[1];
        ids.insert(id);
        EXPECT_STRNE(app_text(id.c_str()), id.c_str()) << id << " in " << entry.path();
      }
    }
  }
  // The screens name most of them; a scan that finds few has lost its way.
  EXPECT_GT(ids.size(), 100u);
  // Later tests in this process assert message ids.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
