#pragma once
// Entry points for the library's own tests and benchmarks; the program never calls them.

#include "DistributionServer.h"
#include "Tftp.h"

namespace distsrv {

// Engine settings for sessions started from now on (the defaults suit a real line).
WSDS_API void setSessionSettings(const TftpSettings& settings);

} // namespace distsrv
