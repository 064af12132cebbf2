#pragma once
// Port names of the settings ("COM1", "LPT1", "USB001") and the device files they stand
// for on this machine. config.ini [DUANKOU] maps each name to a path (COM3=/dev/ttyUSB0);
// without a key: COMn is /dev/ttyS(n-1), LPTn /dev/lp(n-1), USB00n /dev/usb/lp(n-1).
// Only these names map to a path: any other text of the settings table is refused.

#include "core/util/error.h"

#include <QString>

namespace syt::devices {

// A device that cannot be reached; the message is for the user.
class DeviceError : public Error {
public:
    using Error::Error;
};

// The device file of a serial port name COM1..COM6; empty for any other name.
QString SerialDevicePath(const QString& portName);
// The device file of a printer port name LPT1..LPT6, USB001..USB006 (letter case ignored);
// empty for any other name.
QString PrinterDevicePath(const QString& portName);

}  // namespace syt::devices
