#pragma once
// `padmist-cli mirror DIR`: the update service's newest firmware, laid out as the service serves it, for
// a school's own web server (TUpdateCheck::mirrorService).

struct TCliArguments;

// 0 when DIR holds the newest file (written now or already), 1 when the service could not be mirrored.
int mirrorCommand(const TCliArguments& args);
