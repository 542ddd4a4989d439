// A SOAP context for the search unit on the in-memory transport.
#include "tests/soap/search/context.h"

#include <gtest/gtest.h>
#include <stdsoap2.h>

namespace tunelark::soap::search::test {

int SearchContext::open_body(const std::string &xml) {
  struct ::soap *soap = get();
  soap_set_imode(soap, SOAP_ENC_XML);
  transport().set_input(xml);
  soap_begin(soap);
  // The steps follow the order of the message, and the first failure stops the chain with its code
  // in soap->error. On success the Body is still open, and the caller reads on from its first
  // element.
  if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) || soap_body_begin_in(soap)) {
    return soap->error;
  }
  return SOAP_OK;
}

std::string SearchContext::write_body(const std::function<int(struct ::soap *)> &write) {
  struct ::soap *soap = get();
  transport().clear_output();
  soap_set_omode(soap, SOAP_ENC_XML);
  soap_begin(soap);
  soap->encodingStyle = "http://schemas.xmlsoap.org/soap/encoding/";
  // The || chain yields only 0 or 1, never the error code, so the check below takes the code from
  // soap->error. A failure is recorded, and the partial output is still returned.
  const int rc = soap_begin_send(soap) || soap_envelope_begin_out(soap) || soap_body_begin_out(soap) || write(soap) ||
                 soap_body_end_out(soap) || soap_envelope_end_out(soap) || soap_end_send(soap);
  EXPECT_EQ(SOAP_OK, rc ? soap->error : SOAP_OK);
  return transport().output();
}

}  // namespace tunelark::soap::search::test
