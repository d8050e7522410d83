#pragma once
// padmist-cli support-bundle FILE: the support bundle (SupportBundle.h) from the command line.

struct TCliArguments;

// The exit status: 0 written, 1 not written (the reason on standard error).
int supportBundleCommand(const TCliArguments& args);
