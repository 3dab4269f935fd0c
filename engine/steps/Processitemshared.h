// What the step kinds share beyond their base: the silent form, the file test with its debug
// line, and the uninstall form of the six uninstall kinds.
#pragma once

#include "engine/steps/Processitembase.h"

// A step runs in its silent form when its SilentType is 11 or the run is silent.
bool isSilentForm(const ProcessItemBase& item, const OneSetupParam* param);

// Whether the file exists, with the debug line "************ IniFileName = PATH, Exist = 0|1".
bool reportFileExists(const String& path);

// Runs the uninstall command of every installed program that matches the step's
// UninstallDisplayName and UninstallGuid, made silent by buildUninstallCmdLine, with a
// WM_UNINSTALL_MSG pair around each; for an MSI uninstall the exit code sets the reboot flag.
// An entry without a command gets a debug line. Returns true.
bool uninstallMatchingPrograms(ProcessItemBase& item, OneSetupParam* param);

// The install of kinds 2 and 91: the step's DPInst program from the installer's folder with
// "/f /lm /d /se /el", "/sw " put in front in the silent form and then "/sa " when
// NoItemInProgramAndFeature is 1; its exit code sets the reboot flag. False when the program
// is missing.
bool installDPInstPackage(ProcessItemBase& item, OneSetupParam* param);
