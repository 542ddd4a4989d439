// The account-management service binding: its records, request and response records, tables and
// the typed call functions soap_call_TunelarkDirectAccountMgmt__<op>.
#pragma once

#include <ctime>

#include "soap/common/call.h"
#include "soap/common/records.h"

// The properties of a member account (common-types namespace).
struct TunelarkDirectAccountMgmt2__AccountMetaData {
  // The account field table in tables.cc takes each member's name as text along with its offset,
  // so renaming a member here also changes the name in that table.
  char *accountType;
  char *cobrand;
  char *country;
  // Held by pointer, unlike a bare time_t, so that a missing date (null) can be told from time 0.
  // Test it before dereferencing.
  time_t *dateCreated;
  char *email;
  char *firstName;
  char *lastName;
  char *userName;
  char *zip;
};
using AccountMetaData = TunelarkDirectAccountMgmt2__AccountMetaData;

// One cobrand (common-types namespace).
struct TunelarkDirectAccountMgmt2__CobrandMetaData {
  char *cobrandId;
  char *name;
};

// One cobrand of a member (cobrands namespace).
struct TunelarkDirectAccountMgmt3__UserCobrandMetadata {
  char *cobrandId;
  char *name;
  char *subscriptionLevel;
};

// The array codec reads and writes this struct through a cast to ArrayLayout, so the item pointer
// and the int count must keep that layout; an extra or reordered member would break the cast.
struct ArrayOf_TunelarkDirectAccountMgmt2__CobrandMetaData {
  // Points to __size cells, each a pointer to one record. A cell can be null: a declared size of 3
  // with a single item at position [2] gives null, null, item. The reader takes the cells from
  // soap_malloc, so they belong to the soap context and must not be freed singly.
  TunelarkDirectAccountMgmt2__CobrandMetaData **__ptr;
  // Counts cells, including null ones. When the reader gets an empty array it sets 0 here but
  // still allocates one cell, so test the count and not __ptr for emptiness.
  int __size;
};

// Bound to the same ArrayLayout cast as the other array struct; the two differ only in the item
// type.
struct ArrayOf_TunelarkDirectAccountMgmt3__UserCobrandMetadata {
  TunelarkDirectAccountMgmt3__UserCobrandMetadata **__ptr;
  int __size;
};

// A member and its cobrands (cobrands namespace).
struct TunelarkDirectAccountMgmt3__MemberCobrandDetails {
  char *logon;
  // Reached through a pointer to the array struct, so there are two levels to check: this pointer,
  // then the cells inside it.
  ArrayOf_TunelarkDirectAccountMgmt3__UserCobrandMetadata *userCobrands;
};

// Request records: the parameters in wire order.
struct TunelarkDirectAccountMgmt__getAccountProperties {
  // The call function takes its parameters from these members in this order. As all five are
  // char*, swapping two of them still compiles and silently sends the callers' values under the
  // wrong names.
  char *logon, *cobrandId, *password, *machineId, *developerKey;
};
// Has 16 members: 12 strings, age, then 3 strings. The parameter list is derived by counting them
// at compile time, which works up to 20 and needs the struct to stay a plain aggregate without
// constructors.
struct TunelarkDirectAccountMgmt__createMemberAccount {
  char *logon, *password, *email, *firstname, *lastname, *address1, *address2, *city, *state, *country, *zipcode,
      *telephone;
  // The one member that is not text; it is passed by value, so it has no null to mark it as not
  // given.
  int age;
  char *gender, *cobrandId, *developerKey;
};
struct TunelarkDirectAccountMgmt__getCobrands {
  char *logon, *password, *developerKey;
};
// With one member, the call takes just context, endpoint, action, developerKey and the result
// location.
struct TunelarkDirectAccountMgmt__getAllCobrands {
  char *developerKey;
};
struct TunelarkDirectAccountMgmt__getMemberCobrandDetails {
  char *logon, *password, *developerKey;
};
struct TunelarkDirectAccountMgmt__getVersionString {
  char *developerKey;
};
struct TunelarkDirectAccountMgmt__getMemberGuidFromAlias {
  char *alias, *developerKey;
};
// Has the same members as the record for getMemberGuidFromAlias but stays a separate type, as each
// operation's table takes offsets and size from its own record.
struct TunelarkDirectAccountMgmt__isMemberAliasAvailable {
  char *alias, *developerKey;
};
struct TunelarkDirectAccountMgmt__getCustomerSupportId {
  char *logon, *cobrandId, *developerKey;
};

// Response records of the operations whose result is a record or an array.
struct TunelarkDirectAccountMgmt__getAccountPropertiesResponse {
  // The call function's result argument points to this wrapper, not to the account itself, which
  // is reached through the pointer inside.
  TunelarkDirectAccountMgmt2__AccountMetaData *getAccountPropertiesReturn;
};
struct TunelarkDirectAccountMgmt__createMemberAccountResponse {
  TunelarkDirectAccountMgmt2__AccountMetaData *createMemberAccountReturn;
};
struct TunelarkDirectAccountMgmt__getCobrandsResponse {
  ArrayOf_TunelarkDirectAccountMgmt2__CobrandMetaData *getCobrandsReturn;
};
// Shares its array type with getCobrandsResponse, so code that walks one list can walk the other.
struct TunelarkDirectAccountMgmt__getAllCobrandsResponse {
  ArrayOf_TunelarkDirectAccountMgmt2__CobrandMetaData *getAllCobrandsReturn;
};
struct TunelarkDirectAccountMgmt__getMemberCobrandDetailsResponse {
  TunelarkDirectAccountMgmt3__MemberCobrandDetails *getMemberCobrandDetailsReturn;
};

// The unit's namespace table, filled from the settings at start-up.
extern struct Namespace TunelarkDirectAccountMgmt_namespaces[];

namespace tunelark::soap::accountmgmt {

// Record indices in the unit's record table.
enum RecordId { kAccountMetaData, kCobrandMetaData, kUserCobrandMetadata, kMemberCobrandDetails };
// Array indices in the unit's array table.
enum ArrayId { kCobrandMetaDataArray, kUserCobrandMetadataArray };
// Operation indices in the unit's operation table.
enum OperationId {
  // Each value is an index into operations[] in tables.cc, so both lists must keep the same order:
  // kGetCobrands is 2 and selects operations[2].
  kGetAccountProperties,
  kCreateMemberAccount,
  kGetCobrands,
  kGetAllCobrands,
  kGetMemberCobrandDetails,
  kGetVersionString,
  kGetMemberGuidFromAlias,
  kIsMemberAliasAvailable,
  // Must stay last: tables.cc checks the table's length against this value plus one. Add new
  // operations above it, or change that check too.
  kGetCustomerSupportId
};

// This extern declaration gives the const object external linkage, which a const at namespace
// scope lacks by default; every source file's templates then refer to the one unit.
extern const Unit unit;

// Leaves the field list to its default, which is worked out from Request, so a call function needs
// no parameter list of its own.
template <int Op, class Request, class Result>
using Call = CallFunction<unit, Op, Request, Result>;

}  // namespace tunelark::soap::accountmgmt

// The call functions, one per call function of the service (two operations have a second one).
inline constexpr tunelark::soap::accountmgmt::Call<tunelark::soap::accountmgmt::kGetAccountProperties,
                                                   TunelarkDirectAccountMgmt__getAccountProperties,
                                                   TunelarkDirectAccountMgmt__getAccountPropertiesResponse>
    soap_call_TunelarkDirectAccountMgmt__getAccountProperties{},
    soap_call_TunelarkDirectAccountMgmt__getAccountProperties_{};
// Both names are objects of one type with the same operation index, so either gives the same call.
// The thirteenth request value, age, is an int among strings.
inline constexpr tunelark::soap::accountmgmt::Call<tunelark::soap::accountmgmt::kCreateMemberAccount,
                                                   TunelarkDirectAccountMgmt__createMemberAccount,
                                                   TunelarkDirectAccountMgmt__createMemberAccountResponse>
    soap_call_TunelarkDirectAccountMgmt__createMemberAccount{},
    soap_call_TunelarkDirectAccountMgmt__createMemberAccount_{};
// These are constant objects with a call operator, not functions, so their address cannot serve as
// a plain function pointer.
inline constexpr tunelark::soap::accountmgmt::Call<tunelark::soap::accountmgmt::kGetCobrands,
                                                   TunelarkDirectAccountMgmt__getCobrands,
                                                   TunelarkDirectAccountMgmt__getCobrandsResponse>
    soap_call_TunelarkDirectAccountMgmt__getCobrands{};
inline constexpr tunelark::soap::accountmgmt::Call<tunelark::soap::accountmgmt::kGetAllCobrands,
                                                   TunelarkDirectAccountMgmt__getAllCobrands,
                                                   TunelarkDirectAccountMgmt__getAllCobrandsResponse>
    soap_call_TunelarkDirectAccountMgmt__getAllCobrands{};
inline constexpr tunelark::soap::accountmgmt::Call<tunelark::soap::accountmgmt::kGetMemberCobrandDetails,
                                                   TunelarkDirectAccountMgmt__getMemberCobrandDetails,
                                                   TunelarkDirectAccountMgmt__getMemberCobrandDetailsResponse>
    soap_call_TunelarkDirectAccountMgmt__getMemberCobrandDetails{};
// A text result has no response record: Result is char* itself, so the last argument is a char**.
inline constexpr tunelark::soap::accountmgmt::Call<tunelark::soap::accountmgmt::kGetVersionString,
                                                   TunelarkDirectAccountMgmt__getVersionString, char *>
    soap_call_TunelarkDirectAccountMgmt__getVersionString{};
inline constexpr tunelark::soap::accountmgmt::Call<tunelark::soap::accountmgmt::kGetMemberGuidFromAlias,
                                                   TunelarkDirectAccountMgmt__getMemberGuidFromAlias, char *>
    soap_call_TunelarkDirectAccountMgmt__getMemberGuidFromAlias{};
// The answer arrives through an xsd__boolean pointer; the int returned by the call is only the
// error code, where 0 means the call succeeded.
inline constexpr tunelark::soap::accountmgmt::Call<tunelark::soap::accountmgmt::kIsMemberAliasAvailable,
                                                   TunelarkDirectAccountMgmt__isMemberAliasAvailable, xsd__boolean>
    soap_call_TunelarkDirectAccountMgmt__isMemberAliasAvailable{};
inline constexpr tunelark::soap::accountmgmt::Call<tunelark::soap::accountmgmt::kGetCustomerSupportId,
                                                   TunelarkDirectAccountMgmt__getCustomerSupportId, char *>
    soap_call_TunelarkDirectAccountMgmt__getCustomerSupportId{};

// The unit's dispatchers.
inline constexpr auto soap_getelement_accountmgmt =
    &tunelark::soap::UnitCodec<tunelark::soap::accountmgmt::unit>::getelement;
// Unlike the call functions, this is a real function pointer; the unit is fixed by the template
// argument, so callers pass only the context.
inline constexpr auto soap_ignore_element_accountmgmt =
    &tunelark::soap::UnitCodec<tunelark::soap::accountmgmt::unit>::ignore_element;
inline constexpr auto soap_getindependent_accountmgmt =
    &tunelark::soap::UnitCodec<tunelark::soap::accountmgmt::unit>::getindependent;
