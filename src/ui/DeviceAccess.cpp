/*
 * Redirects both accessors through two stored pointers that are not owned here; each null pointer
 * falls back to its own singleton, independently of the other.
 */
#include "DeviceAccess.h"

namespace {
TDeviceManager* managerInUse = nullptr;
TUSBSerialDeviceMonitor* monitorInUse = nullptr;
} // namespace

TDeviceManager& deviceManager() { return managerInUse ? *managerInUse : TDeviceManager::instance(); }

TUSBSerialDeviceMonitor& deviceMonitor() { return monitorInUse ? *monitorInUse : TUSBSerialDeviceMonitor::instance(); }

void useDeviceManager(TDeviceManager* manager, TUSBSerialDeviceMonitor* monitor) {
    managerInUse = manager;
    monitorInUse = monitor;
}
