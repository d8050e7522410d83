// The firmware-update members of the main window. The update check, "Update Now", "Update From File"
// and the rescue of a microphone that asks for an update are not part of this build yet: the buttons
// stay disabled and these handlers are the places where that feature plugs in.
#include "MainFrm.h"

bool TMainForm::updateFeatureAvailable() { return false; }

void TMainForm::WMCheckForUpdates() {}

void TMainForm::updateFirmwareLabel() {}

void TMainForm::updateNowBttnClick() {}

void TMainForm::updateBttnClick() {}

void TMainForm::brickedDeviceConnected(int) {}
