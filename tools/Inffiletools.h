// Package INFs under a folder and the INF copies in the Windows driver store, each parsed
// into a PerInfFile.
#pragma once

#include <vector>

#include "platform/rtl/Classes.h"
#include "tools/Perinffile2.h"

// The lists own their objects: the functions that refill a list delete what it held, and the
// list's holder deletes what is left in it.
using PerInfFileList = std::vector<PerInfFile*>;

// The driver-store folder of the running Windows, without a closing backslash; empty before
// XP or when the Windows folder cannot be read.
String getDriverStoreDir();
// The same for a given OS code (the running one is fixed for the process).
String getDriverStoreDirFor(int osCode);

// Appends one new object for every INF under the folder and its subfolders.
void findInfFiles(String folder, PerInfFileList& infList);
// Refills the list with the driver-store INFs whose file name is that of an entry of the
// names (package INF names or paths, any letter case), or with every driver-store INF when
// no names are given.
void loadDriverStoreInfs(PerInfFileList& infList, TStringList* infNames);
// Refills the list with the driver-store INFs of that file name; with a VID/PID text, only
// those with a hardware id equal to the text's.
void findDriverStoreInfs(PerInfFileList& infList, String infFileName, String vidPid);
