/*
 * Builds the module's description once, on the first call, and returns a reference to that same
 * static object on later calls too.
 */
#include "IApplicationBrisold.h"

#include "host/InterfaceIds.h"

const InterfaceInfo& IApplicationBrisold::interfaceInfoStatic()
{
    static const InterfaceInfo info{"0",
                                    interface_ids::kApplication,
                                    "IApplicationBrisold",
                                    "v0.0.0",
                                    "Brisold gui application module",
                                    {"brisold-application"}};
    return info;
}
