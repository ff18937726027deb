// The token-layout check: the interface token changed its layout between Android versions (from
// Android 11 a header word follows the work source), and a service must refuse a request in a
// layout other than its own platform's.

#ifndef ZELK_TOOLS_CONFORMANCE_TOKEN_LAYOUT_H
#define ZELK_TOOLS_CONFORMANCE_TOKEN_LAYOUT_H

#include "Checks.h"
#include "ServiceLink.h"

// First, that this checker's own libbinder writes the token of the Android version it was built
// for (on Android 14, the vendor header word 'VNDR'): otherwise every other check sends the wrong
// bytes. Then the golden transaction 1 in the other version's layout, and on Android 14 with the
// system header word 'SYST': each refused by the service (judgeRefusals()).
CheckResult checkTokenLayout(ServiceLink& link);

#endif  // ZELK_TOOLS_CONFORMANCE_TOKEN_LAYOUT_H
