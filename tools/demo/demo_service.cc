#include "tools/demo/demo_service.h"

#include <cstring>
#include <string_view>
#include <utility>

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

// Writes the response message of operation `op` of `unit` for `request`.
using Writer = std::string (*)(const Member &member, const Unit &unit, int op, const void *request);

struct Answer {
  const Unit *unit;
  int op;
  Writer write;
};

std::string account_properties(const Member &member, const Unit &unit, int op, const void *) {
  std::string type = "subscriber", cobrand = kCobrandId, country = "GB", logon = member.logon;
  AccountMetaData record{};
  record.accountType = type.data();
  record.cobrand = cobrand.data();
  record.country = country.data();
  record.userName = logon.data();
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{&record};
  return test::server_response(unit, op, &response);
}

std::string version_string(const Member &, const Unit &unit, int op, const void *) {
  std::string text = "tunelark-demo 1";
  char *version = text.data();
  return test::server_response(unit, op, &version);
}

const Answer kAnswers[] = {
    {&soap::accountmgmt::unit, soap::accountmgmt::kGetAccountProperties, account_properties},
    {&soap::accountmgmt::unit, soap::accountmgmt::kGetVersionString, version_string},
    {&soap::playback::unit, soap::playback::kGetVersionString, version_string},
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
      const char *value = field.kind == Kind::String
                              ? *reinterpret_cast<char *const *>(static_cast<const char *>(request) + field.offset)
                              : nullptr;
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

HttpResponse envelope(std::string message) {
  if (message.empty()) {
    return test::soap_fault("SOAP-ENV:Server", "the answer could not be written");
  }
  return HttpResponse{.body = std::move(message)};
}

}  // namespace

DemoService::DemoService(const test::CertificateFiles &identity, Member member)
    : member_(std::move(member)), http_(identity) {
  http_.set_recording(false);
  http_.set_default([this](const test::HttpRequest &request) { return answer(request); });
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
      return envelope(answer.write(member_, *unit, op, parameters));
    }
  }
  return test::soap_fault("SOAP-ENV:Server", "not offered by the demo");
}

}  // namespace tunelark::demo
