// Header and Fault handling: fault slots for SOAP 1.1 and 1.2 content, fault details, QName
// prefixes, header echo and mustUnderstand.
#include <gtest/gtest.h>

#include <cstring>

#include "soap/accountmgmt/accountmgmt.h"
#include "soap/common/envelope.h"
#include "tests/support/memory/soap_context.h"

namespace {

using tunelark::test::envelope;
using tunelark::test::SoapContext;

// Calls getVersionString on the account unit against the given Body (and optional Header).
int call_version(SoapContext &soap, const std::string &body, const std::string &header = "",
                 const std::string &ns = "") {
  // The ns text is pasted among the envelope's attributes, so a caller can add further prefix
  // declarations. The version returned by the service is dropped, since these tests look at the
  // error code and the context.
  soap.transport().respond(envelope(body, "xmlns:am=\"urn:tunelarkdirectaccountmgmt\" " + ns, header));
  char *version = nullptr;
  return soap_call_TunelarkDirectAccountMgmt__getVersionString(soap, nullptr, nullptr, "key", &version);
}

TEST(SoapFault, Soap11FaultFillsTheSoap11Slots) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  // The fault code decides the result of the call: Server gives SOAP_SVR_FAULT here, and Client
  // gives SOAP_CLI_FAULT in the detail test below.
  EXPECT_EQ(SOAP_SVR_FAULT, call_version(soap,
                                         "<soapenv:Fault><faultcode>soapenv:Server</faultcode>"
                                         "<faultstring>backend down</faultstring></soapenv:Fault>"));
  EXPECT_STREQ("SOAP-ENV:Server", *soap_faultcode(soap));
  EXPECT_STREQ("backend down", *soap_faultstring(soap));
  // The accessor returns the address of a slot, so it has to create the detail record even when
  // the message had none. The slot itself stays null.
  EXPECT_EQ(nullptr, *soap_faultdetail(soap));
  ASSERT_NE(nullptr, soap.get()->fault->detail);  // created by the accessor
}

TEST(SoapFault, Soap12ContentOnASoap11ContextFillsOnlyThe12Fields) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  // Without a SOAP 1.1 faultcode there is nothing to map to a client or server error, so the
  // general SOAP_FAULT is returned.
  EXPECT_EQ(SOAP_FAULT, call_version(soap,
                                     "<soapenv:Fault><soapenv:Code><soapenv:Value>soapenv:Receiver</soapenv:Value>"
                                     "<soapenv:Subcode><soapenv:Value>soapenv:Deep</soapenv:Value></soapenv:Subcode>"
                                     "</soapenv:Code><soapenv:Reason><soapenv:Text>why</soapenv:Text>"
                                     "</soapenv:Reason></soapenv:Fault>"));
  const SOAP_ENV__Fault *fault = soap.get()->fault;
  ASSERT_NE(nullptr, fault);
  ASSERT_NE(nullptr, fault->SOAP_ENV__Code);
  EXPECT_STREQ("SOAP-ENV:Receiver", fault->SOAP_ENV__Code->SOAP_ENV__Value);
  ASSERT_NE(nullptr, fault->SOAP_ENV__Code->SOAP_ENV__Subcode);
  EXPECT_STREQ("SOAP-ENV:Deep", fault->SOAP_ENV__Code->SOAP_ENV__Subcode->SOAP_ENV__Value);
  ASSERT_NE(nullptr, fault->SOAP_ENV__Reason);
  EXPECT_STREQ("why", fault->SOAP_ENV__Reason->SOAP_ENV__Text);
  // The accessors choose their slot by the version of the context, not by the fields that were
  // filled, so on a 1.1 context they find nothing here.
  EXPECT_EQ(nullptr, *soap_faultcode(soap));
  EXPECT_EQ(nullptr, *soap_faultstring(soap));
}

TEST(SoapFault, SlotsOnASoap12ContextUseTheCodeAndReason) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  // Switches the context to SOAP 1.2 by hand. No message is read, so the nested Code, Subcode and
  // Reason records must be made by the accessors as they are called.
  soap.get()->version = 2;
  *soap_faultcode(soap) = "SOAP-ENV:Sender";
  *soap_faultsubcode(soap) = "SOAP-ENV:Why";
  *soap_faultstring(soap) = "text";
  const SOAP_ENV__Fault *fault = soap.get()->fault;
  EXPECT_STREQ("SOAP-ENV:Sender", fault->SOAP_ENV__Code->SOAP_ENV__Value);
  EXPECT_STREQ("SOAP-ENV:Why", fault->SOAP_ENV__Code->SOAP_ENV__Subcode->SOAP_ENV__Value);
  EXPECT_STREQ("text", fault->SOAP_ENV__Reason->SOAP_ENV__Text);
  // The SOAP 1.1 field stays untouched, which shows that the value was stored in one place and not
  // in both.
  EXPECT_EQ(nullptr, fault->faultcode);
  *soap_faultdetail(soap) = "<x/>";
  EXPECT_STREQ("<x/>", fault->SOAP_ENV__Detail->__any);
}

TEST(SoapFault, DetailKeepsTheFirstRecognisedAndTheFirstOtherChild) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  // The first child has a known xsi:type and is read as a typed value. The second has none and is
  // kept as literal XML, and the third finds that place taken.
  EXPECT_EQ(SOAP_CLI_FAULT,
            call_version(soap,
                         "<soapenv:Fault><faultcode>soapenv:Client</faultcode><faultstring>bad</faultstring>"
                         "<detail><code xsi:type=\"xsd:string\">E42</code><info><more>x</more></info>"
                         "<third>skipped</third></detail></soapenv:Fault>"));
  const SOAP_ENV__Detail *detail = soap.get()->fault->detail;
  ASSERT_NE(nullptr, detail);
  // The fault member is an untyped pointer, so __type must be checked before the cast to a string
  // below it means anything.
  EXPECT_EQ(tunelark::soap::value_type_id(tunelark::soap::Kind::String), detail->__type);
  EXPECT_STREQ("E42", static_cast<const char *>(detail->fault));
  ASSERT_NE(nullptr, detail->__any);
  EXPECT_NE(nullptr, std::strstr(detail->__any, "<more>x</more>"));
  EXPECT_EQ(nullptr, std::strstr(detail->__any, "skipped"));
}

TEST(SoapFault, FaultCodeWithAnotherPrefixReadsBackWithSoapEnv) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  // The prefix e is bound to the same namespace as soapenv. The code is a QName, so its prefix is
  // resolved through the declaration and replaced by the runtime's own, and the Server mapping
  // still works.
  EXPECT_EQ(SOAP_SVR_FAULT, call_version(soap,
                                         "<e:Fault xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                         "<faultcode>e:Server</faultcode><faultstring>x</faultstring></e:Fault>"));
  EXPECT_STREQ("SOAP-ENV:Server", *soap_faultcode(soap));
}

TEST(SoapHeader, AResponseHeaderIsEchoedOnTheNextRequest) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  const std::string response = "<am:getVersionStringResponse><r>1.0</r></am:getVersionStringResponse>";
  // The first request goes out without a Header, and the one received is kept in the context for
  // the next call.
  ASSERT_EQ(SOAP_OK, call_version(soap, response, "<soapenv:Header/>"));
  EXPECT_EQ(std::string::npos, soap.transport().output_body().find("Header"));
  ASSERT_NE(nullptr, soap.get()->header);
  // Output accumulates across calls, so it is cleared to make the search see only the latest
  // request.
  soap.transport().clear_output();
  ASSERT_EQ(SOAP_OK, call_version(soap, response));
  EXPECT_NE(std::string::npos, soap.transport().output_body().find("<SOAP-ENV:Header></SOAP-ENV:Header>"));
  // The second response had no Header, so the stored one is gone and the third request is sent
  // without it.
  EXPECT_EQ(nullptr, soap.get()->header);
  soap.transport().clear_output();
  ASSERT_EQ(SOAP_OK, call_version(soap, response));
  EXPECT_EQ(std::string::npos, soap.transport().output_body().find("Header"));
}

TEST(SoapHeader, AnEntryThatMustBeUnderstoodFailsTheCall) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  const std::string response = "<am:getVersionStringResponse><r>1.0</r></am:getVersionStringResponse>";
  // The Body is a valid response, yet the call fails because nothing here knows the session entry.
  EXPECT_EQ(SOAP_MUSTUNDERSTAND,
            call_version(soap, response,
                         "<soapenv:Header><t:session xmlns:t=\"urn:x\" soapenv:mustUnderstand=\"1\">"
                         "s</t:session></soapenv:Header>"));
  // The same entry without the attribute is ignored, and the same context works again after the
  // failed call.
  EXPECT_EQ(SOAP_OK, call_version(soap, response,
                                  "<soapenv:Header><t:session xmlns:t=\"urn:x\">s</t:session>"
                                  "</soapenv:Header>"));
}

TEST(SoapFault, PrintFaultFillsAMissingCodeAndPrintsNothing) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  // Sets an error without any fault record, so the print function has to fill in the code itself.
  soap.get()->error = SOAP_EOF;
  char buffer[64] = {};
  FILE *stream = fmemopen(buffer, sizeof buffer, "w");
  tunelark_soap_print_fault(soap, stream);
  // Closing flushes the stream into the buffer, so the text may be compared only afterwards.
  std::fclose(stream);
  EXPECT_STREQ("", buffer);
  EXPECT_NE(nullptr, *soap_faultcode(soap));
  stream = fmemopen(buffer, sizeof buffer, "w");
  // A null context is the one case here that prints a message, since there is no record in which
  // to store a code.
  tunelark_soap_print_fault(nullptr, stream);
  std::fclose(stream);
  EXPECT_STREQ("Error: soap struct not initialized\n", buffer);
}

// A Fault behind a response whose reference names an element inside the fault detail: the
// detail's reader must not take the element for a record of its own of another size.
TEST(SoapFault, ReferenceFromTheResponseIntoAFaultDetailIsRefused) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  // The response asks for element a as an account properties record before the detail is reached.
  // There the id belongs to an element of another shape, so filling the reference from it would
  // mix two record types.
  soap.transport().respond(
      envelope("<am:getAccountPropertiesResponse><r href=\"#a\"/></am:getAccountPropertiesResponse>"
               "<soapenv:Fault><faultcode>soapenv:Server</faultcode><detail><x id=\"a\"><email>e</email></x></detail>"
               "</soapenv:Fault>",
               "xmlns:am=\"urn:tunelarkdirectaccountmgmt\""));
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
  // Any error will do: the test demands that the call fail, not which code it fails with.
  EXPECT_NE(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAccountProperties(soap, nullptr, nullptr, "u", "c", "p",
                                                                               "m", "k", &response));
}

}  // namespace
