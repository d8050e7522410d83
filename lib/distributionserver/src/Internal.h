#pragma once
// Entry points for the library's own tests; the program never calls them.

#include "DistributionServer.h"
#include "Tftp.h"

namespace distsrv {

// Engine settings for sessions started from now on (the defaults suit a real line). Built only for
// the tests and benchmarks: a packaged library has no such entry and always uses the defaults.
#if defined(DISTRIBUTIONSERVER_TEST_HOOKS)
void setSessionSettings(const TftpSettings& settings);
#endif

} // namespace distsrv
