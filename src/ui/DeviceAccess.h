#pragma once
// The windows reach the device manager and the USB monitor through these two functions. The program
// uses the process-wide singletons; tests put a manager of their own in place, so that every test
// gets a fresh one.

#include "DeviceMgr.h"
#include "USBSerialDeviceMonitor.h"

TDeviceManager& deviceManager();
TUSBSerialDeviceMonitor& deviceMonitor();

// nullptr for both restores the singletons.
void useDeviceManager(TDeviceManager* manager, TUSBSerialDeviceMonitor* monitor);
