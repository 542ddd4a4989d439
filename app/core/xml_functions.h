// The libxml2 functions that the DIDL-Lite reader and writer call. libxml2 (and the ICU it pulls
// in) is opened on first use rather than linked, which keeps it out of the program's start-up.
#pragma once

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

struct XmlFunctions {
  decltype(&xmlReadMemory) read_memory;
  decltype(&xmlFreeDoc) free_doc;
  decltype(&xmlDocGetRootElement) doc_get_root_element;
  decltype(&xmlIsBlankNode) is_blank_node;
  decltype(&xmlNodeListGetString) node_list_get_string;
  decltype(&xmlGetProp) get_prop;
  decltype(&xmlEncodeEntitiesReentrant) encode_entities_reentrant;
  decltype(&xmlFree) free_memory;  // a variable holding libxml2's deallocator: (*free_memory)(p)
};

// libxml2's functions, its parser initialised; nullptr (logged once) when the library or one of
// them cannot be found. The library is opened on the first call. Any thread.
const XmlFunctions *xml_functions();
