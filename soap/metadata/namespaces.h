// The metadata unit's namespace table, filled from the service settings at start-up.
#pragma once

struct Namespace;

extern struct Namespace TunelarkDirectMetadata_namespaces[];
