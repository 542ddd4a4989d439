#include "tools/demo/demo_service.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "soap/accountmgmt/accountmgmt.h"
#include "soap/library/library.h"
#include "soap/metadata/metadata.h"
#include "soap/playback/playback.h"
#include "soap/search/search.h"
#include "tests/support/memory/server_message.h"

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
  return field.kind == Kind::String
             ? *reinterpret_cast<char *const *>(static_cast<const char *>(request) + field.offset)
             : nullptr;
}

// One request being answered.
struct Call {
  const Member &member;
  const Catalogue &catalogue;
  const Unit &unit;
  int op;
  const void *parameters;  // the request record
};

// Writes the response message of a call; empty when it cannot be written.
using Writer = std::string (*)(const Call &call);

// Texts and records that a response points at, living as long as the writer.
class Storage {
 public:
  char *text(std::string value) { return texts_.emplace_back(std::move(value)).data(); }
  // A value-initialised record: every pointer null.
  template <class T>
  T *record() {
    auto made = std::make_shared<T>();
    records_.push_back(made);
    return made.get();
  }

 private:
  std::deque<std::string> texts_;
  std::vector<std::shared_ptr<void>> records_;
};

struct Answer {
  const Unit *unit;
  int op;
  Writer write;
};

std::string account_properties(const Call &call) {
  Storage storage;
  AccountMetaData record{};
  record.accountType = storage.text("subscriber");
  record.cobrand = storage.text(kCobrandId);
  record.country = storage.text("GB");
  record.userName = storage.text(call.member.logon);
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{&record};
  return test::server_response(call.unit, call.op, &response);
}

std::string version_string(const Call &call) {
  Storage storage;
  char *version = storage.text("tunelark-demo 1");
  return test::server_response(call.unit, call.op, &version);
}

// The first parameter of a call whose first parameter is a text (an id).
std::string first_text(const Call &call) {
  const char *value = text_at(call.unit.operations[call.op].params[0], call.parameters);
  return value != nullptr ? value : "";
}

LiteGenreMetadata *lite_genre(Storage &storage, const Catalogue &catalogue, const Genre &genre) {
  auto *row = storage.record<LiteGenreMetadata>();
  row->genreId = storage.text(genre.id);
  row->name = row->displayName = storage.text(genre.name);
  row->subGenreCount = static_cast<int>(catalogue.children(genre.id).size());
  return row;
}

std::string genre_answer(const Call &call, const Genre *genre) {
  if (genre == nullptr) {
    return {};
  }
  Storage storage;
  TunelarkDirectMetadata2__GenreMetadata record{};
  record.genreId = storage.text(genre->id);
  record.name = record.displayName = storage.text(genre->name);
  std::vector<LiteGenreMetadata *> children;
  for (const Genre *child : call.catalogue.children(genre->id)) {
    children.push_back(lite_genre(storage, call.catalogue, *child));
  }
  record.subGenreCount = static_cast<int>(children.size());
  ArrayOf<LiteGenreMetadata> child_array{children.data(), static_cast<int>(children.size())};
  record.childGenres = &child_array;
  if (const Genre *parent = call.catalogue.genre(genre->parent)) {
    record.primaryParentGenre = lite_genre(storage, call.catalogue, *parent);
  }
  TunelarkDirectMetadata__getGenreResponse response{&record};
  return test::server_response(call.unit, call.op, &response);
}

std::string root_genre(const Call &call) {
  return genre_answer(call, &call.catalogue.root());
}

std::string genre(const Call &call) {
  return genre_answer(call, call.catalogue.genre(first_text(call)));
}

const Answer kAnswers[] = {
    {&soap::accountmgmt::unit, soap::accountmgmt::kGetAccountProperties, account_properties},
    {&soap::accountmgmt::unit, soap::accountmgmt::kGetVersionString, version_string},
    {&soap::playback::unit, soap::playback::kGetVersionString, version_string},
    {&soap::metadata::unit, soap::metadata::op::getVersionString, version_string},
    {&soap::metadata::unit, soap::metadata::op::getRootGenre, root_genre},
    {&soap::metadata::unit, soap::metadata::op::getGenre, genre},
};

const Unit *unit_at(std::string_view path) {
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
      return static_cast<int>(op);
    }
  }
  return -1;
}

// The credential parameters by name, and what each must hold. A request that left one out
// reads shifted (parameters go by position), so it fails here too.
enum class Check { Accepted, WrongService, WrongMember };

Check check_credentials(const Member &member, const Unit &unit, int op, const void *request) {
  struct Credential {
    const char *name;
    const std::string *expected;
    Check failure;
  };
  const std::string developer_key = kDeveloperKey, cobrand_id = kCobrandId;
  const Credential credentials[] = {
      {"developerKey", &developer_key, Check::WrongService},
      {"cobrandId", &cobrand_id, Check::WrongService},
      {"logon", &member.logon, Check::WrongMember},
      {"password", &member.password, Check::WrongMember},
  };
  // A service credential outranks the member's: the caller is refused before the member.
  Check result = Check::Accepted;
  bool has_developer_key = false;
  for (const Field &field : unit.operations[op].params) {
    for (const Credential &credential : credentials) {
      if (std::strcmp(field.name, credential.name) != 0) {
        continue;
      }
      has_developer_key |= credential.expected == &developer_key;
      const char *value = text_at(field, request);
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

}  // namespace

DemoService::DemoService(const test::CertificateFiles &identity, Member member, Catalogue catalogue)
    : member_(std::move(member)), catalogue_(std::move(catalogue)), http_(identity) {
  http_.set_recording(false);
  http_.set_default([this](const test::HttpRequest &request) { return answer(request); });
}

std::string DemoService::base_url() const {
  std::string url = http_.url("", "localhost");
  if (!url.empty() && url.back() == '/') {
    url.pop_back();
  }
  return url;
}

HttpResponse DemoService::answer(const test::HttpRequest &request) const {
  const Unit *unit = unit_at(request.path());
  if (unit == nullptr || request.method != "POST") {
    return HttpResponse{.status = 404, .content_type = "text/plain", .body = "not found\n"};
  }
  const int op = operation_of(*unit, request.soap_operation());
  if (op < 0) {
    return test::soap_fault("SOAP-ENV:Client", "no such operation");
  }
  test::SoapContext context(unit->namespaces);
  const void *parameters = test::server_request(context, *unit, op, request.body, false);
  if (parameters == nullptr) {
    return test::soap_fault("SOAP-ENV:Client", "the request could not be read");
  }
  switch (check_credentials(member_, *unit, op, parameters)) {
    case Check::WrongService:
      return test::soap_fault("SOAP-ENV:Server", "developer key or cobrand not accepted");
    case Check::WrongMember:
      return test::soap_fault("SOAP-ENV:Server.NoContentFoundException", "logon or password not accepted");
    case Check::Accepted:
      break;
  }
  for (const Answer &answer : kAnswers) {
    if (answer.unit == unit && answer.op == op) {
      return envelope(answer.write(Call{member_, catalogue_, *unit, op, parameters}));
    }
  }
  return test::soap_fault("SOAP-ENV:Server", "not offered by the demo");
}

}  // namespace tunelark::demo
