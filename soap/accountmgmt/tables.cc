// The account-management unit's tables: records, arrays, operations, dispatch order and namespace rows.
#include <cstddef>
#include <iterator>

#include <stdsoap2.h>

#include "soap/accountmgmt/accountmgmt.h"
#include "soap/common/settings.h"

namespace tunelark::soap::accountmgmt {
namespace {

// Turns TL_FIELD(Account, zip, String) into the text "zip", Kind::String and the offset of zip in
// Account. An optional last argument gives a table index for kinds that need one; ## drops the
// comma when it is left out.
#define TL_FIELD(record, name, kind, ...) \
  { #name, Kind::kind, offsetof(record, name), ##__VA_ARGS__ }

using Account = TunelarkDirectAccountMgmt2__AccountMetaData;
using Cobrand = TunelarkDirectAccountMgmt2__CobrandMetaData;
using UserCobrand = TunelarkDirectAccountMgmt3__UserCobrandMetadata;
using Details = TunelarkDirectAccountMgmt3__MemberCobrandDetails;

// Nothing checks a kind against its member's type, so the two must be matched by hand: here
// OptDateTime goes with the time_t pointer and String with char*.
constexpr Field account_fields[] = {
    TL_FIELD(Account, accountType, String), TL_FIELD(Account, cobrand, String),
    TL_FIELD(Account, country, String),     TL_FIELD(Account, dateCreated, OptDateTime),
    TL_FIELD(Account, email, String),       TL_FIELD(Account, firstName, String),
    TL_FIELD(Account, lastName, String),    TL_FIELD(Account, userName, String),
    TL_FIELD(Account, zip, String),
};
constexpr Field cobrand_fields[] = {
    TL_FIELD(Cobrand, cobrandId, String),
    TL_FIELD(Cobrand, name, String),
};
// Kept apart from cobrand_fields although two names recur, since the offsets must come from the
// struct they are used with.
constexpr Field user_cobrand_fields[] = {
    TL_FIELD(UserCobrand, cobrandId, String),
    TL_FIELD(UserCobrand, name, String),
    TL_FIELD(UserCobrand, subscriptionLevel, String),
};
// The index after Array selects arrays[1], the list of UserCobrand items; without the right index
// the codec would read the items as another record type.
constexpr Field details_fields[] = {
    TL_FIELD(Details, logon, String),
    TL_FIELD(Details, userCobrands, Array, kUserCobrandMetadataArray),
};

// Indexed by RecordId, so the rows must follow that enum. The prefix in each type name must be one
// declared in namespace_rows, and the size must be that of the struct the field table was built
// from.
constexpr RecordType records[] = {
    {"TunelarkDirectAccountMgmt2:AccountMetaData", sizeof(Account), account_fields},
    {"TunelarkDirectAccountMgmt2:CobrandMetaData", sizeof(Cobrand), cobrand_fields},
    {"TunelarkDirectAccountMgmt3:UserCobrandMetadata", sizeof(UserCobrand), user_cobrand_fields},
    {"TunelarkDirectAccountMgmt3:MemberCobrandDetails", sizeof(Details), details_fields},
};
// Checks the number of rows only (3 + 1 = 4); two swapped rows would still compile and give
// records the wrong fields.
static_assert(std::size(records) == kMemberCobrandDetails + 1);

// Indexed by ArrayId. The writer puts the item name into the arrayType attribute, so three
// cobrands give "TunelarkDirectAccountMgmt2:CobrandMetaData[3]", and the reader matches it against
// an incoming array when the caller names no type. The last value is the items' index in records.
constexpr ArrayType arrays[] = {
    {"TunelarkDirectAccountMgmt2:CobrandMetaData", ItemKind::Record, kCobrandMetaData},
    {"TunelarkDirectAccountMgmt3:UserCobrandMetadata", ItemKind::Record, kUserCobrandMetadata},
};
static_assert(std::size(arrays) == kUserCobrandMetadataArray + 1);

using GetProperties = TunelarkDirectAccountMgmt__getAccountProperties;
// Request tables list the parameters in the order of their record, which is the wire order; change
// both together.
constexpr Field get_properties[] = {
    TL_FIELD(GetProperties, logon, String),        TL_FIELD(GetProperties, cobrandId, String),
    TL_FIELD(GetProperties, password, String),     TL_FIELD(GetProperties, machineId, String),
    TL_FIELD(GetProperties, developerKey, String),
};
using Create = TunelarkDirectAccountMgmt__createMemberAccount;
// Int for age means an int stored in the record itself, whereas the String entries around it hold
// pointers.
constexpr Field create_account[] = {
    TL_FIELD(Create, logon, String),     TL_FIELD(Create, password, String),
    TL_FIELD(Create, email, String),     TL_FIELD(Create, firstname, String),
    TL_FIELD(Create, lastname, String),  TL_FIELD(Create, address1, String),
    TL_FIELD(Create, address2, String),  TL_FIELD(Create, city, String),
    TL_FIELD(Create, state, String),     TL_FIELD(Create, country, String),
    TL_FIELD(Create, zipcode, String),   TL_FIELD(Create, telephone, String),
    TL_FIELD(Create, age, Int),          TL_FIELD(Create, gender, String),
    TL_FIELD(Create, cobrandId, String), TL_FIELD(Create, developerKey, String),
};
using GetCobrands = TunelarkDirectAccountMgmt__getCobrands;
constexpr Field get_cobrands[] = {
    TL_FIELD(GetCobrands, logon, String),
    TL_FIELD(GetCobrands, password, String),
    TL_FIELD(GetCobrands, developerKey, String),
};
using GetAll = TunelarkDirectAccountMgmt__getAllCobrands;
constexpr Field get_all_cobrands[] = {TL_FIELD(GetAll, developerKey, String)};
using GetDetails = TunelarkDirectAccountMgmt__getMemberCobrandDetails;
// Lists the same names as get_cobrands, but with offsets from its own record, so a change to
// either request leaves the other alone.
constexpr Field get_details[] = {
    TL_FIELD(GetDetails, logon, String),
    TL_FIELD(GetDetails, password, String),
    TL_FIELD(GetDetails, developerKey, String),
};
using Version = TunelarkDirectAccountMgmt__getVersionString;
constexpr Field get_version[] = {TL_FIELD(Version, developerKey, String)};
using Guid = TunelarkDirectAccountMgmt__getMemberGuidFromAlias;
constexpr Field get_guid[] = {TL_FIELD(Guid, alias, String), TL_FIELD(Guid, developerKey, String)};
using Available = TunelarkDirectAccountMgmt__isMemberAliasAvailable;
constexpr Field is_available[] = {TL_FIELD(Available, alias, String), TL_FIELD(Available, developerKey, String)};
using Support = TunelarkDirectAccountMgmt__getCustomerSupportId;
// Takes a logon without a password, unlike the cobrand requests.
constexpr Field get_support[] = {
    TL_FIELD(Support, logon, String),
    TL_FIELD(Support, cobrandId, String),
    TL_FIELD(Support, developerKey, String),
};

#undef TL_FIELD

// Indexed by OperationId. Each row ties a request's field table and size to the kind of its
// result, and for a record or array to the index in that table: getAccountProperties yields
// records[0]. createMemberAccount is left out of only_reads because it creates an account; any new
// operation that changes data must be left out too.
constexpr Operation operations[] = {
    only_reads({"getAccountProperties", get_properties, sizeof(GetProperties), {Kind::Record, kAccountMetaData}, 2}),
    {"createMemberAccount", create_account, sizeof(Create), {Kind::Record, kAccountMetaData}, 2},
    only_reads({"getCobrands", get_cobrands, sizeof(GetCobrands), {Kind::Array, kCobrandMetaDataArray}}),
    only_reads({"getAllCobrands", get_all_cobrands, sizeof(GetAll), {Kind::Array, kCobrandMetaDataArray}}),
    only_reads({"getMemberCobrandDetails", get_details, sizeof(GetDetails), {Kind::Record, kMemberCobrandDetails}}),
    only_reads({"getVersionString", get_version, sizeof(Version), {Kind::String}}),
    only_reads({"getMemberGuidFromAlias", get_guid, sizeof(Guid), {Kind::String}}),
    only_reads({"isMemberAliasAvailable", is_available, sizeof(Available), {Kind::Boolean}}),
    only_reads({"getCustomerSupportId", get_support, sizeof(Support), {Kind::String}}),
};
// Checks the length alone (8 + 1 = 9), so the order of the rows still has to be compared with the
// enum by hand.
static_assert(std::size(operations) == kGetCustomerSupportId + 1);

// The name chain in the service's order: primitives, the messages, the records and arrays.
constexpr Probe dispatch[] = {
    probe_value(Kind::Byte),
    probe_value(Kind::Int),
    probe_value(Kind::Long),
    probe_value(Kind::DateTime),
    probe_value(Kind::Boolean),
    probe_request(kGetCustomerSupportId),
    probe_response(kGetCustomerSupportId),
    probe_request(kIsMemberAliasAvailable),
    probe_response(kIsMemberAliasAvailable),
    probe_request(kGetMemberGuidFromAlias),
    probe_response(kGetMemberGuidFromAlias),
    probe_request(kGetAccountProperties),
    probe_response(kGetAccountProperties),
    probe_request(kGetCobrands),
    probe_response(kGetCobrands),
    probe_request(kCreateMemberAccount),
    probe_response(kCreateMemberAccount),
    probe_request(kGetVersionString),
    probe_response(kGetVersionString),
    probe_request(kGetMemberCobrandDetails),
    probe_response(kGetMemberCobrandDetails),
    probe_request(kGetAllCobrands),
    probe_response(kGetAllCobrands),
    probe_record(kUserCobrandMetadata),
    probe_array(kCobrandMetaDataArray),
    probe_array(kUserCobrandMetadataArray),
    probe_record(kMemberCobrandDetails),
    probe_record(kAccountMetaData),
    probe_record(kCobrandMetaData),
    probe_value(Kind::String),
};

// Ties the prefixes used in the type names above to their URIs. The first two rows name a kind of
// URI instead of a text; only the service's own row carries its URI here.
constexpr NamespaceRow namespace_rows[] = {
    {"TunelarkDirectAccountMgmt2", Uri::CommonTypes},
    {"TunelarkDirectAccountMgmt3", Uri::Cobrands},
    {"TunelarkDirectAccountMgmt", Uri::Fixed, "urn:tunelarkdirectaccountmgmt"},
};

}  // namespace

// Holds references to the constant tables above, which live as long as the program. The namespace
// table is defined further down and still empty at this point, but only its address is needed. The
// designated initialisers must follow the member order of Unit.
const Unit unit = {
    .service = "TunelarkDirectAccountMgmt",
    .host = Host::Secure,
    .path = "/account/services/TunelarkDirectAccountMgmt",
    .records = records,
    .arrays = arrays,
    .operations = operations,
    .dispatch = dispatch,
    .empty_boolean_is_false = false,
    .namespaces = TunelarkDirectAccountMgmt_namespaces,
};

}  // namespace tunelark::soap::accountmgmt

// Starts zeroed and is filled later, so it is not const. The 3 is the number of namespace_rows; a
// row added there needs this number raised as well.
struct Namespace TunelarkDirectAccountMgmt_namespaces[tunelark::soap::namespace_table_size(3)];

// Its constructor runs during static initialisation and hands over the table with its rows, so
// that start-up code can fill it. No call may be made before that filling. The rows are
// compile-time constants, so the order in which source files are initialised does not affect them.
static const tunelark::soap::NamespaceTableRegistration registration{TunelarkDirectAccountMgmt_namespaces,
                                                                     tunelark::soap::accountmgmt::namespace_rows};
