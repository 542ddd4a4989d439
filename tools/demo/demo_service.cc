/*
 * Runs the demo's server, which answers SOAP calls by POST and hands out media, images and small
 * web pages by GET. A call goes from its path to a unit, from the operation's name to a number,
 * then through parsing and the credential check to the writer found in the answer tables. The
 * writer returns the message as a string, and an empty one becomes a fault. All writers work on
 * the one Demo that the constructor builds, so that has to exist before the request handler is set
 * and outlive the connection threads.
 */
#include "tools/demo/demo_service.h"

#include <glib.h>
#include <gst/gst.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "soap/accountmgmt/accountmgmt.h"
#include "soap/library/library.h"
#include "soap/metadata/metadata.h"
#include "soap/playback/playback.h"
#include "soap/search/search.h"
#include "tools/demo/answer.h"

namespace tunelark::demo {

namespace {

using soap::Field;
using soap::Kind;
using soap::Unit;
using test::HttpResponse;

// The units, found by their endpoint path.
const Unit *const kUnits[] = {&soap::accountmgmt::unit, &soap::playback::unit, &soap::metadata::unit,
                              &soap::library::unit, &soap::search::unit};

// The text parameter `field` of a request record; null when absent or not a text.
const char *text_at(const Field &field, const void *request) {
  // The field's table entry gives its byte offset in the record, so `request` must be the record
  // of the operation that the field belongs to. The test of the kind comes first, because other
  // kinds do not hold a text pointer at that place.
  return field.kind == Kind::String
             ? *reinterpret_cast<char *const *>(static_cast<const char *>(request) + field.offset)
             : nullptr;
}

// Sign-in: the run command waits for this line in the demo's log.
std::string account_properties(const Call &call) {
  // The service checks the credentials before it calls any writer, so the line appears only for an
  // accepted logon.
  std::fprintf(stderr, "tunelark-demo: the demo member signed in\n");
  Storage storage;
  auto *record = storage.record<AccountMetaData>();
  record->accountType = storage.text("subscriber");
  record->cobrand = storage.text(kCobrandId);
  record->country = storage.text("GB");
  record->userName = storage.text(call.demo.member.logon);
  return reply(call, record);
}

// Shared by all five units; the answer is a bare text, not a record, hence reply_value.
std::string version_string(const Call &call) {
  Storage storage;
  char *version = storage.text("tunelark-demo 1");
  return reply_value(call, version);
}

const Answer kServiceAnswers[] = {
    {&soap::accountmgmt::unit, soap::accountmgmt::kGetAccountProperties, account_properties},
    {&soap::accountmgmt::unit, soap::accountmgmt::kGetVersionString, version_string},
    {&soap::metadata::unit, soap::metadata::op::getVersionString, version_string},
    {&soap::library::unit, soap::library::kGetVersionString, version_string},
    {&soap::playback::unit, soap::playback::kGetVersionString, version_string},
    {&soap::search::unit, soap::search::kGetVersionString, version_string},
};

// Every operation the demo answers; an operation of no part answers a server fault.
const Answer *answer_for(const Unit *unit, int op) {
  // The tables are searched in this order and the first match wins, so a row in kServiceAnswers
  // would hide one for the same operation in a later table.
  for (std::span<const Answer> part :
       {std::span<const Answer>(kServiceAnswers), catalogue_answers(), library_answers(), playback_answers()}) {
    for (const Answer &answer : part) {
      if (answer.unit == unit && answer.op == op) {
        return &answer;
      }
    }
  }
  return nullptr;
}

const Unit *unit_at(std::string_view path) {
  // Cuts off a query. Without a '?' find gives npos, and substr then keeps the whole path.
  path = path.substr(0, path.find('?'));
  for (const Unit *unit : kUnits) {
    if (path == unit->path) {
      return unit;
    }
  }
  return nullptr;
}

int operation_of(const Unit &unit, std::string_view name) {
  for (std::size_t op = 0; op < unit.operations.size(); ++op) {
    if (name == unit.operations[op].name) {
      // The index serves as the operation's number from here on: it picks the parameters in
      // check_credentials and is compared with the numbers in the answer tables.
      return static_cast<int>(op);
    }
  }
  return -1;
}

// The credential parameters by name, and what each must hold; one left out fails its check.
enum class Check { Accepted, WrongService, WrongMember };

// Walks the parameters the operation declares and compares those that are credentials. An
// operation that declares no logon or password is thus not checked for a member.
Check check_credentials(const Member &member, const Unit &unit, int op, const void *request) {
  struct Credential {
    const char *name;
    const std::string *expected;
    Check failure;
  };
  // Held as local strings so that the table can point at them as it does at the member's; the
  // address of developer_key also tells its entry from the others below.
  const std::string developer_key = kDeveloperKey, cobrand_id = kCobrandId;
  const Credential credentials[] = {
      {"developerKey", &developer_key, Check::WrongService},
      {"cobrandId", &cobrand_id, Check::WrongService},
      {"logon", &member.logon, Check::WrongMember},
      {"password", &member.password, Check::WrongMember},
  };
  // A service credential outranks the member's: the caller is refused before the member.
  Check result = Check::Accepted;
  // Notes whether the operation takes a developer key at all; one that does not is refused at the
  // end, whatever its other parameters hold.
  bool has_developer_key = false;
  for (const Field &field : unit.operations[op].params) {
    for (const Credential &credential : credentials) {
      if (std::strcmp(field.name, credential.name) != 0) {
        continue;
      }
      has_developer_key |= credential.expected == &developer_key;
      const char *value = text_at(field, request);
      // Null is tested first, as an absent text must not reach the comparison. A wrong member is
      // only noted and the loop goes on: with a wrong logon followed by a wrong cobrand the result
      // is WrongService.
      if (value == nullptr || *credential.expected != value) {
        if (credential.failure == Check::WrongService) {
          return Check::WrongService;
        }
        result = Check::WrongMember;
      }
    }
  }
  return has_developer_key ? result : Check::WrongService;
}

// An empty message is an unknown id or a writer's failure.
HttpResponse envelope(std::string message) {
  if (message.empty()) {
    return test::soap_fault("SOAP-ENV:Server.NoContentFoundException", "no such item");
  }
  return HttpResponse{.body = std::move(message)};
}

HttpResponse not_found() {
  return HttpResponse{.status = 404, .content_type = "text/plain", .body = "not found\n"};
}

HttpResponse page(const std::string &title, const std::string &text) {
  // Escapes the inserted texts but not the format, so a name with '&' or '<' shows as written and
  // the tags stay tags. The string is allocated; the response takes a copy before it is freed.
  gchar *body = g_markup_printf_escaped(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%s</title></head>"
      "<body><h1>%s</h1><p>%s</p><p>Tunelark demo service: generated test material.</p></body></html>\n",
      title.c_str(), title.c_str(), text.c_str());
  HttpResponse response{.content_type = "text/html; charset=utf-8", .body = body};
  g_free(body);
  return response;
}

constexpr std::string_view kMedia = "/media/", kImages = "/images/", kPages = "/pages/";

}  // namespace

// The initialisers read the member catalogue_, since the parameter has been moved from. Members
// are set up in the order the class declares them, so catalogue_ has to be declared before
// library_ and images_.
DemoService::DemoService(const test::CertificateFiles &identity, Member member, Catalogue catalogue,
                         const std::filesystem::path &state)
    : member_(std::move(member)),
      catalogue_(std::move(catalogue)),
      library_(state / "library", catalogue_),
      // The tones are encoded with GStreamer, initialised first (a second call does nothing).
      media_((gst_init(nullptr, nullptr), Media::load(state / "media", kTrackSeconds))),
      images_(load_images(state / "images", catalogue_)),
      http_(identity) {
  // Built here and not in the initialiser list because base_url asks the server for its address.
  // It must be in place before the handler is set, as answer dereferences demo_.
  demo_ = std::make_unique<Demo>(Demo{member_, catalogue_, library_, media_, sessions_, base_url()});
  http_.set_recording(false);
  http_.set_default([this](const test::HttpRequest &request) { return answer(request); });
}

DemoService::~DemoService() {
  // The connection threads read demo_: they end before it goes.
  http_.stop();
}

// Drops the final slash, so that a path such as "/media/..." can follow without doubling it.
std::string DemoService::base_url() const {
  std::string url = http_.url("", "localhost");
  if (!url.empty() && url.back() == '/') {
    url.pop_back();
  }
  return url;
}

// A media name, image or page that is not found falls through the branches to the one 404 at the
// end.
HttpResponse DemoService::download(const std::string &path) const {
  if (path.starts_with(kMedia)) {
    if (const std::vector<std::uint8_t> *head = media_.head(path.substr(kMedia.size()))) {
      return HttpResponse{.content_type = "application/octet-stream", .body = std::string(head->begin(), head->end())};
    }
  } else if (path.starts_with(kImages)) {
    const auto found = images_.find(path.substr(kImages.size()));
    if (found != images_.end()) {
      return HttpResponse{.content_type = "image/png", .body = found->second};
    }
  } else if (path == std::string(kPages) + "offer") {
    // This fixed page is tested before the general branch, which would take "offer" for an
    // artist's id.
    return page("Subscribe", "The demo member's subscription never ends.");
  } else if (path.starts_with(kPages)) {
    // "<artist shortcut>" or "<artist shortcut>/<album shortcut>"; the shortcuts are the ids.
    const std::string rest = path.substr(kPages.size());
    // Without a slash this is npos, and the whole rest is the artist's id; with "a1/b2" the artist
    // is "a1" and the album "b2".
    const std::size_t slash = rest.find('/');
    const Artist *artist = catalogue_.artist(rest.substr(0, slash));
    const Album *album = slash != std::string::npos ? catalogue_.album(rest.substr(slash + 1)) : nullptr;
    // The album must be by the artist named before it, so a known album under another artist's id
    // gives a 404.
    if (album != nullptr && artist != nullptr && album->artist == artist->id) {
      return page(album->name, artist->name + ", " + std::to_string(album->year) + ". " + album->review);
    }
    // The test for the slash keeps a known artist with an unknown album from showing the artist's
    // page.
    if (artist != nullptr && slash == std::string::npos) {
      return page(artist->name, artist->bio);
    }
  }
  return not_found();
}

HttpResponse DemoService::answer(const test::HttpRequest &request) const {
  if (request.method == "GET") {
    return download(request.path());
  }
  const Unit *unit = unit_at(request.path());
  if (unit == nullptr || request.method != "POST") {
    return not_found();
  }
  const int op = operation_of(*unit, request.soap_operation());
  if (op < 0) {
    return test::soap_fault("SOAP-ENV:Client", "no such operation");
  }
  test::SoapContext context(unit->namespaces);
  // By name: the client leaves an absent text out (the wizard's check has no machine id yet).
  const void *parameters = test::server_request(context, *unit, op, request.body, false, soap::ParameterMatch::by_name);
  if (parameters == nullptr) {
    return test::soap_fault("SOAP-ENV:Client", "the request could not be read");
  }
  // Needs the parsed record, so it comes after the reading, and it comes before the answer is
  // looked up, so no writer runs for a refused caller. A wrong member gets the same fault code as
  // a missing item, with another text.
  switch (check_credentials(member_, *unit, op, parameters)) {
    case Check::WrongService:
      return test::soap_fault("SOAP-ENV:Server", "developer key or cobrand not accepted");
    case Check::WrongMember:
      return test::soap_fault("SOAP-ENV:Server.NoContentFoundException", "logon or password not accepted");
    case Check::Accepted:
      break;
  }
  // An operation can be in the unit's table and still have no writer here; it then gets the fault
  // at the end.
  if (const Answer *answer = answer_for(unit, op)) {
    return envelope(answer->write(Call{*demo_, *unit, op, parameters}));
  }
  return test::soap_fault("SOAP-ENV:Server", "not offered by the demo");
}

}  // namespace tunelark::demo
