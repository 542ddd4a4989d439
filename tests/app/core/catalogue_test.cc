// The built en_GB catalogue: the texts that code compares or formats read as they must.
#include <glib.h>
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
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
  // Later tests in this process assert message ids.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
