#pragma once
// Questions about the system that an update's readiness check asks: which programs run, and what the
// device manager of the system (udev) says about a device node.

#include <QString>

#include <optional>

// True when a process of this user-visible name runs (its /proc/<pid>/comm on Linux). False where the
// system does not tell.
bool isProcessRunning(const QString& name);

// A udev property of the device behind a device node ("ID_MM_DEVICE_IGNORE"); nothing when udev knows
// no device for the node (a pseudo-terminal, another platform) or the device lacks the property.
std::optional<QString> udevNodeProperty(const QString& devicePath, const char* key);
