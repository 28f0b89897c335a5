// Stand-ins for a broken instance-link library: one without the entry point, one whose entry point
// never sets the manager.
#include "link/HiveCom.h"

#if ZEPHRA_STUB_HAS_ENTRY
extern "C" __attribute__ ((visibility ("default"))) void HiveComManagerConnect2 (hivecom::IHive*, int) {}
#else
extern "C" __attribute__ ((visibility ("default"))) void HiveComManagerConnect (hivecom::IHive*, int) {}
#endif
