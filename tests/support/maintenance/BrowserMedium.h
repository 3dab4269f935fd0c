// A medium for the INF browser's tests: the program's folder C:\Medium with three driver
// packages (one the parser cannot use), and copies of two of them (and of another package) in
// the driver store.
#pragma once

#include <string>
#include <vector>

#include "platform/win/Process.h"
#include "tests/support/TempMachine.h"

namespace maintenancetest {

// An INF with one model section (NTx86 or NTamd64) holding the ids.
inline std::string InfText(const std::string& decoration, const std::vector<std::string>& ids) {
  std::string text =
      "[Version]\r\nSignature=\"$WINDOWS NT$\"\r\nClass=Media\r\n"
      "ClassGuid={4d36e96c-e325-11ce-bfc1-08002be10318}\r\nProvider=%Maker%\r\n"
      "DriverVer=03/15/2013,2.1.0.7\r\n\r\n[Manufacturer]\r\n%Maker%=Models," +
      decoration + "\r\n\r\n[Models." + decoration + "]\r\n";
  for (const auto& id : ids) text += "%Device%=Device_Install," + id + "\r\n";
  return text + "\r\n[Strings]\r\nMaker=\"Sample Maker\"\r\nDevice=\"Sample Device\"\r\n";
}

inline const std::string kCameraInf = InfText("NTx86", {"USB\\VID_0CCD&PID_0086", "USB\\VID_0CCD&PID_0087"});
inline const std::string kTunerInf = InfText("NTamd64", {"USB\\VID_1234&PID_5678"});
inline const char* const kStore = "C:\\Windows\\System32\\DriverStore\\FileRepository\\";

// Puts the packages on the machine and makes the program's own path C:\Medium\Vornel.exe.
inline void PutMedium(const testsupport::TempMachine& machine) {
  win::SetModuleFileNameSelf(u"C:\\Medium\\Vornel.exe");
  machine.WriteFile("C:\\Medium\\Vornel.exe", "program");
  machine.WriteFile("C:\\Medium\\broken.inf", "[Version]\r\nSignature=\"$WINDOWS NT$\"\r\n");
  machine.WriteFile("C:\\Medium\\pkg\\camera.inf", kCameraInf);
  machine.WriteFile("C:\\Medium\\pkg\\x64\\tuner.inf", kTunerInf);
}

inline void PutStoreCopies(const testsupport::TempMachine& machine) {
  machine.WriteFile(std::string(kStore) + "camera.inf_x86_2222222222222222\\camera.inf", kCameraInf);
  machine.WriteFile(std::string(kStore) + "tuner.inf_amd64_1111111111111111\\tuner.inf", kTunerInf);
  machine.WriteFile(std::string(kStore) + "other.inf_amd64_3333333333333333\\other.inf", kTunerInf);
}

}  // namespace maintenancetest
