// The envelope unit: SOAP Header and Fault records and the callbacks that the gSOAP runtime calls
// by name (soap_header, soap_fault, soap_getfault, ... are declared by stdsoap2.h), plus the
// element callbacks the runtime's DOM support needs and the program's own fault printer.
#pragma once

#include <cstdio>

#include <stdsoap2.h>

#include "soap/common/records.h"

extern "C" {
// Element dispatch over the envelope unit's base types (int, byte, string, QName).
void *soap_getelement(struct soap *soap, const char *tag, int *type);
int soap_putelement(struct soap *soap, const void *value, const char *tag, int id, int type);
void *soap_dupelement(struct soap *soap, const void *value, int type);
void soap_delelement(const void *value, int type);
void soap_markelement(struct soap *soap, const void *value, int type);
}

// Skips the next element by the envelope unit's rules (SOAP_NO_TAG at the enclosing end).
int soap_ignore_element(struct soap *soap);

// The program's fault printer: prints only that a context is not initialised; otherwise, when
// the context holds an error without a fault code, fills in the code and text from the error.
void tunelark_soap_print_fault(struct soap *soap, FILE *stream);

namespace tunelark::soap {

// Receives a Fault in place of the response (the runtime's soap_recv_fault would return the
// HTTP status): reads it, ends the message and returns the fault's error code. With no Fault,
// sets the client fault code and keeps SOAP_TAG_MISMATCH. The connection is closed either way.
int receive_fault(struct soap *soap);

}  // namespace tunelark::soap
