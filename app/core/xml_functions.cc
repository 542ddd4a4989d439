// Binding libxml2 on first use.
#include "app/core/xml_functions.h"

#include "app/core/lazy_library.h"

namespace {

bool bind(tunelark::app::LazyLibrary &library, XmlFunctions &xml) {
  // Kept out of the table because it is called only here, once the other names are bound.
  decltype(&xmlInitParser) init_parser = nullptr;
  // The chain stops at the first missing name and leaves the later fields null; returning false
  // then makes bound_once give nullptr, so callers never see a partly filled table.
  bool found = library.bind(init_parser, "xmlInitParser") &&
               library.bind(xml.read_memory, "xmlReadMemory") &&
               library.bind(xml.free_doc, "xmlFreeDoc") &&
               library.bind(xml.doc_get_root_element, "xmlDocGetRootElement") &&
               library.bind(xml.is_blank_node, "xmlIsBlankNode") &&
               library.bind(xml.node_list_get_string, "xmlNodeListGetString") &&
               library.bind(xml.get_prop, "xmlGetProp") &&
               library.bind(xml.encode_entities_reentrant, "xmlEncodeEntitiesReentrant") &&
               library.bind(xml.free_memory, "xmlFree");
  if (!found)
    return false;
  // Before any parse: the accessors run on several threads.
  init_parser();
  return true;
}

}  // namespace

const XmlFunctions *xml_functions() {
  // The table is static inside bound_once: callers share it and must not free it.
  return tunelark::app::bound_once<XmlFunctions>("libxml2.so.2", bind);
}
